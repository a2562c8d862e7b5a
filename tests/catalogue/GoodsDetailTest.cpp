/*
 * Tests dal_goods_detail, which handles the packing units of goods items. The tests cover finding
 * a unit from text typed or scanned at bill entry through the v_goods_detail_input view, reading a
 * default or single unit, moving the default mark, and deleting units. They also cover Add, Update
 * and SaveUnits, which must leave each item with exactly one default unit. SetUp builds five items
 * in one transaction through CatalogueTest's addGoods; the ids used below (11–13 for item 1, 21
 * for item 2, 51 for item 5) follow headId×10 plus the unit's row. unitsOf gives
 * "id:unit:isDefault" for each unit of an item, and failure cases compare it to SetUp's state to
 * show that nothing was written. Other tests check the lookup against the view read directly, and
 * against edits made through a second connection while the first was closed.
 */
#include "CatalogueFixture.h"

#include "dal_goods_detail.h"

#include <QSqlQuery>

namespace
{

class GoodsDetailTest : public CatalogueTest
{
  protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // RunTrans runs the lambda as one transaction and returns an m_DBresult. A failed setup
        // stops the test with the database's message.
        const m_DBresult r = RunTrans([this] {
            // Each unit string is "unit:barcode", or a bare unit for one without a barcode. Item
            // 1's 瓶, 盒 and 箱 become units 11, 12 and 13, with 11 as the default. Items 3 and 4 are
            // given the statuses 禁用 and 替代, which lookups must skip.
            addGoods(1, QStringLiteral("A100"),
                     {QStringLiteral("瓶:6901"), QStringLiteral("盒:6902"), QStringLiteral("箱")});
            addGoods(2, QStringLiteral("O'NEIL"), {QStringLiteral("个:O'7")});
            addGoods(3, QStringLiteral("B200"), {QStringLiteral("个:6903")}, QStringLiteral("禁用"));
            addGoods(4, QStringLiteral("C300"), {QStringLiteral("个:6904")}, QStringLiteral("替代"));
            addGoods(5, QStringLiteral("D400"), {QStringLiteral("个")});
        });
        ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    }
    dal_goods_detail dal;
};

struct LookupCase {
    const char* name;
    const char* typed;
    int goodsId;
    // -1 is for goods-code matches that hit every unit of the item, so only the count and utype
    // are checked, not which unit comes first.
    int expectedId; // 0: nothing found; -1: any unit of the item
    int expectedCount;
    const char* expectedUtype;
};

TEST_F(GoodsDetailTest, BillEntryLookup)
{
    // A nonzero goodsId narrows the match to that unit id. That is why "6901" with unit 12 finds
    // nothing: 6901 is unit 11's barcode. utype tells whether the text matched the item code or a
    // unit's barcode. Letter case is ignored, while quotes and % are matched as plain characters.
    const LookupCase cases[] = {
        {"goods code finds every unit", "A100", 0, -1, 3, "goodsCode"},
        {"goods code with one unit id", "A100", 12, 12, 1, "goodsCode"},
        {"barcode finds its one unit", "6902", 0, 12, 1, "barcode"},
        {"lower-case goods code", "a100", 0, -1, 3, "goodsCode"},
        {"lower-case barcode with apostrophe", "o'7", 0, 21, 1, "barcode"},
        {"goods code with apostrophe", "O'NEIL", 0, 21, 1, "goodsCode"},
        {"disabled item by code", "B200", 0, 0, 0, ""},
        {"disabled item by barcode", "6903", 0, 0, 0, ""},
        {"replaced item", "C300", 0, 0, 0, ""},
        {"unknown code", "ZZZ", 0, 0, 0, ""},
        {"empty text never matches units without barcode", "", 0, 0, 0, ""},
        {"unit id of another code", "6901", 12, 0, 0, ""},
        {"a quote alone", "'", 0, 0, 0, ""},
        {"wildcards are literal", "A10%", 0, 0, 0, ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf8(c.typed);
        const m_goods_detail m = dal.GetModelForInput(typed, c.goodsId);
        EXPECT_EQ(m.irowsCount, c.expectedCount);
        // "Not found" means id 0, an empty inputGoodsCode and a count of 0.
        if (c.expectedId == 0) {
            EXPECT_EQ(m.id, 0);
            EXPECT_TRUE(m.inputGoodsCode.isEmpty());
            continue;
        }
        if (c.expectedId > 0) {
            EXPECT_EQ(m.id, c.expectedId);
        }
        EXPECT_EQ(m.inputGoodsCode, typed); // as typed, not as stored
        EXPECT_EQ(m.utype, QString::fromUtf8(c.expectedUtype));
        // Each hit belongs to an enabled item, since items 3 and 4 never match.
        EXPECT_EQ(m.status, QStringLiteral("启用"));
    }
}

TEST_F(GoodsDetailTest, LookupCopiesUnitAndItemColumns)
{
    // 6902 is the barcode of item 1's second unit: id 12, row 2, not the default.
    const m_goods_detail m = dal.GetModelForInput(QStringLiteral("6902"));
    EXPECT_EQ(m.headId, 1);
    EXPECT_EQ(m.rowNo, 2);
    EXPECT_EQ(m.isDefault, 0);
    EXPECT_EQ(m.unit, QStringLiteral("盒"));
    EXPECT_EQ(m.goodsDetailCode, QStringLiteral("6902"));
    EXPECT_EQ(m.goodsCode, QStringLiteral("A100"));
    EXPECT_EQ(m.goodsName, QStringLiteral("货品"));
    EXPECT_DOUBLE_EQ(m.packQty.toDouble(), 12);

    // A unit without barcode reads it as empty text.
    const m_goods_detail plain = dal.GetModelForInput(QStringLiteral("D400"));
    // Unit 51 is item 5's only unit, found by its item code D400.
    EXPECT_EQ(plain.id, 51);
    EXPECT_EQ(plain.goodsDetailCode, QString());
    // In Qt an empty QString and a null QString compare equal, so the check above cannot tell them
    // apart. This one requires a real empty string.
    EXPECT_FALSE(plain.goodsDetailCode.isNull());
}

// Every column of the lookup reads as a record set of the same view reads
// it: numbers stored as text, fractions, a goods type's name, odd values.
TEST_F(GoodsDetailTest, LookupReadsEveryColumnAsTheRecordSetDoes)
{
    // Type 900 supplies the goodsTypeName that the lookup must join in.
    exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (900,'goodsType','饮料')"));
    // Mixes storage classes on purpose: downqty holds the text '3' and upqty a fraction. Both must
    // convert as the record set converts them.
    exec(QStringLiteral("update tb_goods_head set goodsTypeId=900,goodsDesc='500ml×24',pinyin='KKKL',"
                        "upqty=120.5,downqty='3' where id=1"));
    exec(QStringLiteral("update tb_goods_detail set weight=1.25,inPrice=0.1,salePrice='12.50',packQty=2.5 "
                        "where id=12"));
    // 'abc' is not a number, and 1e3 is an exponent form. The last checks show they read as 0 and
    // 1000.
    exec(QStringLiteral("update tb_goods_detail set weight='abc',inPrice=-3,salePrice=1e3 where id=11"));
    const struct {
        const char* typed;
        int goodsId;
    } cases[] = {{"6902", 0}, {"6901", 0}, {"a100", 0}, {"A100", 13}, {"o'7", 0}, {"D400", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const m_goods_detail m = dal.GetModelForInput(typed, c.goodsId);
        // The reference read uses the same view, the same status filter and the same parameter.
        // The id condition is added only when goodsId is positive, matching the narrowing the
        // lookup does.
        const RecordSetPtr rs = ExecuteSql(
            QStringLiteral(
                "select * from v_goods_detail_input where status='启用' and inputGoodsCode=@code") +
                (c.goodsId > 0 ? QStringLiteral(" and id=@id") : QString()),
            ParamMap{{QStringLiteral("@code"), typed}, {QStringLiteral("@id"), c.goodsId}});
        // Stops the case if the view finds nothing, since comparing against an empty record set
        // would test nothing.
        ASSERT_FALSE(rs->isEmpty());
        EXPECT_EQ(m.irowsCount, rs->RecordCount());
        EXPECT_EQ(m.utype, rs->text(0, QStringLiteral("utype")));
        // Each field is compared with the record set's own integer, text and number reading, so
        // the lookup has to convert values the same way.
        const std::pair<const char*, int> integers[] = {{"id", m.id},
                                                        {"headId", m.headId},
                                                        {"rowNo", m.rowNo},
                                                        {"goodsTypeId", m.goodsTypeId},
                                                        {"isDefault", m.isDefault}};
        for (const auto& [field, value] : integers)
            EXPECT_EQ(value, rs->integer(0, QString::fromLatin1(field))) << field;
        const std::pair<const char*, QString> texts[] = {{"goodsTypeName", m.goodsTypeName},
                                                         {"goodsCode", m.goodsCode},
                                                         {"goodsDetailCode", m.goodsDetailCode},
                                                         {"goodsName", m.goodsName},
                                                         {"goodsDesc", m.goodsDesc},
                                                         {"pinyin", m.pinyin},
                                                         {"status", m.status},
                                                         {"unit", m.unit}};
        for (const auto& [field, value] : texts)
            EXPECT_EQ(value, rs->text(0, QString::fromLatin1(field))) << field;
        const std::pair<const char*, double> numbers[] = {{"upqty", m.upqty},
                                                          {"downqty", m.downqty},
                                                          {"packQty", m.packQty.toDouble()},
                                                          {"weight", m.weight.toDouble()},
                                                          {"inPrice", m.inPrice.toDouble()},
                                                          {"salePrice", m.salePrice.toDouble()}};
        for (const auto& [field, value] : numbers)
            EXPECT_EQ(value, rs->number(0, QString::fromLatin1(field))) << field;
    }
    // The odd values as the record set gives them.
    const m_goods_detail odd = dal.GetModelForInput(QStringLiteral("6901"));
    EXPECT_EQ(odd.weight.toDouble(), 0);
    EXPECT_EQ(odd.inPrice.toDouble(), -3);
    EXPECT_EQ(odd.salePrice.toDouble(), 1000);
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("6902")).goodsTypeName, QStringLiteral("饮料"));
}

// The lookup keeps no statement across a closed connection: after the
// database was changed by another program while closed, it reads the change.
TEST_F(GoodsDetailTest, LookupAfterTheConnectionWasClosed)
{
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("6902")).unit, QStringLiteral("盒"));
    // The file is changed while this connection is closed. The next lookups must reopen the
    // connection and see unit 12 renamed and unit 13 gone, so A100 matches 2 rows.
    CloseConn();
    {
        // The inner scope ends the other connection before the lookup runs again.
        OtherWorkstation other(CurrentDbFile());
        other.exec(QStringLiteral("update tb_goods_detail set unit='箱子' where id=12"));
        other.exec(QStringLiteral("delete from tb_goods_detail where id=13"));
    }
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("6902")).unit, QStringLiteral("箱子"));
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("A100")).irowsCount, 2);
    EXPECT_TRUE(IsConnOpen());
}

TEST_F(GoodsDetailTest, UnitWithNullBarcodeHasOnlyItsCodeRow)
{
    // Unit 51 already had an empty barcode; this makes it null. The view still gives it one row by
    // item code, and the lookup reads the barcode as empty text. With 5 barcoded units and 2
    // without, the view holds 7 code rows plus 5 barcode rows.
    exec(QStringLiteral("update tb_goods_detail set goodsDetailCode=null where id=51"));
    EXPECT_EQ(count(QStringLiteral("v_goods_detail_input"), QStringLiteral("id=51")), 1);
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("D400")).goodsDetailCode, QString());
    // Two rows for each unit with barcode, one for each without.
    EXPECT_EQ(count(QStringLiteral("v_goods_detail_input")), 7 + 5);
}

// A scanner waits on this lookup: both entry codes must be found through an index.
TEST_F(GoodsDetailTest, LookupUsesIndexesForCodeAndBarcode)
{
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text, which names the index
    // used or says SCAN for a full pass.
    QSqlQuery q(SharedConn());
    // Uses the lookup's filter shape with a bound parameter, so the plan checked is the one a
    // parameterised lookup gets.
    ASSERT_TRUE(q.prepare(QStringLiteral("explain query plan select id from v_goods_detail_input where "
                                         "status='启用' and (inputGoodsCode=?)")));
    q.addBindValue(QStringLiteral("x"));
    ASSERT_TRUE(q.exec());
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("ix_goods_input_key_code"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN g"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN h"))) << text.toStdString();
}

TEST_F(GoodsDetailTest, DefaultUnitAndSingleUnit)
{
    // Item 1's default is 11. An item that does not exist gives id 0.
    EXPECT_EQ(dal.GetModelForDefault(1).id, 11);
    EXPECT_EQ(dal.GetModelForDefault(99).id, 0);
    exec(QStringLiteral("update tb_goods_detail set isDefault=0 where headId=5"));
    // Once item 5's mark is cleared it has no default, and the result is again id 0.
    EXPECT_EQ(dal.GetModelForDefault(5).id, 0);

    // GetModel reads one unit by id and joins in its item's code.
    const m_goods_detail m = dal.GetModel(13);
    EXPECT_EQ(m.unit, QStringLiteral("箱"));
    EXPECT_EQ(m.goodsCode, QStringLiteral("A100"));
    EXPECT_EQ(dal.GetModel(999).id, 0);
}

TEST_F(GoodsDetailTest, UpdateDefaultMovesTheMark)
{
    // Update_Default takes a unit id and its item id. It sets the mark on 13 and clears it on 11,
    // so the item still has one default.
    const m_DBresult r = dal.Update_Default(13, 1);
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:0", "12:盒:0", "13:箱:1"}));
    // Marking the unit that already is the default changes nothing.
    EXPECT_TRUE(dal.Update_Default(13, 1).isResult);
    EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:0", "12:盒:0", "13:箱:1"}));
}

TEST_F(GoodsDetailTest, UpdateDefaultRefusesWhatWouldLeaveNoDefault)
{
    // Each case names a unit that does not belong to that item. The call is refused with the "not
    // found" text, and both items keep their marks.
    const struct {
        const char* name;
        int unitId;
        int headId;
    } cases[] = {
        {"unit of another item", 21, 1},
        {"unit that does not exist", 99, 1},
        {"item that does not exist", 11, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const m_DBresult r = dal.Update_Default(c.unitId, c.headId);
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, QStringLiteral("当前记录不存在!"));
        EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:1", "12:盒:0", "13:箱:0"}));
        EXPECT_EQ(unitsOf(2), (QStringList{"21:个:1"}));
    }
}

TEST_F(GoodsDetailTest, DeleteOneUnit)
{
    // A plain unit can be deleted.
    EXPECT_TRUE(dal.Delete(12).isResult);
    EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:1", "13:箱:0"}));

    // The default unit is refused, and deleting a unit again reports "not found". Neither refusal
    // changes the remaining units.
    const m_DBresult def = dal.Delete(11);
    EXPECT_FALSE(def.isResult);
    EXPECT_EQ(def.str_MsgBox, QStringLiteral("默认包装单位,不能删除!"));
    const m_DBresult gone = dal.Delete(12);
    EXPECT_FALSE(gone.isResult);
    EXPECT_EQ(gone.str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:1", "13:箱:0"}));
}

// Add and Update keep exactly one default unit per goods item: a change that
// would leave none or two is refused with the rule's text and writes nothing.
TEST_F(GoodsDetailTest, AddAndUpdateKeepOneDefaultUnit)
{
    // Item 6 starts with no units, for the "first unit" cases.
    ASSERT_TRUE(RunTrans([this] { addGoods(6, QStringLiteral("E500"), {}); }).isResult);
    // rowNo is the id's last digit, and every unit gets packQty 1.
    const auto unit = [](int id, int headId, int isDefault, const char* name) {
        m_goods_detail m;
        m.id = id;
        m.headId = headId;
        m.isDefault = isDefault;
        m.rowNo = id % 10;
        m.unit = QString::fromUtf8(name);
        m.packQty = Decimal(1);
        return m;
    };
    struct Case {
        const char* name;
        bool add; // else update
        m_goods_detail unit;
        bool allowed;
    };
    const Case cases[] = {
        {"a further plain unit", true, unit(14, 1, 0, "托"), true},
        {"a second default unit", true, unit(14, 1, 1, "托"), false},
        {"the first unit of an item, not default", true, unit(61, 6, 0, "个"), false},
        {"the first unit of an item, default", true, unit(61, 6, 1, "个"), true},
        {"renaming a plain unit", false, unit(12, 1, 0, "小盒"), true},
        {"marking a second default", false, unit(12, 1, 1, "盒"), false},
        {"unmarking the only default", false, unit(11, 1, 0, "瓶"), false},
        {"moving the default unit to another item", false, unit(11, 5, 1, "瓶"), false},
    };
    // Snapshot of SetUp's units. Each case is restored from it, so an allowed change, such as
    // adding unit 14, cannot affect the cases after it.
    ExecuteSql(QStringLiteral("create temp table unitsBefore as select * from tb_goods_detail"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joins every unit's id, item, mark and name, so a refusal can be shown to have written
        // nothing.
        const QVariant before = scalar(
            "select group_concat(id||':'||headId||':'||isDefault||':'||unit, ',') from tb_goods_detail");
        try {
            if (c.add)
                dal.Add(c.unit);
            else
                dal.Update(c.unit);
            EXPECT_TRUE(c.allowed);
        } catch (const DbError& e) {
            EXPECT_FALSE(c.allowed);
            // Every refusal here carries the one rule text, kNoDefaultUnitText.
            EXPECT_EQ(e.message(), dal_goods_detail::kNoDefaultUnitText);
            EXPECT_EQ(scalar("select group_concat(id||':'||headId||':'||isDefault||':'||unit, ',') "
                             "from tb_goods_detail"),
                      before);
        }
        // Puts the snapshot back in one transaction after each case, whether that case was allowed
        // or refused.
        ASSERT_TRUE(RunTrans([] {
                        ExecuteSql(QStringLiteral("delete from tb_goods_detail"));
                        ExecuteSql(QStringLiteral("insert into tb_goods_detail select * from unitsBefore"));
                    }).isResult);
    }
}

// The unit grid's save: every unit of the item replaced, under new ids.
class SaveUnitsTest : public GoodsDetailTest
{
  protected:
    // Reads the item's rowVersion, which SaveUnits compares with the version the caller read.
    int version(int headId)
    {
        return scalar(QStringLiteral("select rowVersion from tb_goods_head where id=%1").arg(headId)).toInt();
    }
};

TEST_F(SaveUnitsTest, ReplacesAllUnitsOfTheItem)
{
    // v is passed by reference. After a successful save it must still equal the stored rowVersion.
    int v = version(1);
    QList<m_goods_detail> units{unit(0, 1, 0, 1, QStringLiteral("袋"), QStringLiteral("7001")),
                                unit(0, 1, 1, 2, QStringLiteral("件"))};
    // The fourth argument lists the barcodes being added, checked against other items. The fifth
    // is left empty.
    const m_DBresult r = dal.SaveUnits(1, v, units, {QStringLiteral("7001")}, {});
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    // SaveUnits writes the new ids back into the list. The two units get consecutive ids, and item
    // 2's unit 21 is untouched.
    EXPECT_GT(units[0].id, 21);
    EXPECT_EQ(units[1].id, units[0].id + 1);
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("%1:袋:0").arg(units[0].id),
                                       QStringLiteral("%1:件:1").arg(units[1].id)}));
    EXPECT_EQ(unitsOf(2), (QStringList{"21:个:1"}));
    EXPECT_EQ(v, version(1));
    // The new barcode finds its new unit, while item 1's old barcode 6901 went with the replaced
    // units.
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("7001")).id, units[0].id);
    EXPECT_EQ(dal.GetModelForInput(QStringLiteral("6901")).id, 0);
}

TEST_F(SaveUnitsTest, FailureKeepsTheOldUnits)
{
    const struct {
        const char* name;
        QList<m_goods_detail> units;
        QStringList newBarcodes;
        // The version passed in is this many below the stored one, which is how a stale read is
        // simulated.
        int staleBy; // the item read this many changes ago
        const char* message;
    } cases[] = {
        {"no default unit",
         {unit(0, 1, 0, 1, QStringLiteral("袋")), unit(0, 1, 0, 2, QStringLiteral("件"))},
         {},
         0,
         "货品必须有且只有一个默认包装单位!"},
        {"two default units",
         {unit(0, 1, 1, 1, QStringLiteral("袋")), unit(0, 1, 1, 2, QStringLiteral("件"))},
         {},
         0,
         "货品必须有且只有一个默认包装单位!"},
        {"empty list", {}, {}, 0, "至少需要保存1个包装单位!"},
        {"a barcode of another item",
         {unit(0, 1, 1, 1, QStringLiteral("袋"), QStringLiteral("O'7"))},
         {QStringLiteral("O'7")},
         0,
         "有以下条码重复:\r\nO'7,\r\n请重新设置!"},
        {"the item changed since it was read",
         {unit(0, 1, 1, 1, QStringLiteral("袋"))},
         {},
         1,
         "当前记录已被其他用户修改,请重新打开后再保存!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int stored = version(1);
        // After each refusal, v keeps the value passed in, and item 1 keeps its three SetUp units.
        int v = stored - c.staleBy;
        QList<m_goods_detail> units = c.units;
        const m_DBresult r = dal.SaveUnits(1, v, units, c.newBarcodes, {});
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, QString::fromUtf8(c.message));
        EXPECT_EQ(v, stored - c.staleBy);
        EXPECT_EQ(unitsOf(1), (QStringList{"11:瓶:1", "12:盒:0", "13:箱:0"}));
    }
}

} // namespace
