// The stock report's search: the balances it takes stay those of the search
// through pages, header clicks, the export and the print data, while the
// goods items' own columns are read as stored; its totals sort as the exact
// numbers they spell; a goods item with two default units keeps two rows.
#include "StockFixture.h"

#include "Decimal.h"
#include "ReportColumns.h"
#include "ReportFunctions.h"
#include "StockSums.h"
#include "sqlHelper.h"

#include <QByteArray>
#include <algorithm>

namespace
{
const QString kAcc = QStringLiteral("2,0");

m_PageInfor Page(dal_rpt_stock& dal, const QString& column, bool desc, int size = 50)
{
    m_PageInfor page;
    page.sortKey = dal.SortBy(column);
    page.isDesc = desc;
    page.int_PageSize = size;
    page.int_currentPageIndex = 1;
    return page;
}

// "code=figure" of every row of a record set, in its order.
QStringList Shown(const RecordSetPtr& rs, const QString& field)
{
    QStringList out;
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        out << rs->text(r, QStringLiteral("goodsCode")) + QLatin1Char('=') + rs->text(r, field);
    return out;
}
} // namespace

// Every number form the figures take orders by its key as the exact numbers
// do: signs, zero, whole numbers, 17 and more significant digits, places far
// past the point, in any spelling the functions read.
TEST_F(StockTest, OrderKeysOrderAsTheExactNumbers)
{
    RegisterReportFunctions();
    const QStringList numbers = {"-100000000000000000000.5",
                                 "-100000000000000.001",
                                 "-100000000000000.0",
                                 "-99999999999999.999",
                                 "-12.5",
                                 "-12.05",
                                 "-12",
                                 "-1.25",
                                 "-1",
                                 "-0.5",
                                 "-0.0001",
                                 "-0.00000000000000000001",
                                 "0",
                                 "0.00000000000000000001",
                                 "0.0001",
                                 "0.001",
                                 "0.01",
                                 "0.5",
                                 "0.50000000000000001",
                                 "1",
                                 "1.0000000000000002",
                                 "1.25",
                                 "9.999",
                                 "10",
                                 "12",
                                 "12.05",
                                 "12.5",
                                 "99999999999999.999",
                                 "100000000000000.0",
                                 "100000000000000.001",
                                 "12345678901234567000",
                                 "100000000000000000000.5"};
    ExecuteSql(QStringLiteral("create temp table t (v TEXT)"));
    for (const QString& n : numbers)
        ExecuteSql(QStringLiteral("insert into t values ('%1')").arg(n));
    // Spellings of the same number share one key.
    ExecuteSql(QStringLiteral("insert into t values ('-0'), ('0.000'), ('1e1'), ('12.50')"));
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("select v, hex(") + ReportColumns::NumberKey(QStringLiteral("v")) +
                   QStringLiteral(") as k from t order by ") + ReportColumns::NumberKey(QStringLiteral("v")) +
                   QStringLiteral(", v"));
    QStringList ordered;
    QMap<QString, QString> keyOf;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString v = rs->text(r, QStringLiteral("v"));
        const QString plain = Decimal::FromText(v)->toString();
        if (!ordered.isEmpty() && ordered.last() == plain) {
            EXPECT_EQ(keyOf.value(plain), rs->text(r, QStringLiteral("k"))) << v.toStdString();
            continue;
        }
        ordered << plain;
        keyOf.insert(plain, rs->text(r, QStringLiteral("k")));
    }
    QStringList expected;
    for (const QString& n : numbers)
        expected << Decimal::FromText(n)->toString();
    EXPECT_EQ(ordered, expected);
    EXPECT_TRUE(ExecuteSql(QStringLiteral("select ") + ReportColumns::NumberKey(QStringLiteral("null")))
                    ->value(0, 0)
                    .isNull());
}

// Totals that a double cannot tell apart sort apart, on the first search
// already ordered by them and after header clicks, both ways; ties fall back
// to the goods id.
TEST_F(StockTest, TotalsSortByTheirExactFigures)
{
    // Inbound pieces: 100000000000000.001, 100000000000000, 99999999999999.999,
    // 100000000000000.001 again (ties with the first), 0.001, none.
    addGoods(1, QStringLiteral("K1"), QStringLiteral("一"), 1);
    addGoods(2, QStringLiteral("K2"), QStringLiteral("二"), 1);
    addGoods(3, QStringLiteral("K3"), QStringLiteral("三"), 1);
    addGoods(4, QStringLiteral("K4"), QStringLiteral("四"), 1);
    addGoods(5, QStringLiteral("K5"), QStringLiteral("五"), 1);
    addGoods(6, QStringLiteral("K6"), QStringLiteral("六"), 1);
    addBill(QStringLiteral("rk"), 1, 2, true,
            {{1, 100000000000000.0, 1, 0},
             {1, 0.001, 1, 0},
             {2, 100000000000000.0, 1, 0},
             {3, 99999999999999.0, 1, 0},
             {3, 0.999, 1, 0},
             {4, 100000000000000.0, 1, 0},
             {4, 0.001, 1, 0},
             {5, 0.001, 1, 0}});
    // Outbound of K5 makes its balance negative by a digit a double keeps.
    addBill(QStringLiteral("ck"), 1, 2, true, {{5, 0.002, 1, 0}});
    const QStringList ascending = {"K6=0",
                                   "K5=0.001",
                                   "K3=99999999999999.999",
                                   "K2=100000000000000.0",
                                   "K1=100000000000000.001",
                                   "K4=100000000000000.001"};
    const QStringList descending = {"K4=100000000000000.001",
                                    "K1=100000000000000.001",
                                    "K2=100000000000000.0",
                                    "K3=99999999999999.999",
                                    "K5=0.001",
                                    "K6=0"};
    dal_rpt_stock dal;
    m_PageInfor page = Page(dal, QStringLiteral("totalImportQty"), false);
    m_recordSet r = dal.GetListForCondition({}, kAcc, page);
    ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
    EXPECT_EQ(Shown(r.recordSet, QStringLiteral("totalImportQty")), ascending);
    page.isDesc = true;
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalImportQty")), descending);

    // The balance, after a search in code order: -0.001 before 0.
    page = Page(dal, QStringLiteral("goodsCode"), false);
    ASSERT_TRUE(dal.GetListForCondition({}, kAcc, page).str_MsgBox.isEmpty());
    page.sortKey = dal.SortBy(QStringLiteral("totalBlanceQty"));
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalBlanceQty")),
              QStringList({"K5=-0.001", "K6=0", "K3=99999999999999.999", "K2=100000000000000",
                           "K1=100000000000000.001", "K4=100000000000000.001"}));
    // The export of the kept rows in the same order.
    EXPECT_EQ(Shown(dal.GetKeptRows(true), QStringLiteral("totalBlanceQty")).first(), "K5=-0.001");
}

// A search takes the balances of its moment: bills audited since, a
// changed default unit, a goods item added since leave its rows and figures
// as they were; the goods items' own columns read as stored now; one deleted
// since is left out, the count staying that of the search.
TEST_F(StockTest, TheSearchKeepsItsBalances)
{
    addGoods(1, QStringLiteral("A001"), QStringLiteral("可乐"));
    addGoods(2, QStringLiteral("A002"), QStringLiteral("雪碧"));
    addGoods(3, QStringLiteral("A003"), QStringLiteral("芬达"));
    addBill(QStringLiteral("rk"), 1, 2, true, {{1, 10, 12, 2.5}, {2, 2, 12, 2.5}});
    addBill(QStringLiteral("ck"), 1, 2, true, {{1, 30, 1, 0.2}});

    dal_rpt_stock dal;
    m_PageInfor page = Page(dal, QStringLiteral("goodsCode"), false);
    const m_recordSet r = dal.GetListForCondition({}, kAcc, page);
    ASSERT_EQ(r.recordCount, 3);
    const QStringList balances = {"A001=90", "A002=24", "A003=0"};
    EXPECT_EQ(Shown(r.recordSet, QStringLiteral("totalBlanceQty")), balances);

    addBill(QStringLiteral("rk"), 2, 2, true, {{1, 1, 12, 2.5}, {2, 5, 1, 0}});
    addBill(QStringLiteral("ck"), 2, 2, false, {{2, 1, 1, 0}});
    exec(QStringLiteral("update tb_rk_head set ispass = 0 where id = 1"));
    exec(QStringLiteral("update tb_goods_detail set packQty = 24 where id = 10"));
    exec(QStringLiteral("update tb_goods_head set goodsName = '可口可乐' where id = 1"));
    addGoods(4, QStringLiteral("A000"), QStringLiteral("新品"));

    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalBlanceQty")), balances);
    EXPECT_EQ(dal.GetPage(page)->text(0, QStringLiteral("goodsName")), "可口可乐");
    EXPECT_EQ(dal.GetPage(page)->text(0, QStringLiteral("totalBlanceDefaultQty")), "7.5");
    page.isDesc = true;
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalImportQty")),
              QStringList({"A003=0", "A002=24.0", "A001=120.0"}));
    page.sortKey = dal.SortBy(QStringLiteral("totalBlanceQty"));
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalBlanceQty")), balances);
    EXPECT_EQ(Shown(dal.GetKeptRows(true), QStringLiteral("totalBlanceQty")), balances);
    EXPECT_EQ(Shown(dal.GetDataTable(dal.OrderText(page), false), QStringLiteral("totalBlanceQty")),
              balances);

    // A goods item deleted since (it has no lines): left out, the count stays.
    exec(QStringLiteral("delete from tb_goods_detail where headId = 3"));
    exec(QStringLiteral("delete from tb_goods_head where id = 3"));
    page.sortKey = dal.SortBy(QStringLiteral("goodsCode"));
    page.isDesc = false;
    EXPECT_EQ(dal.Reorder(page), 3);
    page.recordCount = 3;
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalBlanceQty")),
              QStringList({"A001=90", "A002=24"}));

    // A new search takes the balances of now.
    const m_recordSet again = dal.GetListForCondition({}, kAcc, page);
    EXPECT_EQ(again.recordCount, 3);
    EXPECT_EQ(Shown(again.recordSet, QStringLiteral("totalBlanceQty")),
              QStringList({"A000=0", "A001=-18", "A002=5"}));
}

// A goods item with two default units (written by another tool) has a row
// for each; rows of equal figures order by the goods id and then the unit
// id, whatever order the units were made in.
TEST_F(StockTest, EveryDefaultUnitIsARow)
{
    addGoods(1, QStringLiteral("B1"), QStringLiteral("甲"), 6);
    addGoods(2, QStringLiteral("B1"), QStringLiteral("乙"), 12);
    addGoods(3, QStringLiteral("b1"), QStringLiteral("丙"), 12);
    // Goods 2's default unit made last; goods 3 gets a second default unit.
    exec(QStringLiteral("update tb_goods_detail set id = 99 where id = 20"));
    exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight) "
                        "values(5,3,1,'托',48,30)"));
    addBill(QStringLiteral("rk"), 1, 2, true, {{3, 96, 1, 0}});

    dal_rpt_stock dal;
    m_PageInfor page = Page(dal, QStringLiteral("goodsCode"), true);
    const m_recordSet r = dal.GetListForCondition({}, kAcc, page);
    ASSERT_EQ(r.recordCount, 4);
    QStringList rows;
    for (int i = 0; i < r.recordSet->RecordCount(); ++i)
        rows << r.recordSet->text(i, "id") + r.recordSet->text(i, "unit") +
                    r.recordSet->text(i, "totalImportDefaultQty");
    // Codes equal without case: goods 3 first (descending) with both its
    // rows, then goods 2, then goods 1.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE((rows.mid(0, 2) == QStringList({"3箱8.0", "3托2.0"})) ||
                (rows.mid(0, 2) == QStringList({"3托2.0", "3箱8.0"})))
        << rows.join(' ').toStdString();
    EXPECT_EQ(rows.mid(2), QStringList({"2箱0", "1箱0"}));
    // A header click orders ties by the goods id, then the unit id.
    page.isDesc = false;
    page.sortKey = dal.SortBy(QStringLiteral("totalBlanceQty"));
    rows.clear();
    const RecordSetPtr byBalance = dal.GetPage(page);
    for (int i = 0; i < byBalance->RecordCount(); ++i)
        rows << byBalance->text(i, "id") + byBalance->text(i, "unit");
    EXPECT_EQ(rows, QStringList({"1箱", "2箱", "3托", "3箱"}));
}

// The result of a search read page by page in every order is the result the
// export reads in one piece, with the same figures; a search that fails
// (an account list of other than numbers) leaves the previous result, its
// rows and its balances, in place; two stock reports open at once each keep
// their own search's balances.
TEST_F(StockTest, PagesFailedSearchesAndTwoReportsKeepTheirResults)
{
    for (int i = 1; i <= 7; ++i)
        addGoods(i, QStringLiteral("C%1").arg(8 - i), QStringLiteral("货%1").arg(i), i % 3 ? 12 : 6);
    addBill(QStringLiteral("rk"), 1, 2, true, {{1, 10, 12, 2.5}, {3, 2, 6, 1}, {5, 1, 1, 0.125}});
    addBill(QStringLiteral("ck"), 1, 2, true, {{1, 3, 12, 2.5}, {6, 4, 1, 0.5}});
    addBill(QStringLiteral("rk"), 2, 5, true, {{2, 7, 12, 2.5}});

    const auto all = [](dal_rpt_stock& dal, m_PageInfor page) {
        QStringList pieces, units;
        page.int_PageSize = 3;
        const int pages = (page.recordCount + 2) / 3;
        for (int p = 1; p <= pages; ++p) {
            page.int_currentPageIndex = p;
            const RecordSetPtr rs = dal.GetPage(page);
            pieces += Shown(rs, QStringLiteral("totalBlanceQty"));
            units += Shown(rs, QStringLiteral("totalBlanceDefaultQty"));
        }
        return pieces + units;
    };
    const auto kept = [](dal_rpt_stock& dal) {
        const RecordSetPtr rs = dal.GetKeptRows(false);
        return Shown(rs, QStringLiteral("totalBlanceQty")) +
               Shown(rs, QStringLiteral("totalBlanceDefaultQty"));
    };
    dal_rpt_stock dal;
    m_PageInfor page = Page(dal, QStringLiteral("goodsCode"), false, 3);
    ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 7);
    QStringList searched = all(dal, page);
    EXPECT_EQ(searched.mid(0, 7), QStringList({"C1=0", "C2=-4", "C3=1", "C4=0", "C5=12", "C6=0", "C7=84"}));

    // Another report of other tags, searched while the first is open.
    {
        dal_rpt_stock other;
        m_PageInfor otherPage = Page(other, QStringLiteral("goodsCode"), true, 3);
        ASSERT_EQ(other.GetListForCondition({}, QStringLiteral("5"), otherPage).recordCount, 7);
        EXPECT_EQ(Shown(other.GetPage(otherPage), QStringLiteral("totalBlanceQty")),
                  QStringList({"C7=0", "C6=84", "C5=0"}));
        EXPECT_EQ(all(dal, page), searched);
    }
    EXPECT_EQ(all(dal, page), searched);

    m_PageInfor failing = page;
    const m_recordSet failed = dal.GetListForCondition({}, QStringLiteral("2) or (1=1"), failing);
    EXPECT_EQ(failed.recordCount, 0);
    EXPECT_FALSE(failed.str_MsgBox.isEmpty());
    EXPECT_EQ(all(dal, page), searched);
    EXPECT_EQ(kept(dal), searched);

    // A second search of other balances, then a search that fails once the
    // balances are taken (the units cannot be read): the second search's
    // rows and balances stay.
    addBill(QStringLiteral("ck"), 2, 2, true, {{1, 1, 12, 2.5}});
    ASSERT_EQ(dal.GetListForCondition({}, kAcc, page).recordCount, 7);
    const QStringList second = all(dal, page);
    EXPECT_EQ(second.mid(6, 1), QStringList({"C7=72"}));
    exec(QStringLiteral("ALTER TABLE tb_goods_detail RENAME TO tb_goods_detail_away"));
    m_PageInfor unread = page;
    EXPECT_FALSE(dal.GetListForCondition({}, kAcc, unread).str_MsgBox.isEmpty());
    exec(QStringLiteral("ALTER TABLE tb_goods_detail_away RENAME TO tb_goods_detail"));
    EXPECT_FALSE(dal.GetListForCondition({}, QStringLiteral("2) or (1=1"), failing).str_MsgBox.isEmpty());
    EXPECT_EQ(all(dal, page), second);
    searched = second;

    // A header click and back: the same rows and figures.
    page.sortKey = dal.SortBy(QStringLiteral("totalBlanceQty"));
    page.isDesc = true;
    EXPECT_EQ(Shown(dal.GetPage(page), QStringLiteral("totalBlanceQty")),
              QStringList({"C7=72", "C5=12", "C3=1"}));
    page.sortKey = dal.SortBy(QStringLiteral("goodsCode"));
    page.isDesc = false;
    EXPECT_EQ(all(dal, page), searched);
}
