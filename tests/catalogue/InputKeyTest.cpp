/*
 * Checks that the key table tb_goods_input_key holds, after every kind of write to goods items and
 * units, exactly the rows kExpectedKeys derives from those two tables. It also checks that the
 * keyword field finds what the four joined columns find, and that query plans read the key table.
 * Every comparison goes through rowsOf, which turns a query into a sorted list of '|'-joined rows,
 * so row order never matters. Before each test the fixture stores three items, so key rows exist
 * from the start.
 */
#include "CatalogueFixture.h"

#include "dal_goods_detail.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The entry codes as the units and items say they must be, built the long way
// (one branch per entry code, the keyword text concatenated on the fly).
const char* const kExpectedKeys =
    "select 0 as kind, g.id as detailId, h.id as headId, h.goodsCode as inputCode, "
    "COALESCE(h.goodsCode,'')||COALESCE(h.goodsName,'')||COALESCE(h.pinyin,'')||"
    "COALESCE(g.goodsDetailCode,'') as keyText "
    "from tb_goods_detail g join tb_goods_head h on h.id=g.headId "
    "union all "
    "select 1, g.id, h.id, g.goodsDetailCode, "
    "COALESCE(g.goodsDetailCode,'')||COALESCE(h.goodsName,'')||COALESCE(h.pinyin,'')||"
    "COALESCE(g.goodsDetailCode,'') "
    "from tb_goods_detail g join tb_goods_head h on h.id=g.headId where g.goodsDetailCode <> ''";

// Runs sql on the shared connection with positional binds and returns each row as its column texts
// joined by '|'. If prepare or exec fails, it returns a one-element list naming the failure and
// the SQL, so the comparison that uses it fails with the statement in its message instead of
// stopping the test.
QStringList rowsOf(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(SharedConn());
    if (!q.prepare(sql))
        return {QStringLiteral("prepare failed: ") + sql};
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return {QStringLiteral("exec failed: ") + sql};
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int k = 0; k < q.record().count(); ++k)
            cols << q.value(k).toString();
        out << cols.join(QLatin1Char('|'));
    }
    // Sorting lets two queries that return the same rows in different orders compare equal.
    out.sort();
    return out;
}

class InputKeyTest : public CatalogueTest
{
  protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        const m_DBresult r = RunTrans([this] {
            // Item 1 has three units, and two of them carry a barcode, as the count at the end of
            // the keyword test relies on.
            addGoods(1, QStringLiteral("A100"),
                     {QStringLiteral("瓶:6901"), QStringLiteral("盒:6902"), QStringLiteral("箱")},
                     QStringLiteral("启用"), QStringLiteral("可口可乐"));
            // Item 2's code holds the LIKE wildcards _ and %, and its name mixes ASCII with a
            // non-ASCII É. The keyword test uses it for literal wildcards and ASCII-only case
            // folding.
            addGoods(2, QStringLiteral("b_2%"), {QStringLiteral("个:X2")}, QStringLiteral("启用"),
                     QStringLiteral("Café可乐"));
            // Item 3 is stored disabled, so searches filtered on status='启用' must never return it.
            addGoods(3, QStringLiteral("C300"), {QStringLiteral("个:6903")}, QStringLiteral("禁用"),
                     QStringLiteral("雪碧"));
        });
        // Stops the test at once if seeding failed, printing the message the transaction gave
        // back.
        ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    }

    QStringList keys() const
    {
        return rowsOf(
            QStringLiteral("select kind,detailId,headId,inputCode,keyText from tb_goods_input_key"));
    }
    // kExpectedKeys keeps only barcodes that are not empty; a null barcode fails the <> '' test
    // too, so it gets no kind-1 row.
    QStringList expectedKeys() const { return rowsOf(QLatin1String(kExpectedKeys)); }
};

struct WriteCase {
    const char* name;
    QStringList sql;
};

TEST_F(InputKeyTest, KeyRowsFollowEveryWrite)
{
    const QList<WriteCase> cases = {
        {"new item with units and barcodes",
         {QStringLiteral(
              "insert into tb_goods_head (id,goodsCode,goodsName,pinyin) values (4,'D4','新品','XP')"),
          QStringLiteral(
              "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit) values "
              "(41,4,1,1,'6941','个'),(42,4,0,2,null,'箱'),(43,4,0,3,'','盒')")}},
        {"rename", {QStringLiteral("update tb_goods_head set goodsName='百事可乐' where id=1")}},
        {"pinyin", {QStringLiteral("update tb_goods_head set pinyin='BSKL' where id=1")}},
        {"code change", {QStringLiteral("update tb_goods_head set goodsCode='A101' where id=1")}},
        {"item id change", {QStringLiteral("update tb_goods_head set id=9 where id=3")}},
        {"barcode set", {QStringLiteral("update tb_goods_detail set goodsDetailCode='6913' where id=13")}},
        {"barcode cleared", {QStringLiteral("update tb_goods_detail set goodsDetailCode='' where id=11")}},
        {"barcode to null", {QStringLiteral("update tb_goods_detail set goodsDetailCode=null where id=12")}},
        {"barcode changed", {QStringLiteral("update tb_goods_detail set goodsDetailCode='X3' where id=21")}},
        {"unit moved to another item", {QStringLiteral("update tb_goods_detail set headId=2 where id=13")}},
        {"unit id change", {QStringLiteral("update tb_goods_detail set id=99 where id=21")}},
        {"other unit fields", {QStringLiteral("update tb_goods_detail set unit='罐',isDefault=1,packQty=3")}},
        {"unit delete", {QStringLiteral("delete from tb_goods_detail where id=12")}},
        {"item delete",
         {QStringLiteral("delete from tb_goods_detail where headId=2"),
          QStringLiteral("delete from tb_goods_head where id=2")}},
        {"item, then its units",
         {QStringLiteral(
              "insert into tb_goods_head (id,goodsCode,goodsName,pinyin) values (5,'E5','后到','HD')"),
          QStringLiteral(
              "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit) values "
              "(51,5,1,1,'6951','个'),(52,5,0,2,'','箱')")}},
        {"everything cleared",
         {QStringLiteral("delete from tb_goods_detail"), QStringLiteral("delete from tb_goods_head")}},
    };
    // The seeded rows must already have their keys before any case writes.
    ASSERT_EQ(keys(), expectedKeys());
    for (const WriteCase& c : cases) {
        for (const QString& sql : c.sql)
            exec(sql);
        // Each case is compared only after all of its statements, and a failure names the case.
        EXPECT_EQ(keys(), expectedKeys()) << c.name;
        // After item 2 is gone, both orders that break the unit-to-item reference are tried. Unit
        // 61 names item 6, which is not stored, and item 1 still has units. Each write must throw
        // DbError and leave the keys as they were.
        if (QLatin1String(c.name) == QLatin1String("item delete")) {
            // A unit names a stored item: one written before its item, or an
            // item deleted before its units, is refused and the keys stay.
            const QStringList before = keys();
            EXPECT_THROW(ExecuteSql(QStringLiteral(
                             "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit) "
                             "values (61,6,1,1,'6961','个')")),
                         DbError);
            EXPECT_THROW(ExecuteSql(QStringLiteral("delete from tb_goods_head where id=1")), DbError);
            EXPECT_EQ(keys(), before);
        }
    }
    // The last case deletes every unit and item, so the key table must end with no rows.
    EXPECT_EQ(count(QStringLiteral("tb_goods_input_key")), 0);
}

// The keyword field must find exactly what the four joined columns found:
// case folding of ASCII only, % and _ as typed, the status filter, no separator.
TEST_F(InputKeyTest, KeywordFindsWhatTheJoinedColumnsFind)
{
    const QString cols =
        QStringLiteral("select utype,id,headId,goodsCode,goodsDetailCode,inputGoodsCode,goodsName,"
                       "goodsTypeName,unit,packQty,status from ");
    // This is the text the key field must agree with: code, name, pinyin and barcode, with nulls
    // turned into empty strings and no separator between them.
    const QString oldField = QStringLiteral("COALESCE(inputGoodsCode,'')||COALESCE(goodsName,'')||COALESCE("
                                            "pinyin,'')||COALESCE(goodsDetailCode,'')");
    // Both queries use the same LIKE with the keyword bound as a parameter, so any difference
    // comes from the text being searched. The keywords include ones that span two columns,
    // wildcards and a backslash typed literally, upper and lower É, the empty string (which
    // matches every enabled row), and one that matches nothing.
    for (const char* kw : {"可乐", "a100", "A100可口", "HP6901", "6901可", "6901", "x2", "b_2", "b\\_2", "_",
                           "%", "2%C", "CAFÉ", "café", "hp", "雪碧", "", "没有", "可口可乐hp"}) {
        const QString keyword = QString::fromUtf8(kw);
        const QStringList now =
            rowsOf(cols + QStringLiteral("v_goods_detail_input where status='启用' and ") +
                       dal_goods_detail::kInputKeywordField + QStringLiteral(" like '%'||?||'%'"),
                   {keyword});
        const QStringList before =
            rowsOf(cols + QStringLiteral("v_goods_detail_input where status='启用' and ") + oldField +
                       QStringLiteral(" like '%'||?||'%'"),
                   {keyword});
        EXPECT_EQ(now, before) << kw;
    }
    // The data class's own search, through its condition builder.
    const m_recordSet r = dal_goods_detail().GetListForInputAndCondition(
        {m_condition(SearchKey::Status, LinkOp::Eq, QStringLiteral("启用")),
         m_condition(SearchKey::Keyword, LinkOp::Like, QStringLiteral("可乐"))});
    EXPECT_EQ(r.recordCount, 3 + 2 + 2); // item 1: three code rows, two barcode rows; item 2: one of each
}

// Bill entry answers a scan by index; the keyword search reads the key table first.
TEST_F(InputKeyTest, PlansUseTheKeyTable)
{
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text, for example "SCAN k" or
    // "SEARCH k USING INDEX ...".
    auto plan = [](const QString& sql) {
        QSqlQuery q(SharedConn());
        EXPECT_TRUE(q.exec(QStringLiteral("explain query plan ") + sql));
        QStringList lines;
        while (q.next())
            lines << q.value(3).toString();
        return lines;
    };
    // Both lookups a scan makes, by code alone and by code with a unit id, must search an index on
    // k and scan no table.
    for (const QString& where :
         {QStringLiteral("inputGoodsCode='a100'"), QStringLiteral("inputGoodsCode='6901' and id=11")}) {
        const QStringList p =
            plan(QStringLiteral("select * from v_goods_detail_input where status='启用' and ") + where);
        const QString text = p.join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("SCAN"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("SEARCH k USING INDEX"))) << text.toStdString();
    }
    const QStringList p =
        plan(QStringLiteral("select id from v_goods_detail_input where status='启用' and ") +
             dal_goods_detail::kInputKeywordField + QStringLiteral(" like '%x%'"));
    ASSERT_FALSE(p.isEmpty());
    // A LIKE with a leading % cannot use an index, so the plan must start by scanning k. That way
    // k drives the join instead of the view's other tables.
    EXPECT_EQ(p.first(), QStringLiteral("SCAN k")) << p.join(QLatin1Char('\n')).toStdString();
}

} // namespace
