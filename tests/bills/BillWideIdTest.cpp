// Bill and line ids past 2,147,483,647: after another program stores a bill
// and a line at the top of 32 bits, the next bill and its lines are saved
// above them, read back, saved again keeping their line ids, and deleted.
#include "WriteRace.h"

#include "BillStore.h"
#include "StoredLine.h"

namespace
{

// Each test runs once per BillDirection given by INSTANTIATE_TEST_SUITE_P below; dir() gives that
// direction's head and line tables.
class BillWideIdTest : public RaceTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    const BillSetup& dir() const { return BillSetup::Of(GetParam()); }
};

// The largest signed 32-bit value; partner, goods and location ids sit a few above it so they too
// need 64 bits.
constexpr qint64 kTop32 = 2147483647;

} // namespace

TEST_P(BillWideIdTest, BillsAndLinesRunOnPast32Bits)
{
    exec(QStringLiteral("insert into tb_customer (id, uname) values (%1, '甲')").arg(kTop32 + 5));
    exec(QStringLiteral("insert into tb_goods_head (id, goodsCode, goodsName) values (%1, 'G', '可乐')")
             .arg(kTop32 + 6));
    exec(QStringLiteral("insert into tb_location (id, locationCode) values (%1, 'A')").arg(kTop32 + 7));
    // A head and a line are seeded at kTop32 through the other connection, so the store's next ids
    // must go past 32 bits.
    other->exec(
        QStringLiteral("insert into %1 (id, billNo) values (%2, 'x')").arg(dir().headTable).arg(kTop32));
    other->exec(
        QStringLiteral("insert into %1 (id, headId) values (%2, %2)").arg(dir().lineTable).arg(kTop32));

    BillStore store(dir());
    BillHead h;
    h.accountId = 2;
    h.utypeId = GetParam() == BillDirection::In ? 3 : 4;
    h.partnerId = kTop32 + 5;
    h.partnerName = QStringLiteral("甲");
    h.createTime = QStringLiteral("2024-05-02");
    BillLine l;
    l.goodsId = kTop32 + 6;
    l.goodsCode = QStringLiteral("G");
    l.qty = Decimal(1);
    l.packQty = Decimal(1);
    l.locationId = kTop32 + 7;
    // Two copies of one line: their ids must come out distinct and in order, kTop32 + 1 then
    // kTop32 + 2.
    QList<BillLine> ls{l, l};
    ASSERT_TRUE(store.Add(h, ls).isResult);
    EXPECT_EQ(h.id, kTop32 + 1);
    EXPECT_EQ(ls.at(0).id, kTop32 + 1);
    EXPECT_EQ(ls.at(1).id, kTop32 + 2);

    BillHead read = store.GetModel(h.id);
    EXPECT_EQ(read.id, h.id);
    EXPECT_EQ(read.partnerId, kTop32 + 5);
    const BillLine line = StoredLine(dir(), ls.at(1).id);
    EXPECT_EQ(line.headId, h.id);
    EXPECT_EQ(line.goodsId, kTop32 + 6);
    EXPECT_EQ(line.locationId, kTop32 + 7);

    read.remark = QStringLiteral("改过");
    // Saving again with the same lines is expected to keep both stored lines under their original
    // ids, not add new ones.
    ASSERT_TRUE(store.Update_All(read, ls).isResult);
    EXPECT_EQ(count(dir().lineTable, QStringLiteral("headId = %1").arg(h.id)), 2);
    EXPECT_EQ(count(dir().lineTable, QStringLiteral("id in (%1, %2)").arg(kTop32 + 1).arg(kTop32 + 2)), 2);
    // A head id that wrapped while saving would show up here as zero or negative.
    EXPECT_EQ(count(dir().headTable, QStringLiteral("id <= 0")), 0);
    EXPECT_TRUE(store.Delete(h.id, BillSeen{read.rowVersion}).isResult);
    // Only the other program's head at kTop32 should remain after the delete.
    EXPECT_EQ(count(dir().headTable), 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, BillWideIdTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out));
