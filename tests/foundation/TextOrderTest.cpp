#include "TextOrder.h"
#include "Decimal.h"
#include "FlexGrid.h"
#include "FlexGridRows.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>

namespace
{

// The order a header click has always given, compared cell by cell: blanks
// first, numbers by value (one value's texts by their characters), other
// texts by Qt's Chinese collator, case aside; equal cells keep their places.
std::vector<int> OrderAsCompared(const QStringList& cells, bool descending)
{
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto kind = [](const StoredReading& r) {
        return r.kind == StoredReading::Blank ? 0 : (r.kind == StoredReading::Number ? 1 : 2);
    };
    const auto less = [&](int a, int b) {
        const StoredReading x = ReadStoredText(QStringView(cells[a]));
        const StoredReading y = ReadStoredText(QStringView(cells[b]));
        if (kind(x) != kind(y))
            return kind(x) < kind(y);
        if (kind(x) == 0)
            return false;
        if (kind(x) == 1) {
            const int c = x.value.compare(y.value);
            return c != 0 ? c < 0 : cells[a] < cells[b];
        }
        return collator.compare(cells[a], cells[b]) < 0;
    };
    std::vector<int> order(size_t(cells.size()));
    std::iota(order.begin(), order.end(), 0);
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    return order;
}

std::vector<int> Ordered(const QStringList& cells, bool descending)
{
    std::vector<std::string> utf8;
    for (const QString& c : cells)
        utf8.push_back(c.toStdString());
    return TextOrder(
        int(utf8.size()), [&](int i) { return std::string_view(utf8[size_t(i)]); }, descending);
}

// Cells of every kind a list column holds, ties of each: blanks (empty and
// spaces), stock limits of one value written apart ("10", "10.0", "10kg",
// full-width "１０"), numbers past a double's digits, texts that hold no
// number, names equal but for case, Chinese names of one sound and equal.
const QStringList kCells = {
    QString(),
    QStringLiteral("  "),
    QStringLiteral("10"),
    QStringLiteral("10.0"),
    QStringLiteral("10kg"),
    QStringLiteral("１０"),
    QStringLiteral("10"),
    QStringLiteral("9"),
    QStringLiteral("-3"),
    QStringLiteral("-0"),
    QStringLiteral("0"),
    QStringLiteral("2.5"),
    QStringLiteral("\t5"),
    QStringLiteral(" -3"),
    QStringLiteral("\u3000１２．５"),
    QStringLiteral("１２．５"),
    QStringLiteral("12.5"),
    QStringLiteral("+"),
    QStringLiteral("！"),
    QStringLiteral("\u3000"),
    QStringLiteral("1000"),
    QStringLiteral("12345678901234567.1"),
    QStringLiteral("12345678901234567.2"),
    QStringLiteral("1e-400"),
    QStringLiteral("2024-01-05"),
    QStringLiteral("2024-03-01"),
    QStringLiteral("nan"),
    QStringLiteral("inf"),
    QStringLiteral("abc"),
    QStringLiteral("ABC"),
    QStringLiteral("Apple"),
    QStringLiteral("apple"),
    QStringLiteral("苹果"),
    QStringLiteral("平果"),
    QStringLiteral("苹果汁"),
    QStringLiteral("橙汁"),
    QStringLiteral("橙汁"),
    QStringLiteral("啊"),
    QStringLiteral("𠀀字"),
    QStringLiteral("ｚ"),
    QStringLiteral("Zeta 1"),
    QStringLiteral("螺丝 M3"),
    QStringLiteral("螺丝"),
};

} // namespace

// Every cell kind and every tie, in both directions, alone and shuffled into a
// long column of repeats (most cells of a goods list's limits are blanks or
// one of a few values): the order a comparison of the cells gives.
TEST(TextOrderTest, OrdersAsTheCellsCompareWithTiesInTheirPlaces)
{
    std::mt19937 random(85);
    // A column of limits holds blanks and figures only (sorted by counting).
    QStringList figures;
    for (const QString& c : kCells) {
        if (ReadStoredText(QStringView(c)).kind != StoredReading::Unreadable)
            figures << c;
    }
    QStringList many;
    QStringList limits;
    for (int i = 0; i < 3000; ++i) {
        many << kCells[int(random() % unsigned(kCells.size()))];
        limits << figures[int(random() % unsigned(figures.size()))];
    }
    for (const QStringList* cells :
         std::initializer_list<const QStringList*>{&kCells, &figures, &many, &limits}) {
        for (const bool descending : {false, true}) {
            EXPECT_EQ(Ordered(*cells, descending), OrderAsCompared(*cells, descending))
                << cells->size() << (descending ? " descending" : " ascending");
        }
    }
    EXPECT_TRUE(Ordered({}, false).empty());
}

// The grid sorts rows it loaded and rows with cells of their own alike: a row
// written to keeps its place among its ties.
TEST(TextOrderTest, GridSortsLoadedAndOwnRowsAlike)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("^序号|<ID|>上限"));
    grid.setFixedCols(1);
    auto rows = std::make_shared<FlexGridRows>(2);
    const QStringList limits = {QString(), "10", "1000", QString(), "10", "1000", "10", QString()};
    for (int i = 0; i < limits.size(); ++i) {
        rows->add(std::to_string(i + 1));
        rows->add(limits[i].toStdString());
    }
    grid.LoadRows(rows);
    grid.setTextMatrix(5, 2, QStringLiteral("10")); // row 5 now has cells of its own
    const auto ids = [&] {
        QStringList out;
        for (int r = 1; r < grid.Rows(); ++r)
            out << grid.TextMatrix(r, 1);
        return out.join(QLatin1Char(' '));
    };
    grid.Sort(2, Qt::AscendingOrder);
    EXPECT_EQ(ids(), QStringLiteral("1 4 8 2 5 7 3 6"));
    grid.Sort(2, Qt::DescendingOrder);
    EXPECT_EQ(ids(), QStringLiteral("3 6 2 5 7 1 4 8"));
}
