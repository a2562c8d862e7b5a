// The stock report sorts the rows its search holds in memory: the search's
// own order and a header click on every column give the order SQLite's own
// ORDER BY gives the same rows (the column's collation, ties by the row's
// key), with ties in every column, a goods item with two default units,
// codes equal but for case, limits in every stored form, a goods item
// renamed and one deleted since the search.
#include "StockFixture.h"

#include "ReportSetup.h"
#include "sqlHelper.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace
{
const QString kAcc = QStringLiteral("2,0");

// "goods/unit" of every row of a record set, in its order.
QStringList RowsOf(const RecordSetPtr& rs)
{
    QStringList out;
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        out << rs->text(r, QStringLiteral("id")) + QLatin1Char('/') + rs->text(r, QStringLiteral("unit"));
    return out;
}

// Every row on the first page.
m_PageInfor AllRows(const SortKey& key, bool desc)
{
    m_PageInfor page = Page(key, desc);
    page.int_PageSize = 1000;
    return page;
}
} // namespace

class StockHeldOrderTest : public StockTest
{
  protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // Codes equal without case, names, descriptions and types shared,
        // a goods item of no type, limits blank, spelled with an exponent,
        // tiny or of 15 digits.
        addGoods(1, QStringLiteral("a1"), QStringLiteral("同名"), 12);
        addGoods(2, QStringLiteral("A1"), QStringLiteral("同名"), 6);
        addGoods(3, QStringLiteral("B2"), QStringLiteral("Zed"), 12, QStringLiteral("零食"));
        addGoods(4, QStringLiteral("b2"), QStringLiteral("zed"), 1, QString());
        addGoods(5, QStringLiteral("C3"), QStringLiteral("同名"), 12);
        addGoods(6, QStringLiteral("_9"), QStringLiteral("空"), 24, QStringLiteral("零食"));
        addGoods(7, QStringLiteral("Ä7"), QStringLiteral("ä"), 12);
        exec(QStringLiteral("update tb_goods_head set upqty = '', downqty = ' ' where id = 2"));
        exec(QStringLiteral("update tb_goods_head set upqty = '1e+05', downqty = 0.00001 where id = 3"));
        exec(QStringLiteral("update tb_goods_head set upqty = 123456789012345, downqty = -1 where id = 4"));
        exec(QStringLiteral(
            "update tb_goods_head set status = '禁用', goodsDesc = '说明' where id in (3, 5)"));
        // Goods 5 has a second default unit.
        exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight) "
                            "values(3,5,1,'托',48,30)"));
        // Balances tied, negative, tiny and none.
        addBill(QStringLiteral("rk"), 1, 2, true,
                {{1, 10, 1, 0.5}, {2, 10, 1, 0.5}, {3, 2, 6, 1}, {4, 0.0004, 1, 0}, {5, 96, 1, 0}});
        addBill(QStringLiteral("ck"), 1, 2, true, {{3, 20, 1, 0.5}, {6, 1, 1, 0.25}});
    }

    // The rows shown after a click on a column, every row on one page; the
    // count stays the search's (kept).
    QStringList click(dal_rpt_stock& dal, const QString& column, bool desc, int kept)
    {
        m_PageInfor page = AllRows(dal.SortBy(column), desc);
        page.recordCount = dal.Reorder(page);
        EXPECT_EQ(page.recordCount, kept);
        return RowsOf(dal.GetPage(page));
    }

    // The kept rows as SQLite orders them by the column (its own order
    // expression and collation), ties by the row's key in the same direction.
    QStringList sqliteOrder(dal_rpt_stock& dal, const QString& column, bool desc)
    {
        dal.GetKeptRows(false); // the kept keys written for the rows read below
        const ReportSetup& s = dal.setup();
        const QString dir = desc ? QStringLiteral(" desc") : QStringLiteral(" asc");
        const QString order = s.sortColumns.value(column);
        QString by;
        if (order != QLatin1String("id"))
            for (const QString& key : order.split(QLatin1Char(';')))
                by += key + dir + QStringLiteral(", ");
        return RowsOf(
            ExecuteSql(QStringLiteral("select id, unit from (") +
                       s.keptRows(s.workTable + QStringLiteral("_keys"), QStringLiteral("CROSS JOIN")) +
                       QStringLiteral(") order by ") + by + QStringLiteral("rpt_key") + dir));
    }
};

TEST_F(StockHeldOrderTest, TheSearchAndEveryClickOrderAsSqliteDoes)
{
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        dal_rpt_stock dal;
        m_PageInfor page = AllRows(dal.DefaultSort(), desc);
        const m_recordSet r = dal.GetListForCondition({}, kAcc, page);
        ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
        ASSERT_EQ(r.recordCount, 8);
        const QStringList searched = RowsOf(r.recordSet);
        EXPECT_EQ(searched, sqliteOrder(dal, QStringLiteral("goodsCode"), desc));

        // The goods renamed and its balance changed since the search: a
        // click reads the name as stored now and the balance of the search.
        exec(QStringLiteral("update tb_goods_head set goodsName = 'AAA' where id = 6"));
        addBill(QStringLiteral("rk"), desc ? 12 : 11, 2, true, {{6, 1000, 1, 0}});
        for (const QString& column : dal_rpt_stock::Columns()) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_EQ(click(dal, column, desc, 8), sqliteOrder(dal, column, desc));
        }
        EXPECT_EQ(sqliteOrder(dal, QStringLiteral("goodsName"), false).first(), "6/箱");
        exec(QStringLiteral("update tb_goods_head set goodsName = '空' where id = 6"));
    }
}

// A row deleted since the search is left out where the rows are read; the
// count stays the search's, and a click sorts the others as SQLite does.
TEST_F(StockHeldOrderTest, ARowGoneSinceTheSearchStaysCountedAndLeftOut)
{
    dal_rpt_stock dal;
    m_PageInfor page = AllRows(dal.DefaultSort(), false);
    ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 8);
    exec(QStringLiteral("delete from tb_goods_detail where id = 3"));
    exec(QStringLiteral("delete from tb_goods_detail where headId = 7"));
    exec(QStringLiteral("delete from tb_goods_head where id = 7"));
    for (const QString& column : {QStringLiteral("totalBlanceQty"), QStringLiteral("goodsName"),
                                  QStringLiteral("goodsCode"), QStringLiteral("id")}) {
        SCOPED_TRACE(column.toStdString());
        page = AllRows(dal.SortBy(column), true);
        page.recordCount = dal.Reorder(page);
        EXPECT_EQ(page.recordCount, 8);
        const QStringList shown = RowsOf(dal.GetPage(page));
        EXPECT_EQ(shown.size(), 6);
        EXPECT_EQ(shown, sqliteOrder(dal, column, true));
        // The last page holds the others' last rows, one short for each row gone.
        m_PageInfor last = page;
        last.int_PageSize = 3;
        last.int_currentPageIndex = 3;
        last.recordCount = 8;
        EXPECT_EQ(RowsOf(dal.GetPage(last)), shown.mid(6));
    }
}

// A click on a figure sorts the figures the search holds as exact numbers:
// figures equal as numbers however their lines spell them tie by the key,
// sums that round to one figure tie though they differ, a tiny balance is
// not 0, and a default unit of pieces of no number, 0 or an exponent shows
// the default units SQLite's own rows show; a unit moved to another goods
// item since the search shows that one's figures, one deleted is left out.
TEST_F(StockHeldOrderTest, AClickOnAFigureOrdersEqualNumbersAsSqliteDoes)
{
    struct Spelled {
        int goods;
        const char* qty;  // the inbound line's quantity as stored
        const char* pack; // the default unit's pieces as stored
    };
    const Spelled spelled[] = {
        {8, "1e+05", "1"},      {9, "100000", "1e+05"},       {10, "'100000.000'", "'12.0'"},
        {11, "'-0'", "'abc'"},  {12, "1234.5674", "0"},       {13, "1234.567", "0.0"},
        {14, "0.00001", "'0'"}, {15, "'0.0000100'", "'-0'"},  {16, "'0.00001'", "' 12 '"},
        {17, "-0.0004", "3"},   {18, "123456789012345", "7"}, {19, "'123456789012345.0'", "'7'"},
    };
    for (const Spelled& s : spelled) {
        addGoods(s.goods, QStringLiteral("Q%1").arg(s.goods), QStringLiteral("名%1").arg(s.goods));
        addBill(QStringLiteral("rk"), 100 + s.goods, 2, true, {{s.goods, 1, 1, 1}});
        exec(QStringLiteral("update tb_rk_detail set qty = %1, weight = %1 where headId = %2")
                 .arg(QLatin1String(s.qty))
                 .arg(100 + s.goods));
        exec(QStringLiteral("update tb_goods_detail set packQty = %1 where id = %2")
                 .arg(QLatin1String(s.pack))
                 .arg(s.goods * 10));
    }
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        dal_rpt_stock dal;
        m_PageInfor page = AllRows(dal.DefaultSort(), desc);
        ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 20);
        // Since the search: goods 17's unit moved to goods 12, goods 16's
        // default unit deleted.
        exec(QStringLiteral("update tb_goods_detail set headId = 12 where id = 170"));
        exec(QStringLiteral("delete from tb_goods_detail where id = 160"));
        for (const QString& column : dal_rpt_stock::Columns()) {
            SCOPED_TRACE(column.toStdString());
            const QStringList shown = click(dal, column, desc, 20);
            EXPECT_EQ(shown.size(), 19);
            EXPECT_EQ(shown, sqliteOrder(dal, column, desc));
        }
        exec(QStringLiteral("update tb_goods_detail set headId = 17 where id = 170"));
        exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight)"
                            " values(160,16,1,'箱',' 12 ',2.5)"));
    }
}

// With nothing changed since the search, a click sorts the units the search
// kept as they were kept: every column, both ways, gives SQLite's own order
// of the same rows, the figures of every spelling included (a tiny balance,
// pieces of no number, 0 or an exponent, sums of 15 digits). Each click is
// read before SQLite's order is (which writes the kept keys).
TEST_F(StockHeldOrderTest, ClicksWithNothingChangedOrderAsSqliteDoes)
{
    addGoods(8, QStringLiteral("Q8"), QStringLiteral("名8"));
    addGoods(9, QStringLiteral("Q9"), QStringLiteral("名9"));
    addGoods(10, QStringLiteral("Q10"), QStringLiteral("名10"));
    addBill(QStringLiteral("rk"), 30, 2, true, {{8, 1, 1, 1}, {9, 1, 1, 1}, {10, 1, 1, 1}});
    exec(QStringLiteral(
        "update tb_rk_detail set qty = 0.0004, weight = 0.001 where headId = 30 and goodsId = 8"));
    exec(QStringLiteral(
        "update tb_rk_detail set qty = 123456789012345, weight = 1e+05 where headId = 30 and goodsId = 9"));
    exec(QStringLiteral(
        "update tb_rk_detail set qty = 7, weight = '2.50' where headId = 30 and goodsId = 10"));
    exec(QStringLiteral("update tb_goods_detail set packQty = 'abc' where id = 80"));
    exec(QStringLiteral("update tb_goods_detail set packQty = 1e+05 where id = 90"));
    exec(QStringLiteral("update tb_goods_detail set packQty = 0 where id = 100"));
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        dal_rpt_stock dal;
        m_PageInfor page = AllRows(dal.DefaultSort(), desc);
        ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 11);
        std::vector<std::pair<QString, QStringList>> clicked;
        for (const QString& column : dal_rpt_stock::Columns())
            clicked.emplace_back(column, click(dal, column, desc, 11));
        for (const auto& [column, shown] : clicked) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_EQ(shown.size(), 11);
            EXPECT_EQ(shown, sqliteOrder(dal, column, desc));
        }
    }
}

// A unit deleted and one moved by another workstation since the search (a
// commit of another connection) are seen by the next click as by a change
// of the program's own.
TEST_F(StockHeldOrderTest, AChangeOfAnotherWorkstationIsSeenByTheNextClick)
{
    dal_rpt_stock dal;
    m_PageInfor page = AllRows(dal.DefaultSort(), false);
    ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 8);
    {
        OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
        other.exec(QStringLiteral("delete from tb_goods_detail where id = 3"));
        other.exec(QStringLiteral("update tb_goods_detail set headId = 1 where id = 60"));
    }
    for (const QString& column : {QStringLiteral("totalBlanceQty"), QStringLiteral("goodsName")}) {
        SCOPED_TRACE(column.toStdString());
        const QStringList shown = click(dal, column, false, 8);
        EXPECT_EQ(shown.size(), 7);
        EXPECT_EQ(shown, sqliteOrder(dal, column, false));
    }
}
