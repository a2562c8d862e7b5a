// Ids past 2,147,483,647: after another program stores a location or partner
// at the top of 32 bits, the next ones are saved above it, read back, saved
// again and deleted under their own ids, never under 0 or a negative one.

#include "WriteRace.h"

#include "dal_customer.h"
#include "dal_location.h"

namespace
{

// Adds nothing to RaceTest; its tests use the `other` connection and the count and scalar helpers
// from there.
class WideIdTest : public RaceTest
{
};

// The largest signed 32-bit value; every id these tests expect lies above it.
constexpr qint64 kTop32 = 2147483647;

} // namespace

TEST_F(WideIdTest, LocationsRunOnPast32Bits)
{
    // The top row comes through the other connection, so the ids this connection hands out must
    // follow a row it did not write.
    other->exec(
        QStringLiteral("insert into tb_location (id, locationCode, state) values (%1, 'A', 1)").arg(kTop32));
    dal_location dal;
    m_location first;
    first.locationCode = QStringLiteral("B");
    first.state = 1;
    ASSERT_EQ(dal.Save(first), QString());
    // The id after 2147483647 is 2147483648, which only a 64-bit id holds.
    EXPECT_EQ(first.id, kTop32 + 1);

    m_location child;
    child.locationCode = QStringLiteral("B-1");
    child.parentId = first.id;
    child.state = 1;
    ASSERT_EQ(dal.Save(child), QString());
    EXPECT_EQ(child.id, kTop32 + 2);
    EXPECT_EQ(count(QStringLiteral("tb_location"), QStringLiteral("id <= 0")), 0);

    m_location read = dal.GetModel(child.id);
    EXPECT_EQ(read.id, kTop32 + 2);
    EXPECT_EQ(read.parentId, kTop32 + 1);
    read.uname = QStringLiteral("改过");
    ASSERT_EQ(dal.Save(read), QString());
    EXPECT_EQ(
        scalar(QStringLiteral("select uname from tb_location where id = %1").arg(kTop32 + 2)).toString(),
        QStringLiteral("改过"));
    EXPECT_TRUE(dal_location::Exists(kTop32 + 1));
    EXPECT_TRUE(dal.Delete(child.id).isResult);
    // Two rows remain after the child's delete: the other's top row and the first one saved here.
    EXPECT_EQ(count(QStringLiteral("tb_location")), 2);
}

TEST_F(WideIdTest, PartnersRunOnPast32Bits)
{
    // The partner's customType 30 has to exist in tb_dictionary before the save.
    exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (30,'customerType','批发')"));
    other->exec(QStringLiteral("insert into tb_customer (id, uname) values (%1, '甲')").arg(kTop32));
    dal_customer dal;
    m_customer m;
    m.uname = QStringLiteral("乙");
    m.status = 1;
    m.customType = 30;
    ASSERT_EQ(dal.Save(m, false), dal_customer::SaveOutcome::Saved);
    EXPECT_EQ(m.id, kTop32 + 1);
    m_customer read = dal.GetModel(m.id);
    EXPECT_EQ(read.id, kTop32 + 1);
    read.tel = QStringLiteral("9");
    ASSERT_EQ(dal.Save(read, false), dal_customer::SaveOutcome::Saved);
    EXPECT_EQ(count(QStringLiteral("tb_customer"), QStringLiteral("tel = '9' and id = %1").arg(kTop32 + 1)),
              1);
    EXPECT_TRUE(dal.Delete(m.id).isResult);
}
