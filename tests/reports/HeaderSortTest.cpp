// A header click on 金额 or 货品名称 sorts the kept lines of a search anew.
#include "ReportFixture.h"

#include "Numbers.h"
#include "ReportSetup.h"
#include "dal_rpt_Reports.h"

#include <algorithm>
#include <functional>

namespace
{

class HeaderSortTest : public ReportTest
{
  protected:
    // The line ids the line detail keeps for its search, in their kept order
    // (a sort in memory is written first, as a read of every row writes it).
    QList<int> kept(dal_rpt_Report& data) const
    {
        data.ReadKeptRows(false);
        QList<int> ids;
        const RecordSetPtr keys =
            ExecuteSql(QStringLiteral("SELECT id FROM temp.temp_rpt_%1Detail_keys ORDER BY pos").arg(code()));
        for (int i = 0; i < keys->RecordCount(); ++i)
            ids << keys->value(i, 0).toInt();
        return ids;
    }
    // The line ids the pages 1..pages show, page 1 the current one after.
    static QList<int> pagesShown(dal_rpt_Report& data, m_PageInfor& page, int pages)
    {
        QList<int> ids;
        for (int p = 1; p <= pages; ++p) {
            page.int_currentPageIndex = p;
            const RecordSetPtr rows = data.GetPage(page);
            for (int i = 0; i < rows->RecordCount(); ++i)
                ids << rows->value(i, QStringLiteral("id")).toInt();
        }
        page.int_currentPageIndex = 1;
        return ids;
    }
};

// A line of one bill: its goods name, quantity and price as stored (an SQL
// literal: a REAL, or a text in the number column).
struct Line {
    int id;
    const char* name;
    const char* qty;
    const char* price;
};

} // namespace

// The amount orders as the number of the amount the line shows (its exact
// product rounded to 3 places, values of any length or form, text in a number
// column read by its leading number), the name by its text; ties by the line
// id in the same direction. The lines deleted since the search follow the
// others in their kept order, and the count stays the search's.
TEST_P(HeaderSortTest, AmountAndNameOrderTheKeptLinesTiesById)
{
    const Line lines[] = {
        {1, "可乐", "2", "1.5"},
        {2, "b", "3", "1"},
        {3, "可乐", "0.1", "0.30000000000000004"},
        {4, "B", "1e-7", "1e7"},
        {5, "a", "-2", "1.25"},
        {6, "可乐", "1", "'2.5kg'"},
        {7, "雪碧", "1234567890123.5", "1"},
        {8, "b", "12345678901234567", "1"},
        {9, "a", "0.0005", "1"},
        {10, "B", "0.0004", "1"},
        {11, "雪碧", "-0.0", "5"},
        {12, "可乐", "10", "0.25"},
        {13, "a", "-0.0005", "1"},
        {14, "b", "1.0045", "-3"},
    };
    {
        TransactionGuard tx;
        addBill(1, 12, 1, QStringLiteral("2024-05-10"));
        for (const Line& l : lines) {
            addLine(l.id, 1, 1, 1, 1);
            exec(QStringLiteral("UPDATE %1 SET goodsName = '%2', qty = %3, %4 = %5 WHERE id = %6")
                     .arg(t().lineTable, QString::fromUtf8(l.name), QLatin1String(l.qty), t().priceCol,
                          QLatin1String(l.price))
                     .arg(l.id));
        }
        tx.commit();
    }
    // What each line's amount shows, read with the digit core.
    QMap<int, double> amount;
    QMap<int, QByteArray> name;
    for (const Line& l : lines) {
        const RecordSetPtr v = ExecuteSql(QStringLiteral("SELECT qty, %1 FROM %2 WHERE id = %3")
                                              .arg(t().priceCol, t().lineTable)
                                              .arg(l.id));
        const Decimal shown = LineAmount(ReadDecimal(v->value(0, 0)), ReadDecimal(v->value(0, 1)));
        amount[l.id] = FormatNumber(shown, QStringLiteral("#0.0##")).toDouble();
        name[l.id] = QByteArray(l.name);
    }

    dal_rpt_Report data(BillDetailSetup, dir());
    ReportFill fill;
    fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(QStringLiteral("12,0"))));
    m_PageInfor page;
    page.int_PageSize = 5;
    page.sortKey = data.SortBy(QStringLiteral("createTime"));
    page.isDesc = true;
    const m_recordSet r = data.GetListForCondition(fill, {}, page);
    ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
    ASSERT_EQ(r.recordCount, 14);
    // As searched: one bill date, so by id descending. Two lines go.
    {
        OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
        other.exec(QStringLiteral("DELETE FROM %1 WHERE id IN (2, 9)").arg(t().lineTable));
    }
    const QList<int> gone = {9, 2};

    const struct {
        const char* field;
        std::function<bool(int, int)> less; // ascending, ties by id
    } sorts[] = {
        {"totalAmount", [&](int a, int b) { return amount[a] != amount[b] ? amount[a] < amount[b] : a < b; }},
        {"goodsName", [&](int a, int b) { return name[a] != name[b] ? name[a] < name[b] : a < b; }},
    };
    for (const auto& s : sorts) {
        for (const bool desc : {false, true}) {
            SCOPED_TRACE(std::string(s.field) + (desc ? " desc" : " asc"));
            page.sortKey = data.SortBy(QString::fromLatin1(s.field));
            page.isDesc = desc;
            EXPECT_EQ(data.Reorder(page), 14);
            QList<int> expected;
            for (const Line& l : lines)
                if (!gone.contains(l.id))
                    expected << l.id;
            std::sort(expected.begin(), expected.end(), s.less);
            if (desc)
                std::reverse(expected.begin(), expected.end());
            // The pages read the stored lines in that order, before and
            // after the sorted keys are written.
            EXPECT_EQ(pagesShown(data, page, 3), expected);
            EXPECT_EQ(kept(data), expected + gone);
            EXPECT_EQ(pagesShown(data, page, 3), expected);
        }
    }
}

// Amounts a REAL reads alike keep their order: bills of 1000000000000000.01
// and 1000000000000000.0 in the bill list and their lines in the line
// detail, each read exactly, the ids against the amounts' order (ties by id
// would give 1, 2 first).
TEST_P(HeaderSortTest, AmountsOrderExactlyPastWhatARealHolds)
{
    // 4546729 × 219938333.69 = (10^17 + 1) / 100.
    const char* const lines[][2] = {{"4546729", "219938333.69"}, {"100000000", "10000000"}, {"2", "2.5"}};
    {
        TransactionGuard tx;
        for (int id = 1; id <= 3; ++id) {
            addBill(id, 12, 1, QStringLiteral("2024-05-1%1").arg(id));
            addLine(id, id, 1, 1, 1);
            exec(QStringLiteral("UPDATE %1 SET qty = %2, %3 = %4 WHERE id = %5")
                     .arg(t().lineTable, QLatin1String(lines[id - 1][0]), t().priceCol,
                          QLatin1String(lines[id - 1][1]))
                     .arg(id));
        }
        tx.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(line_amount(qty, %1) AS REAL) FROM %2 WHERE id = 1")
                         .arg(t().priceCol, t().lineTable)),
              scalar(QStringLiteral("SELECT CAST(line_amount(qty, %1) AS REAL) FROM %2 WHERE id = 2")
                         .arg(t().priceCol, t().lineTable)));
    ReportFill fill;
    fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(QStringLiteral("12,0"))));
    for (const auto setup : {BillListSetup, BillDetailSetup}) {
        dal_rpt_Report data(setup, dir());
        m_PageInfor page;
        page.int_PageSize = 20;
        page.sortKey = data.DefaultSort();
        page.isDesc = true;
        ASSERT_EQ(data.GetListForCondition(fill, {}, page).recordCount, 3);
        const auto ids = [&] {
            QList<int> shown;
            const RecordSetPtr rows = data.GetPage(page);
            for (int i = 0; i < rows->RecordCount(); ++i)
                shown << rows->value(i, QStringLiteral("id")).toInt();
            return shown;
        };
        page.sortKey = data.SortBy(QStringLiteral("totalAmount"));
        page.isDesc = false;
        EXPECT_EQ(ids(), (QList<int>{3, 2, 1}));
        const RecordSetPtr first = data.GetPage(page);
        EXPECT_EQ(first->value(2, QStringLiteral("totalAmount")).toString(),
                  QStringLiteral("1000000000000000.01"));
        page.isDesc = true;
        EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    }
}

// A re-order sorts the rows of the last search only, read in that search's
// order whatever order the clicks before it left; a new search's rows
// replace the last one's for the clicks after it.
TEST_P(HeaderSortTest, ClicksInARowSortTheLastSearchsRows)
{
    {
        TransactionGuard tx;
        for (int id = 1; id <= 6; ++id) {
            addBill(id, id <= 3 ? 12 : 15, 0, QStringLiteral("2024-05-1%1").arg(id));
            addLine(id, id, 1, 1, 10 - id);
        }
        tx.commit();
    }
    dal_rpt_Report data(BillDetailSetup, dir());
    const auto search = [&](const char* accounts, m_PageInfor& page) {
        ReportFill fill;
        fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(QLatin1String(accounts))));
        page.int_PageSize = 2;
        page.int_currentPageIndex = 1;
        page.sortKey = data.DefaultSort();
        page.isDesc = true;
        return data.GetListForCondition(fill, {}, page).recordCount;
    };
    m_PageInfor page;
    ASSERT_EQ(search("12", page), 3);
    EXPECT_EQ(kept(data), (QList<int>{3, 2, 1}));
    for (const bool desc : {false, true, false}) {
        page.sortKey = data.SortBy(QStringLiteral("totalAmount"));
        page.isDesc = desc;
        EXPECT_EQ(data.Reorder(page), 3);
        EXPECT_EQ(kept(data), desc ? (QList<int>{1, 2, 3}) : (QList<int>{3, 2, 1}));
        page.sortKey = data.SortBy(QStringLiteral("id"));
        EXPECT_EQ(data.Reorder(page), 3);
        EXPECT_EQ(kept(data), desc ? (QList<int>{3, 2, 1}) : (QList<int>{1, 2, 3}));
    }
    ASSERT_EQ(search("15", page), 3);
    EXPECT_EQ(kept(data), (QList<int>{6, 5, 4}));
    page.sortKey = data.SortBy(QStringLiteral("totalAmount"));
    page.isDesc = false;
    EXPECT_EQ(data.Reorder(page), 3);
    EXPECT_EQ(kept(data), (QList<int>{6, 5, 4}));
    page.isDesc = true;
    EXPECT_EQ(data.Reorder(page), 3);
    EXPECT_EQ(kept(data), (QList<int>{4, 5, 6}));
    page.int_currentPageIndex = 2;
    const RecordSetPtr second = data.GetPage(page);
    ASSERT_EQ(second->RecordCount(), 1);
    EXPECT_EQ(second->value(0, QStringLiteral("id")).toInt(), 6);
}

// Every column a click sorts in memory keeps the order SQLite itself gives
// the kept lines by the column's sort keys, ties by the line id: blank and
// equal names, names one a prefix of the other, case, equal amounts and
// figures, numbers kept as text; clicks in a row, one of them by a column
// SQLite sorts, without the keys written between them.
TEST_P(HeaderSortTest, ColumnsSortedInMemoryKeepSQLitesOwnOrder)
{
    const char* const names[] = {"", "a", "可乐", " ", "a ", "A", "b", "可乐a", "可乐", "", "Ａ", "a\t"};
    const char* const figures[][2] = {{"2", "1.5"},
                                      {"3", "1"},
                                      {"1", "3"},
                                      {"0", "5"},
                                      {"-1", "2"},
                                      {"0.5", "6"},
                                      {"'2.5kg'", "1"},
                                      {"1e-7", "1e7"},
                                      {"-98765432109876543", "'1'"},
                                      {"-0.0", "1"},
                                      {"12345678901234567", "0.5"},
                                      {"0.0005", "1"}};
    constexpr int kLines = 24;
    {
        TransactionGuard tx;
        addBill(1, 12, 1, QStringLiteral("2024-05-10"));
        addBill(2, 12, 0, QStringLiteral("2024-05-11"));
        for (int id = 1; id <= kLines; ++id) {
            addLine(id, 1 + id % 2, 1, 1, 1, 1 + id % 3, id % 4 == 0 ? 0 : 0.5 * (id % 5));
            exec(QStringLiteral("UPDATE %1 SET goodsName = '%2', qty = %3, %4 = %5 WHERE id = %6")
                     .arg(t().lineTable, QString::fromUtf8(names[id % 12]),
                          QLatin1String(figures[id % 12][0]), t().priceCol,
                          QLatin1String(figures[(id * 5) % 12][1]))
                     .arg(id));
        }
        tx.commit();
    }
    dal_rpt_Report data(BillDetailSetup, dir());
    ReportFill fill;
    fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(QStringLiteral("12,0"))));
    m_PageInfor page;
    page.int_PageSize = 10;
    page.sortKey = data.DefaultSort();
    page.isDesc = true;
    ASSERT_EQ(data.GetListForCondition(fill, {}, page).recordCount, kLines);
    const ReportSetup& setup = data.setup();
    // SQLite's order of the search's lines by a column's sort keys.
    const QString searchKeys = QStringLiteral("temp.temp_rpt_%1Detail_keys").arg(code());
    const auto sqliteOrder = [&](const QString& column, bool desc) {
        QString keys = setup.sortColumns.value(column);
        for (const auto& [expression, key] : setup.sortKeys)
            if (keys.compare(expression, Qt::CaseInsensitive) == 0)
                keys = key;
        const QString dir = desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        const RecordSetPtr rows = ExecuteSql(QStringLiteral("SELECT rpt_key FROM (") +
                                             setup.keptRows(searchKeys, QStringLiteral("CROSS JOIN")) +
                                             QStringLiteral(") AS r ORDER BY ") +
                                             keys.split(QLatin1Char(';')).join(dir + QStringLiteral(", ")) +
                                             dir + QStringLiteral(", rpt_key") + dir);
        QList<int> ids;
        for (int i = 0; i < rows->RecordCount(); ++i)
            ids << rows->value(i, 0).toInt();
        return ids;
    };
    QMap<QString, QList<int>> expected;
    for (const QString& column : setup.memorySorts.keys())
        if (setup.sortColumns.contains(column))
            for (const bool desc : {false, true})
                expected[column + (desc ? QStringLiteral(" desc") : QString())] = sqliteOrder(column, desc);
    ASSERT_GE(expected.size(), 16);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        page.sortKey = data.SortBy(it.key().section(QLatin1Char(' '), 0, 0));
        page.isDesc = it.key().endsWith(QLatin1String(" desc"));
        ASSERT_EQ(data.Reorder(page), kLines);
        EXPECT_EQ(pagesShown(data, page, 3), it.value());
        if (it.key() == QLatin1String("goodsName")) {
            page.sortKey = data.SortBy(QStringLiteral("id"));
            page.isDesc = false;
            ASSERT_EQ(data.Reorder(page), kLines);
            QList<int> byId;
            for (int id = 1; id <= kLines; ++id)
                byId << id;
            EXPECT_EQ(pagesShown(data, page, 3), byId);
        }
    }
    EXPECT_EQ(kept(data), expected.last());
}

INSTANTIATE_TEST_SUITE_P(Directions, HeaderSortTest, ::testing::Values(BillDirection::In, BillDirection::Out),
                         DirectionName);
