// A grid loaded with rows it does not copy: the cells read as the rows hold
// them, every member of the grid works on them as on its own rows, and a
// write gives cells of its own to the row written only.

#include "FlexGrid.h"
#include "FlexGridModel.h"
#include "FlexGridRows.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace
{

std::shared_ptr<FlexGridRows> rowsOf(const QList<QStringList>& cells)
{
    auto rows = std::make_shared<FlexGridRows>(int(cells.value(0).size()));
    for (const QStringList& row : cells)
        for (const QString& cell : row)
            rows->add(cell.toStdString());
    return rows;
}

QPixmap swatch(Qt::GlobalColor color)
{
    QPixmap pm(8, 8);
    pm.fill(color);
    return pm;
}

class GridLoadedRowsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid.setFormatString(QStringLiteral("^序号|<ID|<名称|>数量|^状态"));
        grid.setFixedCols(1);
        grid.setColRowNumbers(0, true);
        grid.setColPictures(4, {{QStringLiteral("禁用"), swatch(Qt::red)}});
        grid.LoadRows(rowsOf({{"7", "螺丝", "12.5", "启用"},
                              {"3", "垫片", "9", "禁用"},
                              {"12", "锤子", "100", "启用"},
                              {"5", "毛巾", "", "替代"}}));
    }
    const FlexGridModel& model() const { return *static_cast<const FlexGridModel*>(grid.model()); }
    QStringList column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < grid.Rows(); ++r)
            texts << grid.TextMatrix(r, col);
        return texts;
    }
    int ownRows() const
    {
        int own = 0;
        for (int r = 1; r < grid.Rows(); ++r)
            own += model().isLoaded(r) ? 0 : 1;
        return own;
    }

    FlexGrid grid;
};

TEST_F(GridLoadedRowsTest, CellsReadAsTheRowsHoldThemWithoutCopies)
{
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("名称")) << "the captions stay";
    EXPECT_EQ(column(1), (QStringList{"7", "3", "12", "5"}));
    EXPECT_EQ(column(2), (QStringList{"螺丝", "垫片", "锤子", "毛巾"}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(grid.TextMatrix(1, 99), QString());
    EXPECT_FALSE(grid.CellPicture(2, 4).isNull()) << "a status shows its column's picture";
    EXPECT_TRUE(grid.CellPicture(1, 4).isNull());
    EXPECT_EQ(grid.FindRow(QStringLiteral("12"), 1, 1), 3) << "a whole match, not a prefix";
    EXPECT_EQ(grid.FindRow(QStringLiteral("1"), 1, 1), -1);
    EXPECT_EQ(grid.FindRow(QStringLiteral("锤"), 1, 2, true, false), 3);
    EXPECT_EQ(ownRows(), 0);
    // Drawn, the grid still holds nothing of its own.
    grid.resize(500, 300);
    QPixmap canvas(grid.size());
    grid.render(&canvas);
    EXPECT_EQ(ownRows(), 0);
}

TEST_F(GridLoadedRowsTest, SortMovesRowsAndTheirNumbersStayInPlace)
{
    grid.setRowData(2, 42);
    struct Case {
        int col;
        Qt::SortOrder order;
        QStringList ids;
    };
    const Case cases[] = {
        {3, Qt::AscendingOrder, {"5", "3", "7", "12"}}, // empty first, then numbers by value
        {1, Qt::DescendingOrder, {"12", "7", "5", "3"}},
        {2, Qt::AscendingOrder, {"12", "3", "7", "5"}}, // in pinyin order
    };
    for (const Case& c : cases) {
        grid.Sort(c.col, c.order);
        EXPECT_EQ(column(1), c.ids) << c.col;
        EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"})) << c.col;
        EXPECT_EQ(grid.RowData(grid.FindRow(QStringLiteral("3"), 1, 1)).toInt(), 42) << c.col;
    }
    EXPECT_EQ(ownRows(), 0);
}

TEST_F(GridLoadedRowsTest, AWriteGivesOnlyItsRowCellsOfItsOwn)
{
    grid.setTextMatrix(2, 2, QStringLiteral("弹簧垫片"));
    grid.setCellBackColor(3, 3, 3, 3, 255);
    EXPECT_EQ(ownRows(), 2);
    EXPECT_EQ(column(2), (QStringList{"螺丝", "弹簧垫片", "锤子", "毛巾"}));
    EXPECT_EQ(column(1), (QStringList{"7", "3", "12", "5"})) << "the row written keeps its other cells";
    EXPECT_EQ(grid.CellBackColor(3, 3), 255);
    EXPECT_FALSE(grid.CellPicture(2, 4).isNull());
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
    grid.Sort(1, Qt::AscendingOrder);
    EXPECT_EQ(column(2), (QStringList{"弹簧垫片", "毛巾", "螺丝", "锤子"}));
    grid.RemoveItem(1);
    grid.AddItem(QStringLiteral("\t99\t新货"));
    EXPECT_EQ(column(1), (QStringList{"5", "7", "12", "99"}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
    grid.Clear(FlexGrid::flexClearScrollable, FlexGrid::flexClearText);
    EXPECT_EQ(column(2), (QStringList{"", "", "", ""})) << "cleared rows show no loaded text";
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
    grid.setRows(1);
    EXPECT_EQ(model().loadedRows(), nullptr) << "the rows go with the grid's last data row";
}

// A column of loaded rows is as wide as the same texts make it in rows of
// the grid's own: a figure with a currency sign widens it, a word or a name
// never does, whatever its first character.
TEST(GridLoadedRowsWidth, LoadedFiguresWidenAColumnAsOwnRowsDo)
{
    const QStringList cases[] = {
        {QStringLiteral("¥125000000.50"), QStringLiteral("1")},
        {QStringLiteral("12￥"), QStringLiteral("999999999999.25")},
        {QStringLiteral("螺丝"), QStringLiteral("12")},
        {QStringLiteral("123456789012345螺丝"), QStringLiteral("1")},
        {QStringLiteral("¢123456789012345"), QStringLiteral("1.5")},
        {QStringLiteral("一个很长很长很长很长的名称"), QStringLiteral("é")},
    };
    for (const QStringList& texts : cases) {
        SCOPED_TRACE(texts.join(QLatin1Char('|')).toStdString());
        FlexGrid loaded;
        FlexGrid own;
        for (FlexGrid* grid : {&loaded, &own}) {
            grid->setFormatString(QStringLiteral("^序号|>数量"));
            grid->setFixedCols(1);
            grid->setColWidth(1, 200);
        }
        QList<QStringList> rows;
        for (const QString& text : texts) {
            rows.append({text});
            own.AddItem(QStringLiteral("\t") + text);
        }
        loaded.LoadRows(rowsOf(rows));
        EXPECT_EQ(loaded.columnWidth(1), own.columnWidth(1));
    }
}

// A column hidden while rows are loaded is fitted to them once it is shown;
// the row numbers of many loaded rows fit in their column.
TEST(GridLoadedRowsWidth, AColumnShownAgainAndTheRowNumbersFitTheLoadedRows)
{
    FlexGrid loaded;
    FlexGrid own;
    QList<QStringList> rows;
    for (int i = 0; i < 12000; ++i)
        rows.append({i == 7000 ? QStringLiteral("999999999999.25") : QString::number(i % 10)});
    for (FlexGrid* grid : {&loaded, &own}) {
        grid->setFormatString(QStringLiteral("^序号|>数量"));
        grid->setFixedCols(1);
        grid->setColRowNumbers(0, true);
        grid->setColWidth(1, 200);
    }
    loaded.setColHidden(1, true);
    loaded.LoadRows(rowsOf(rows));
    for (const QStringList& row : rows)
        own.AddItem(QStringLiteral("\t") + row.first());
    loaded.setColHidden(1, false);
    EXPECT_EQ(loaded.columnWidth(1), own.columnWidth(1));
    EXPECT_GT(loaded.columnWidth(1), 200 / 15);
    EXPECT_GT(loaded.columnWidth(0), loaded.fontMetrics().horizontalAdvance(QStringLiteral("12000")));
}

// Rows read onto the end of the loaded store page by page are shown after
// the last data row, numbered on, and measured as they come: the grid ends as
// wide as one loaded with all of them at once, the cursor stays, and a row
// written keeps its own texts.
TEST(GridLoadedRowsWidth, RowsAddedToTheStoreShowAsOneLoadWould)
{
    QList<QStringList> pages[3];
    for (int i = 0; i < 1500; ++i)
        pages[i < 2     ? 0
              : i < 900 ? 1
                        : 2]
            .append(
                {QString::number(i), i == 1200 ? QStringLiteral("¥125000000.50") : QString::number(i % 10)});
    FlexGrid paged;
    FlexGrid whole;
    for (FlexGrid* grid : {&paged, &whole}) {
        grid->setFormatString(QStringLiteral("^序号|<ID|>数量"));
        grid->setFixedCols(1);
        grid->setColRowNumbers(0, true);
        grid->setColWidth(2, 200);
    }
    auto store = rowsOf(pages[0]);
    paged.LoadRows(store);
    paged.setTextMatrix(2, 2, QStringLiteral("改过"));
    paged.Select(2, 1);
    const int firstWidth = paged.columnWidth(2);
    for (int p = 1; p < 3; ++p) {
        for (const QStringList& row : pages[p])
            for (const QString& cell : row)
                store->add(cell.toStdString());
        paged.AppendLoadedRows();
        paged.AppendLoadedRows(); // nothing new: nothing added
    }
    auto all = rowsOf(pages[0] + pages[1] + pages[2]);
    whole.LoadRows(all);
    whole.setTextMatrix(2, 2, QStringLiteral("改过"));
    ASSERT_EQ(paged.Rows(), 1501);
    for (const int r : {1, 2, 3, 900, 1201, 1500}) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(paged.TextMatrix(r, c), whole.TextMatrix(r, c)) << r << "," << c;
    }
    EXPECT_EQ(paged.TextMatrix(1500, 0), QStringLiteral("1500"));
    EXPECT_EQ(paged.Row(), 2);
    EXPECT_GT(paged.columnWidth(2), firstWidth);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(paged.columnWidth(c), whole.columnWidth(c)) << c;
    // A new load starts over: the store's later rows are not added to it.
    paged.LoadRows(rowsOf(pages[0]));
    store->add("x");
    store->add("y");
    paged.AppendLoadedRows();
    EXPECT_EQ(paged.Rows(), 3);
    paged.setRows(1);
    paged.AppendLoadedRows();
    EXPECT_EQ(paged.Rows(), 1);
}

} // namespace

namespace
{

// Texts of every length, some longer than the blocks the rows keep them in,
// read back as written, each in its own field.
TEST(GridRowsStore, EveryTextReadsBackAsWrittenAcrossBlocks)
{
    const std::string big(5u << 20, 'x');
    std::vector<std::string> texts;
    for (int i = 0; i < 300000; ++i)
        texts.push_back(i % 3 == 0 ? std::string() : std::to_string(i) + (i % 7 == 0 ? "货品" : ""));
    texts[100] = big;
    texts[200001] = big + "y";
    FlexGridRows rows(3);
    for (const std::string& text : texts)
        rows.add(text);
    ASSERT_EQ(rows.count(), 100000);
    for (int i = 0; i < int(texts.size()); ++i)
        ASSERT_EQ(rows.utf8(i / 3, i % 3), texts[size_t(i)]) << i;
    EXPECT_EQ(rows.text(2, 1), QStringLiteral("7货品"));
    EXPECT_TRUE(rows.utf8(100000, 0).empty());
    EXPECT_TRUE(rows.utf8(0, 3).empty());
}

} // namespace
