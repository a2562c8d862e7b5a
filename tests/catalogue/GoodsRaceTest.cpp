// Two workstations on one database file: what one checks before its write
// may change before the write. The checks that guard a goods or unit write
// run inside its transaction, so the second save is refused, never stored.

#include "GoodsRace.h"
#include "TestEnv.h"
#include "check_GoodsCode.h"
#include "dal_dictionary.h"
#include "dal_goods_detail.h"

namespace
{

class GoodsRaceTest : public GoodsRace
{
  protected:
    // The other workstation stores item 50 with its default unit.
    void otherStores(const QString& code, const QString& barcode)
    {
        // The code and barcode are spliced into the SQL text, so they are written through the
        // other connection without this workstation's checks.
        other->exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName) values "
                                   "(50,5,'%1','雪碧')")
                        .arg(code));
        other->exec(
            QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                           "packQty) values (50,50,1,1,'%1','瓶',1)")
                .arg(barcode));
    }
};

// Each case: this workstation checks (and finds the value free), the other
// stores it, then this workstation saves.
TEST_F(GoodsRaceTest, TheSecondSaveOfACodeOrBarcodeIsRefused)
{
    // Against this workstation's G1, the other stores g1 as a code, 111 as a barcode, or g1 as a
    // barcode. All three are refused, so codes and barcodes are compared across each other and
    // without regard to case.
    const struct {
        const char* name;
        QString code, barcode, otherCode, otherBarcode, refusal;
    } cases[] = {
        {"same goods code", "G1", "111", "g1", "222", QStringLiteral("货品编码[G1]存在,请重新输入!")},
        {"same barcode", "G1", "111", "G2", "111", QStringLiteral("有以下条码重复:\r\n111,\r\n请重新设置!")},
        {"code taken as a barcode", "G1", "111", "G2", "g1",
         QStringLiteral("有以下条码重复:\r\ng1,\r\n请重新设置!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Units go before heads, and the tables are cleared for every case so each starts empty.
        exec(QStringLiteral("delete from tb_goods_detail"));
        exec(QStringLiteral("delete from tb_goods_head"));
        // Both checks pass here, before the other workstation writes. The refusal can only come
        // from the checks Save repeats inside its transaction.
        ASSERT_TRUE(dal_goods_head::CodeTakenText(0, c.code).isEmpty());
        ASSERT_TRUE(check_GoodsCode(dal_goods_head::AddedCodes(0, c.code, c.barcode)).isResult);
        otherStores(c.otherCode, c.otherBarcode);

        m_goods_head g = item(c.code);
        m_goods_detail u = unit(c.barcode);
        const m_DBresult r = dal_goods_head().Save(g, u);
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, c.refusal);
        // IsSaveRefusal recognizes each of these texts as a refusal.
        EXPECT_TRUE(dal_goods_head::IsSaveRefusal(r.str_MsgBox));
        // Only the other workstation's item 50 and its unit remain.
        EXPECT_EQ(count(QStringLiteral("tb_goods_head")), 1);
        EXPECT_EQ(count(QStringLiteral("tb_goods_detail")), 1);
    }
}

TEST_F(GoodsRaceTest, UnitsOfAnItemDeletedElsewhereAreRefusedAndNothingIsWritten)
{
    m_goods_head g = item(QStringLiteral("G1"));
    m_goods_detail u = unit(QStringLiteral("111"));
    ASSERT_TRUE(dal_goods_head().Save(g, u).isResult);
    // The other workstation removes the item just saved, but g still holds its id and row version.
    other->exec(QStringLiteral("delete from tb_goods_detail"));
    other->exec(QStringLiteral("delete from tb_goods_head"));

    QList<m_goods_detail> units{unit(QStringLiteral("111")), unit(QStringLiteral("112"))};
    units[1].isDefault = 0;
    const m_DBresult r = dal_goods_detail().SaveUnits(g.id, g.rowVersion, units, {QStringLiteral("112")},
                                                      {{u.id, QStringLiteral("111")}});
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("当前货品信息不存在!"));
    // Zero rows: neither the kept 111 unit nor the new 112 one was written.
    EXPECT_EQ(count(QStringLiteral("tb_goods_detail")), 0);
}

TEST_F(GoodsRaceTest, AUnitBarcodeStoredElsewhereMeanwhileIsRefused)
{
    m_goods_head g = item(QStringLiteral("G1"));
    m_goods_detail u = unit(QStringLiteral("111"));
    ASSERT_TRUE(dal_goods_head().Save(g, u).isResult);
    // 333 is free when checked and is taken only afterwards.
    ASSERT_TRUE(check_GoodsCode({QStringLiteral("333")}).isResult);
    otherStores(QStringLiteral("G2"), QStringLiteral("333"));

    QList<m_goods_detail> units{unit(QStringLiteral("111")), unit(QStringLiteral("333"))};
    units[1].isDefault = 0;
    const m_DBresult r = dal_goods_detail().SaveUnits(g.id, g.rowVersion, units, {QStringLiteral("333")},
                                                      {{u.id, QStringLiteral("111")}});
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("有以下条码重复:\r\n333,\r\n请重新设置!"));
    // The item keeps just its original unit; the clashing 333 unit is not added.
    EXPECT_EQ(count(QStringLiteral("tb_goods_detail"), QStringLiteral("headId=") + QString::number(g.id)), 1);
}

TEST_F(GoodsRaceTest, ADictionaryNameStoredElsewhereMeanwhileIsRefused)
{
    dal_dictionary dal;
    ASSERT_TRUE(dal.NameTakenText(0, QStringLiteral("goodsType"), QStringLiteral("果汁")).isEmpty());
    other->exec(
        QStringLiteral("insert into tb_dictionary (id,utype,uname,isstart) values (9,'goodsType','果汁',1)"));

    m_dictionary item;
    item.utype = QStringLiteral("goodsType");
    item.uname = QStringLiteral("果汁");
    item.isstart = 1;
    // Save returns the refusal text rather than a result record, and an empty text means it
    // succeeded.
    EXPECT_EQ(dal.Save(item), QStringLiteral("名称[果汁]重复,请重新输入!"));
    // A refused save leaves the record's id unassigned.
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(count(QStringLiteral("tb_dictionary"), QStringLiteral("uname='果汁'")), 1);

    // The same name in another type is no clash.
    item.utype = QStringLiteral("unit");
    EXPECT_TRUE(dal.Save(item).isEmpty());
    // The new row's id is above 9, the id of the other workstation's row.
    EXPECT_GT(item.id, 9);
}

} // namespace
