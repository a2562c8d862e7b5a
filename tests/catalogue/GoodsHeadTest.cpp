/*
 * Exercises dal_goods_head against the catalogue database the fixture prepares. Add must write an
 * item and its default unit together or not at all. Update rewrites both but keeps the stored
 * creator fields. An update that reaches no row, or that would leave other than one default unit,
 * is refused with nothing written. Delete takes the item's units with it, and GetModel of an
 * unknown id gives an empty record. Every record from head() names goods type 7, which SetUp
 * stores first.
 */
#include "CatalogueFixture.h"

#include "dal_goods_head.h"

namespace
{

class GoodsHeadTest : public CatalogueTest
{
  protected:
    // The goods type the items below name.
    void SetUp() override
    {
        // The base SetUp runs first so the database exists before the insert below.
        CatalogueTest::SetUp();
        // Id 7 is the goodsTypeId that head() sets, so GetModel can resolve the type name 饮料 from
        // it.
        exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (7,'goodsType','饮料')"));
    }
    // Builds a complete item record. The name and description contain apostrophes, so the
    // round-trip checks show that quoted text is stored unchanged.
    static m_goods_head head(int id, const QString& code)
    {
        m_goods_head h;
        h.id = id;
        h.goodsTypeId = 7;
        h.goodsCode = code;
        h.goodsName = QStringLiteral("可乐's 大瓶");
        h.goodsDesc = QStringLiteral("500ml'x");
        h.pinyin = QStringLiteral("KLDP");
        // FromText returns an optional. The fractional 100.5 is read back later as a double.
        h.upqty = Decimal::FromText("100.5").value();
        h.downqty = Decimal(2);
        h.status = QStringLiteral("启用");
        h.creator = QStringLiteral("admin");
        h.createTime = QStringLiteral("2024-01-02 03:04:05");
        h.updateLastUser = QStringLiteral("admin");
        h.updateLastTime = QStringLiteral("2024-01-02 03:04:05");
        return h;
    }
    dal_goods_head dal;
};

TEST_F(GoodsHeadTest, AddWritesItemAndDefaultUnitTogether)
{
    const m_DBresult r =
        dal.Add(head(1, QStringLiteral("K1")), unit(5, 1, 1, 0, QStringLiteral("瓶"), "6900"));
    // ASSERT stops the test on failure so the reads below never run against an empty table. The
    // refusal text is printed with the failure.
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(count(QStringLiteral("tb_goods_head")), 1);
    // unitsOf lists each unit as id:unit:isDefault, so "5:瓶:1" means the unit kept its given id 5
    // and its default flag.
    EXPECT_EQ(unitsOf(1), (QStringList{"5:瓶:1"}));

    const m_goods_head m = dal.GetModel(1);
    EXPECT_EQ(m.goodsTypeName, QStringLiteral("饮料"));
    EXPECT_EQ(m.goodsName, QStringLiteral("可乐's 大瓶"));
    EXPECT_EQ(m.goodsDesc, QStringLiteral("500ml'x"));
    EXPECT_DOUBLE_EQ(m.upqty.toDouble(), 100.5);
    EXPECT_EQ(m.createTime, QStringLiteral("2024-01-02 03:04:05"));
    // The unit written with the item takes the column's row number.
    EXPECT_EQ(scalar(QStringLiteral("select rowNo from tb_goods_detail where id=5")).toInt(), 0);
}

TEST_F(GoodsHeadTest, AddIsAllOrNothing)
{
    // addGoods numbers units as item id × 10 + position: item 1 gets 11 and 12, item 2 gets 21,
    // item 3 gets 31.
    addGoods(3, QStringLiteral("X"), {QStringLiteral("个")}); // holds unit id 31
    const struct {
        const char* name;
        m_goods_head head;
        m_goods_detail unit;
    } cases[] = {
        {"unit id already taken", head(1, QStringLiteral("K1")), unit(31, 1, 1, 0, QStringLiteral("瓶"))},
        {"item id already taken", head(3, QStringLiteral("K1")), unit(40, 3, 1, 0, QStringLiteral("瓶"))},
        {"unit is not the default", head(1, QStringLiteral("K1")), unit(40, 1, 0, 0, QStringLiteral("瓶"))},
        {"unit of another item", head(1, QStringLiteral("K1")), unit(40, 3, 1, 0, QStringLiteral("瓶"))},
    };
    // Every case breaks exactly one rule: a duplicate unit id, a duplicate item id, a non-default
    // unit, or a unit pointing at item 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const m_DBresult r = dal.Add(c.head, c.unit);
        EXPECT_FALSE(r.isResult);
        EXPECT_FALSE(r.str_MsgBox.isEmpty());
        // Both tables still hold only item 3 and its unit 31. A head row written before its unit
        // was refused would raise the first count to 2.
        EXPECT_EQ(count(QStringLiteral("tb_goods_head")), 1);
        EXPECT_EQ(count(QStringLiteral("tb_goods_detail")), 1);
    }
}

TEST_F(GoodsHeadTest, UpdateKeepsCreatorAndRewritesTheDefaultUnit)
{
    addGoods(1, QStringLiteral("K1"), {QStringLiteral("瓶:6901"), QStringLiteral("箱")});
    // Row number 4 is set directly, so the check further down shows that Update leaves it alone.
    exec(QStringLiteral("update tb_goods_detail set rowNo=4 where id=11"));
    m_goods_head h = head(1, QStringLiteral("K1-NEW"));
    // The record carries a different creator and creation time; the stored ones must survive the
    // update.
    h.creator = QStringLiteral("someone else");
    h.createTime = QStringLiteral("2030-01-01 00:00:00");
    h.updateLastUser = QStringLiteral("editor");
    const m_DBresult r = dal.Update(h, unit(11, 1, 1, 0, QStringLiteral("罐"), QStringLiteral("6999")));
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();

    const m_goods_head m = dal.GetModel(1);
    EXPECT_EQ(m.goodsCode, QStringLiteral("K1-NEW"));
    EXPECT_EQ(m.creator, QStringLiteral("admin"));
    // This is the time addGoods stored, not the record's 2030 value and not head()'s own time.
    EXPECT_EQ(m.createTime, QStringLiteral("2024-01-01 08:00:00"));
    EXPECT_EQ(m.updateLastUser, QStringLiteral("editor"));
    // 罐 replaces 瓶 on unit 11, which stays the default. The non-default 箱 (12) is untouched.
    EXPECT_EQ(unitsOf(1), (QStringList{"11:罐:1", "12:箱:0"}));
    EXPECT_EQ(scalar(QStringLiteral("select rowNo from tb_goods_detail where id=11")).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("select goodsDetailCode from tb_goods_detail where id=11")).toString(),
              QStringLiteral("6999"));
}

TEST_F(GoodsHeadTest, UpdateWritesAMissingDefaultUnit)
{
    addGoods(1, QStringLiteral("K1"), {});
    addGoods(2, QStringLiteral("K2"), {QStringLiteral("个")}); // unit 21
    // The goods window found no default unit, so the record's id is 0.
    const m_DBresult r = dal.Update(head(1, QStringLiteral("K1")), unit(0, 1, 0, 0, QStringLiteral("瓶")));
    // The record's flag is 0, yet the unit is written as the default. It gets id 22, the next
    // after item 2's unit 21.
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(unitsOf(1), (QStringList{"22:瓶:1"}));
    // Item 2's unit, the highest id before the write, is left as it was.
    EXPECT_EQ(unitsOf(2), (QStringList{"21:个:1"}));
}

TEST_F(GoodsHeadTest, UpdateOfAUnitIdGoneMeanwhileRewritesTheDefaultUnit)
{
    addGoods(1, QStringLiteral("K1"), {QStringLiteral("瓶"), QStringLiteral("箱")});
    addGoods(2, QStringLiteral("K2"), {QStringLiteral("个")});
    // 21 belongs to another item: it must be neither moved nor changed.
    for (const int staleId : {99, 21}) {
        SCOPED_TRACE(staleId);
        // The item as it is stored now: each update raises its stamp.
        m_goods_head h = head(1, QStringLiteral("K1"));
        h.rowVersion = dal.GetModel(1).rowVersion;
        const m_DBresult r = dal.Update(h, unit(staleId, 1, 1, 0, QStringLiteral("罐")));
        ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
        // The same listing after both passes shows the second pass also wrote to 11 and did not
        // insert a row.
        EXPECT_EQ(unitsOf(1), (QStringList{"11:罐:1", "12:箱:0"}));
        EXPECT_EQ(unitsOf(2), (QStringList{"21:个:1"}));
    }
}

TEST_F(GoodsHeadTest, UpdateThatReachesNoRowFails)
{
    addGoods(1, QStringLiteral("K1"), {QStringLiteral("瓶"), QStringLiteral("箱")});
    // Item 9 does not exist. Clearing the default on 11 would leave no default unit, and making 12
    // the default would leave two.
    const struct {
        const char* name;
        m_goods_head head;
        m_goods_detail unit;
        const char* message;
    } cases[] = {
        {"item deleted elsewhere", head(9, QStringLiteral("K9")), unit(11, 9, 1, 0, QStringLiteral("罐")),
         "当前货品信息不存在!"},
        {"default unit cleared", head(1, QStringLiteral("NEW")), unit(11, 1, 0, 0, QStringLiteral("罐")),
         "货品必须有且只有一个默认包装单位!"},
        {"second default", head(1, QStringLiteral("NEW")), unit(12, 1, 1, 0, QStringLiteral("罐")),
         "货品必须有且只有一个默认包装单位!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const m_DBresult r = dal.Update(c.head, c.unit);
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, QString::fromUtf8(c.message));
        // The head change to "NEW" is undone too, so head and unit are refused together.
        EXPECT_EQ(dal.GetModel(1).goodsCode, QStringLiteral("K1"));
        EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:1", "12:箱:0"}));
        EXPECT_EQ(count(QStringLiteral("tb_goods_head")), 1);
    }
}

TEST_F(GoodsHeadTest, DeleteRemovesItemWithItsUnits)
{
    addGoods(1, QStringLiteral("K1"), {QStringLiteral("瓶"), QStringLiteral("箱")});
    addGoods(2, QStringLiteral("K2"), {QStringLiteral("个")});
    EXPECT_TRUE(dal.Delete(1).isResult);
    // An id of 0 from GetModel is how a missing item shows.
    EXPECT_EQ(dal.GetModel(1).id, 0);
    EXPECT_TRUE(unitsOf(1).isEmpty());
    EXPECT_EQ(unitsOf(2), (QStringList{"21:个:1"}));

    // Deleting an item that is already gone is refused with the not-found message, not reported as
    // success.
    const m_DBresult again = dal.Delete(1);
    EXPECT_FALSE(again.isResult);
    EXPECT_EQ(again.str_MsgBox, QStringLiteral("当前货品信息不存在!"));
}

TEST_F(GoodsHeadTest, GetModelOfMissingItemIsEmpty)
{
    const m_goods_head m = dal.GetModel(42);
    EXPECT_EQ(m.id, 0);
    EXPECT_TRUE(m.goodsCode.isEmpty());
    // Every field of the empty record is at its default, including a zero Decimal.
    EXPECT_EQ(m.upqty.toDouble(), 0);
}

} // namespace
