/*
 * Checks the list queries of the goods detail, goods head and dictionary data classes against rows
 * the fixture writes itself. SetUp stores three dictionary rows and three goods items in one
 * transaction. Item 1 is enabled with three units, item 2 is disabled, and item 3 has an
 * apostrophe in its name. Each test changes a few rows with plain SQL, then compares the ids,
 * codes, row counts and field counts that the data class returns.
 */
#include "CatalogueFixture.h"

#include "dal_dictionary.h"
#include "dal_goods_detail.h"
#include "dal_goods_head.h"

namespace
{

class CatalogueListTest : public CatalogueTest
{
  protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // The inserts run in one transaction, and a failure stops the test with the transaction's
        // message. Row 12 shares the name 饮料 with row 10 but has another type, so a name search
        // and a type search each find two rows, but not the same two.
        const m_DBresult r = RunTrans([this] {
            exec(QStringLiteral(
                "insert into tb_dictionary (id,utype,uname,parentId) values "
                "(10,'goodsType','饮料',0),(11,'goodsType','果汁',10),(12,'customerType','饮料',0)"));
            // 盒 has no barcode. Item 2's apostrophe barcode and item 3's apostrophe name check
            // that keyword text reaches the query intact.
            addGoods(1, QStringLiteral("A100"),
                     {QStringLiteral("瓶:6901"), QStringLiteral("盒"), QStringLiteral("箱:6903")},
                     QStringLiteral("启用"), QStringLiteral("可乐"));
            addGoods(2, QStringLiteral("B200"), {QStringLiteral("个:O'7")}, QStringLiteral("禁用"),
                     QStringLiteral("雪碧"));
            addGoods(3, QStringLiteral("C300"), {QStringLiteral("个")}, QStringLiteral("启用"),
                     QStringLiteral("O'Brien"));
        });
        ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    }

    // Collects one field's text for every row, in the order the query returned them.
    static QStringList column(const RecordSetPtr& rs, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < rs->RecordCount(); ++r)
            out << rs->text(r, field);
        return out;
    }
};

// After the updates, id 12 is the default with rowNo 9, and ids 11 and 13 both have rowNo 2. The
// expected order 12, 11, 13 therefore puts the default first, then sorts by row number, with ties
// in id order. Id 12 is 盒, so its barcode is empty.
TEST_F(CatalogueListTest, UnitsListDefaultFirstThenByRowNumber)
{
    // The default unit is the last by row number here, and two units share a row number.
    exec(QStringLiteral("update tb_goods_detail set isDefault=0 where headId=1"));
    exec(QStringLiteral("update tb_goods_detail set isDefault=1, rowNo=9 where id=12"));
    exec(QStringLiteral("update tb_goods_detail set rowNo=2 where id=11"));
    exec(QStringLiteral("update tb_goods_detail set rowNo=2 where id=13"));
    dal_goods_detail dal;
    const m_recordSet r =
        dal.GetListForCondition({m_condition(SearchKey::HeadId, LinkOp::Eq, NList(QStringLiteral("1")))});
    EXPECT_EQ(r.recordCount, 3);
    EXPECT_EQ(column(r.recordSet, QStringLiteral("id")), (QStringList{"12", "11", "13"}));
    EXPECT_EQ(column(r.recordSet, QStringLiteral("goodsDetailCode")), (QStringList{"", "6901", "6903"}));

    // The goods window's own select list.
    const m_recordSet own = dal.GetListForCondition(
        {m_condition(SearchKey::HeadId, LinkOp::Eq, 1)},
        SelectListOf(QStringLiteral("select 0,id,isDefault,isDefault as "
                                    "flgIco,goodsDetailCode,unit,packQty,weight,inPrice,salePrice  ")));
    // The leading "0" counts as a column, giving ten fields. flgIco is isDefault under another
    // name, so it follows the default-first order: 1, 0, 0.
    EXPECT_EQ(own.recordSet->fieldCount(), 10);
    EXPECT_EQ(column(own.recordSet, QStringLiteral("flgIco")), (QStringList{"1", "0", "0"}));
}

TEST_F(CatalogueListTest, PickerSearchOverEntryCodes)
{
    dal_goods_detail dal;
    const QString pickerSelect = QStringLiteral(
        "select id,0,inputGoodsCode,goodsName,goodsDesc,goodsTypeName,unit,packQty,weight,inPrice,status  ");
    // Each enabled unit yields a row carrying the goods code, plus a second row carrying the
    // barcode when it has one. A keyword matches code, barcode, name or pinyin without regard to
    // letter case. Item 2 never appears here because the status condition drops it.
    const struct {
        const char* keyword;
        QStringList codes; // inputGoodsCode of the enabled rows found, by unit id then code
    } cases[] = {
        {"A100", {"A100", "A100", "A100"}},
        {"a10", {"A100", "A100", "A100"}},
        {"6903", {"A100", "6903"}}, // the code row carries the barcode too
        {"可乐", {"A100", "6901", "A100", "A100", "6903"}},
        {"o'b", {"C300"}},
        {"O'7", {}}, // disabled
        {"HP", {"A100", "6901", "A100", "A100", "6903", "C300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const m_recordSet r = dal.GetListForInputAndCondition(
            {m_condition(SearchKey::Status, LinkOp::Eq, QStringLiteral("启用")),
             m_condition(SearchKey::Keyword, LinkOp::Like, QString::fromUtf8(c.keyword))},
            SelectListOf(pickerSelect + QStringLiteral(" ")));
        QStringList found;
        // The rows are sorted by unit id, then by code in descending order, so the check does not
        // depend on query order. For keyword 6903, unit 13 gives (13, "A100") and (13, "6903"),
        // and "A100" sorts first because 'A' is above '6'.
        QList<std::pair<int, QString>> rows;
        for (int i = 0; i < r.recordCount; ++i)
            rows.append({r.recordSet->value(i, QStringLiteral("id")).toInt(),
                         r.recordSet->text(i, QStringLiteral("inputGoodsCode"))});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        for (const auto& row : rows)
            found << row.second;
        EXPECT_EQ(found, c.codes);
    }
    // Without a select list, every column of bill entry.
    const m_recordSet all = dal.GetListForInputAndCondition({});
    // With no condition, the disabled item is included too. Item 1 gives three code rows and two
    // barcode rows, item 2 gives one of each, and item 3 gives one code row: eight rows in all.
    EXPECT_EQ(all.recordCount, 3 + 2 + 2 + 1);
    EXPECT_EQ(all.recordSet->fieldCount(), 21);
}

TEST_F(CatalogueListTest, GoodsListSearchesAndExports)
{
    // Item 1 moves to type 11, a child of 10. Item 3 loses its pinyin, so the keyword "o'brien"
    // can match only through its name, in another letter case.
    exec(QStringLiteral("update tb_goods_head set goodsTypeId=11 where id=1"));
    exec(QStringLiteral("update tb_goods_head set pinyin='' where id=3"));
    dal_goods_head dal;
    const m_recordSet byKeyword =
        dal.GetListForCondition({m_condition(SearchKey::Keyword, LinkOp::Like, QStringLiteral("o'brien"))});
    EXPECT_EQ(column(byKeyword.recordSet, QStringLiteral("id")), (QStringList{"3"}));
    EXPECT_EQ(byKeyword.recordSet->fieldCount(), 15);

    // The In list includes 0, which is item 2's and item 3's type, yet only item 1 comes back. So
    // the code condition "a100" matches A100 without regard to case, and the two conditions are
    // both applied.
    const m_recordSet byType = dal.GetListForCondition(
        {m_condition(SearchKey::GoodsType, LinkOp::In, NList(QStringLiteral("10,11,0"))),
         m_condition(SearchKey::Code, LinkOp::Eq, QStringLiteral("a100"))},
        SelectListOf(QStringLiteral("   ")));
    EXPECT_EQ(column(byType.recordSet, QStringLiteral("goodsTypeName")), (QStringList{"果汁"}));

    EXPECT_EQ(dal.GetListForCondition({}).recordCount, 3);
    // With true, the export returns exactly these nine named columns in this order, two of them
    // (upqty and downqty) not stored columns of the head table.
    const RecordSetPtr exported = dal.GetDataTable({}, true);
    EXPECT_EQ(exported->fields(), (QStringList{"goodsTypeName", "goodsCode", "goodsName", "goodsDesc",
                                               "upqty", "downqty", "status", "creator", "createTime"}));
    // Ne 1 leaves items 2 and 3. The plain table has 14 fields and no imageUrl.
    const RecordSetPtr plain = dal.GetDataTable({m_condition(SearchKey::Id, LinkOp::Ne, 1)});
    EXPECT_EQ(plain->fieldCount(), 14);
    EXPECT_EQ(plain->fieldIndex(QStringLiteral("imageUrl")), -1);
    EXPECT_EQ(plain->RecordCount(), 2);
}

TEST_F(CatalogueListTest, DictionarySearch)
{
    dal_dictionary dal;
    // Rows 10 and 11 have type goodsType. The returned condition text is expected to be filled in
    // as well as the rows.
    const m_recordSet byType =
        dal.GetListForCondition({m_condition(SearchKey::Type, LinkOp::Eq, DictionaryType::goodsType)});
    EXPECT_EQ(byType.recordCount, 2);
    EXPECT_FALSE(byType.str_condition.isEmpty());

    // The name 饮料 matches row 10 and row 12 across types, and the two-column select list limits
    // the fields to id and utype.
    const m_recordSet byName =
        dal.GetListForCondition({m_condition(SearchKey::Name, LinkOp::Eq, QStringLiteral("饮料"))},
                                SelectListOf(QStringLiteral("select id,utype")));
    EXPECT_EQ(byName.recordCount, 2);
    EXPECT_EQ(byName.recordSet->fieldCount(), 2);

    // The table may hold rows beyond the three inserted (the editor tests show seeded ones), so
    // the check compares against a live count.
    EXPECT_EQ(dal.GetListForCondition({}).recordCount, count(QStringLiteral("tb_dictionary")));
}

} // namespace
