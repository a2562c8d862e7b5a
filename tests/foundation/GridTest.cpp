/*
 * Exercises the FlexGrid widget, BindGrid and the grid cell helpers through GoogleTest, driving
 * them as callers and users do: through grid-row setters, real mouse and key events, and grabs of
 * the painted viewport. The GridTest fixture builds a fresh grid before each test with one header
 * row, a row-number column and editable cells. Its index() helper maps grid rows, which count
 * header rows, onto model rows, which do not. Tests that send input or read pixels first call
 * show() so the widget has real geometry and focus. BindGridTest wraps each test in
 * MsgBox::BeginTest and EndTest so boxes can be read back through Shown, and it fails the test if
 * MsgBox recorded any failures.
 */
#include "BindGrid.h"
#include "FlexGrid.h"
#include "FlexGridRows.h"
#include "GridCellHelpers.h"
#include "MsgBox.h"
#include "RecordSet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// A shown grid with one header row, one row-number column and editable cells.
class GridTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fresh grid for each test, owned by the fixture and destroyed after it, so no grid
        // state carries from one test to the next.
        grid = std::make_unique<FlexGrid>();
        grid->resize(700, 400);
        // Columns are split by '|'. The leading ^, < and > set centre, left and right alignment,
        // and the rest of each field, trailing blanks included, becomes the header caption, as the
        // first test checks.
        grid->setFormatString(QStringLiteral("^序号|<名称  |>数量|<备注"));
        // Four grid rows: row 0 is the header and rows 1 to 3 hold data, so the model holds three
        // rows.
        grid->setRows(4);
        for (int r = 1; r < 4; ++r)
            grid->setTextMatrix(r, 0, QString::number(r));
        // Lets both keys and the mouse start an edit; tests that need a read-only grid switch this
        // off themselves.
        grid->setEditable(FlexGrid::flexEDKbdMouse);
    }

    // Only tests that send input or read pixels call this: the window must be exposed, active and
    // focused before QTest events reach the grid.
    void show()
    {
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    // Grid rows count the header rows but model rows do not, so the row is shifted by FixedRows.
    // Columns pass through unchanged, because the fixed column is model column 0. With one header
    // row, index(1, 1) is model row 0, column 1.
    QModelIndex index(int row, int col) const { return grid->model()->index(row - grid->FixedRows(), col); }

    std::unique_ptr<FlexGrid> grid;
};

TEST_F(GridTest, HeaderRowIsRowZeroAndFormatSetsCaptionsAlignmentAndWidths)
{
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->Cols(), 4);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    // The model sees only the data rows, so it reports 3 while Rows() reports 4.
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->TextMatrix(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("名称  ")); // trailing blanks are part of the caption
    EXPECT_EQ(grid->ColAlignment(0), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(grid->ColAlignment(1), FlexGrid::flexAlignLeftCenter);
    EXPECT_EQ(grid->ColAlignment(2), FlexGrid::flexAlignRightCenter);
    // FormatString reads back exactly the text that was set, marks and blanks included.
    EXPECT_EQ(grid->FormatString(), QStringLiteral("^序号|<名称  |>数量|<备注"));
    // Trailing blanks widen a column.
    grid->setFormatString(QStringLiteral("<名称|<名称      "));
    // A new format replaces the column layout: two fields give two columns.
    EXPECT_EQ(grid->Cols(), 2);
    EXPECT_GT(grid->ColWidth(1), grid->ColWidth(0));
    // Data cells take the column alignment; a cell may override it.
    grid->setTextMatrix(1, 1, QStringLiteral("x"));
    // index(1, 1) is model row 0. AlignHorizontal_Mask drops the vertical part so only the
    // column's left alignment is compared.
    EXPECT_EQ(index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    // The range is row1, col1, row2, col2, here a single cell. The per-cell value then wins over
    // the column's alignment and reads back through both the model and Cell.
    grid->setCellAlignment(1, 1, 1, 1, FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(grid->Cell(FlexGrid::flexcpAlignment, 1, 1).toInt(), FlexGrid::flexAlignRightCenter);
}

TEST_F(GridTest, ShapeChangesKeepTextsAndOutOfRangeIsHarmless)
{
    grid->setTextMatrix(3, 1, QStringLiteral("c"));
    // Growing to six rows keeps row 3's text and adds empty rows 4 and 5.
    grid->setRows(6);
    EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("c"));
    EXPECT_EQ(grid->TextMatrix(5, 1), QString());
    // Shrinking to three rows drops grid row 3, so reading it is now out of range and gives an
    // empty string.
    grid->setRows(3);
    EXPECT_EQ(grid->TextMatrix(3, 1), QString());
    grid->setRows(4);
    EXPECT_EQ(grid->TextMatrix(3, 1), QString()) << "a row dropped and grown again is empty";
    // Writes outside the grid are ignored and reads outside it give an empty string; the grid
    // neither grows nor fails.
    grid->setTextMatrix(99, 1, QStringLiteral("x"));
    grid->setTextMatrix(1, 99, QStringLiteral("x"));
    EXPECT_EQ(grid->TextMatrix(99, 1), QString());
    EXPECT_EQ(grid->TextMatrix(-1, 0), QString());

    grid->setTextMatrix(1, 1, QStringLiteral("a"));
    grid->setTextMatrix(2, 1, QStringLiteral("b"));
    // AddItem splits the text on tabs starting at column 0. The leading tab leaves column 0 empty,
    // "new" goes to column 1 and "5" to column 2, and the row is inserted at grid row 2, pushing
    // "b" down to row 3.
    grid->AddItem(QStringLiteral("\tnew\t5"), 2);
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->TextMatrix(2, 1), QStringLiteral("new"));
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("5"));
    EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("b"));
    // Removing grid row 2 takes "new" out again, leaving a, b, c in rows 1 to 3.
    grid->RemoveItem(2);
    EXPECT_EQ(grid->TextMatrix(2, 1), QStringLiteral("b"));
    grid->RemoveItem(0); // the header is not a data row
    EXPECT_EQ(grid->TextMatrix(0, 0), QStringLiteral("序号"));

    // Moves grid row 1 ("a") to position 3, so a, b, c become b, c, a.
    grid->setRowPosition(1, 3);
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("b"));
    EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("a"));

    // Two header rows: row 1 becomes a header row and the data starts at row 2.
    grid->setFixedRows(2);
    // Model rows are grid rows minus both header rows. The text stays at grid row 1, which is now
    // read as a header cell.
    EXPECT_EQ(grid->model()->rowCount(), grid->Rows() - 2);
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("b"));
}

// Each row keeps its own value through every change of the rows' order or
// number; rows that are new, grown again or loaded have none.
TEST_F(GridTest, RowDataFollowsItsRowAndNewRowsHaveNone)
{
    // Collects RowData for every grid row from 1 on, with -1 for a row that has none, so whole
    // lists can be compared at once.
    const auto rowData = [&] {
        QList<int> out; // -1: none
        for (int r = 1; r < grid->Rows(); ++r)
            out << (grid->RowData(r).isValid() ? grid->RowData(r).toInt() : -1);
        return out;
    };
    const auto names = [&] {
        QStringList out;
        for (int r = 1; r < grid->Rows(); ++r)
            out << grid->TextMatrix(r, 1);
        return out;
    };
    EXPECT_EQ(rowData(), (QList<int>{-1, -1, -1}));
    const char* const texts[] = {"c", "a", "b"};
    for (int r = 1; r <= 3; ++r) {
        grid->setTextMatrix(r, 1, QLatin1String(texts[r - 1]));
        // The rows get 10, 20 and 30 while holding c, a and b, so after an ascending sort by name
        // the data must read 20, 30, 10.
        grid->setRowData(r, r * 10);
    }
    grid->setRowData(0, 99); // the header row keeps one too, out of the data rows' way
    grid->Sort(1, Qt::AscendingOrder);
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(rowData(), (QList<int>{20, 30, 10}));
    // Descending gives c, b, a, so the data reads 10, 30, 20.
    grid->Sort(1, Qt::DescendingOrder);
    EXPECT_EQ(rowData(), (QList<int>{10, 30, 20}));
    // Moving row 1 ("c") to position 3 gives b, a, c and data 30, 20, 10; moving it back restores
    // 10, 30, 20.
    grid->setRowPosition(1, 3);
    EXPECT_EQ(names(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(rowData(), (QList<int>{30, 20, 10}));
    grid->setRowPosition(3, 1);
    EXPECT_EQ(rowData(), (QList<int>{10, 30, 20}));
    // One row is inserted at row 2 and one appended at the end; both start with no data, shown as
    // -1.
    grid->AddItem(QStringLiteral("\tnew"), 2);
    grid->AddItem(QStringLiteral("\tlast"));
    EXPECT_EQ(names(), (QStringList{"c", "new", "b", "a", "last"}));
    EXPECT_EQ(rowData(), (QList<int>{10, -1, 30, 20, -1}));
    // Removing row 1 drops "c" together with its 10.
    grid->RemoveItem(1);
    EXPECT_EQ(rowData(), (QList<int>{-1, 30, 20, -1}));
    grid->Clear(FlexGrid::flexClearScrollable);
    EXPECT_EQ(rowData(), (QList<int>{-1, 30, 20, -1})) << "clearing cells keeps the rows' data";
    // Shrinking to two data rows keeps "new" (-1) and "b" (30); growing back to four adds two rows
    // with no data.
    grid->setRows(3);
    grid->setRows(5);
    EXPECT_EQ(rowData(), (QList<int>{-1, 30, -1, -1})) << "a row dropped and grown again has none";
    EXPECT_EQ(grid->RowData(0).toInt(), 99);

    // Out-of-range rows are ignored on write and give an invalid QVariant on read.
    grid->setRowData(99, 1);
    grid->setRowData(-1, 1);
    EXPECT_FALSE(grid->RowData(99).isValid());
    EXPECT_FALSE(grid->RowData(-1).isValid());

    RecordSet rs({QStringLiteral("name")}, {{QStringLiteral("x")}, {QStringLiteral("y")}});
    // Loading replaces all data rows with the two loaded ones, and neither has data.
    grid->LoadRecordSet(rs);
    EXPECT_EQ(rowData(), (QList<int>{-1, -1}));
    // Row 2 is the "y" row; the appended "z" row gets no data.
    grid->setRowData(2, 5);
    grid->AddItem(QStringLiteral("\tz"));
    EXPECT_EQ(rowData(), (QList<int>{-1, 5, -1}));

    // Rows loaded, and rows added to their store later, have none either.
    auto loaded = std::make_shared<FlexGridRows>(1);
    loaded->add("x");
    grid->LoadRows(loaded);
    grid->setRowData(1, 7);
    loaded->add("y");
    loaded->add("z");
    grid->AppendLoadedRows();
    EXPECT_EQ(rowData(), (QList<int>{7, -1, -1}));
}

// A block holds whole rows when it covers every shown data column; only
// such a block gives its rows data.
TEST_F(GridTest, RowDataOfABlockGoesWithWholeRowsOnly)
{
    // Each data row gets its own number as data, so a row left untouched still reads as that
    // number.
    for (int r = 1; r <= 3; ++r)
        grid->setRowData(r, r);
    // Each case gives the block's two corners, whether column 3 is hidden, and whether the block
    // should count as whole rows. Columns 1 to 3 are all the data columns; the fixed column 0
    // takes no part.
    const struct {
        int row1, col1, row2, col2;
        bool hideLast;
        bool whole;
    } cases[] = {
        {1, 1, 2, 3, false, true},  {2, 3, 1, 1, false, true}, // either corner first
        {1, 1, 2, 2, false, false}, {1, 2, 2, 3, false, false},
        {1, 1, 2, 2, true, true}, // the last column hidden: the shown ones are covered
        {3, 1, 3, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row1 << "," << c.col1 << " - " << c.row2 << "," << c.col2);
        // Set on every case, so a column hidden by one case cannot carry into the next.
        grid->setColHidden(3, c.hideLast);
        grid->Select(c.row1, c.col1, c.row2, c.col2);
        EXPECT_EQ(grid->ClipSpansRows(), c.whole);
        // Select accepts the corners in either order, so the rows are put in order before the
        // expected list is built.
        const int top = std::min(c.row1, c.row2);
        const int bottom = std::max(c.row1, c.row2);
        QVariantList expected;
        for (int r = top; r <= bottom; ++r)
            expected << r;
        // ClipRowData lists each covered row's data whether or not the block is whole.
        EXPECT_EQ(grid->ClipRowData(), expected);
        // One value for a block of up to two rows. A whole block writes it to its top row; a
        // partial block writes nothing.
        grid->setClipRowData({QStringLiteral("x")});
        EXPECT_EQ(grid->RowData(top).toString(), c.whole ? QStringLiteral("x") : QString::number(top));
        if (bottom > top) {
            EXPECT_EQ(grid->RowData(bottom).isValid(), !c.whole) << "a row past the values gets none";
        }
        // Reset so the next case starts from the row numbers again.
        for (int r = 1; r <= 3; ++r)
            grid->setRowData(r, r);
    }
    grid->setColHidden(3, false);
    EXPECT_EQ(grid->TextMatrix(1, 1), QString()) << "row data writes no cell";
}

TEST_F(GridTest, KeysAndIndexesOfColumns)
{
    // Keys name columns by string, and an unknown key maps to -1. TextMatrix and setTextMatrix
    // accept a key in place of the column number.
    grid->setColKey(2, QStringLiteral("qty"));
    EXPECT_EQ(grid->ColIndex(QStringLiteral("qty")), 2);
    EXPECT_EQ(grid->ColIndex(QStringLiteral("none")), -1);
    grid->setTextMatrix(1, QStringLiteral("qty"), QStringLiteral("7"));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("7"));
    EXPECT_EQ(grid->TextMatrix(1, QStringLiteral("qty")), QStringLiteral("7"));
}

TEST_F(GridTest, WidthsAreTwipsAndHiddenColumnsKeepTheirWidth)
{
    // The twip figures below assume 96 DPI; on any other DPI the test stops here rather than
    // failing on rounding.
    ASSERT_EQ(grid->logicalDpiX(), 96);
    grid->setColWidth(1, 1500);
    EXPECT_EQ(grid->columnWidth(1), 100); // 15 twips a pixel at 96 DPI
    EXPECT_EQ(grid->ColWidth(1), 1500);
    // 1000 twips is 66.67 pixels. ColWidth still answers 1000, not the 990 that 66 whole pixels
    // would give back.
    grid->setColWidth(2, 1000); // not a whole number of pixels: the twips stay as set
    EXPECT_EQ(grid->ColWidth(2), 1000);
    // While the column is hidden, ColWidth still reports the stored 1500, so unhiding brings back
    // 100 pixels.
    grid->setColHidden(1, true);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->ColHidden(1));
    EXPECT_EQ(grid->ColWidth(1), 1500);
    grid->setColHidden(1, false);
    EXPECT_EQ(grid->columnWidth(1), 100);

    grid->setRowHeightMin(350);
    EXPECT_EQ(grid->RowHeightMin(), 350);
    // rowHeight belongs to the view and takes model rows, so 0 here is grid row 1. 350 twips is
    // 23.3 pixels, hence at least 23.
    EXPECT_GE(grid->rowHeight(0), 23); // 350 twips
    grid->setRowHeight(2, 780);
    // Grid row 2 is model row 1. 780 twips over 15 is exactly 52 pixels, and RowHeight reads it
    // back in twips.
    EXPECT_EQ(grid->rowHeight(1), 52);
    EXPECT_EQ(grid->RowHeight(2), 780);

    // A larger font makes the rows that keep the default height higher.
    const int before = grid->rowHeight(0);
    QFont big = grid->font();
    big.setPointSize(30);
    grid->setFont(big);
    EXPECT_GT(grid->rowHeight(0), before);
    // Row 2 has a height of its own, so the font change leaves it at 52.
    EXPECT_EQ(grid->rowHeight(1), 52);
}

TEST_F(GridTest, ColoursAreBgrIntegersAndCellsKeepTheirFormat)
{
    // 12640511 is 0xC0E0FF. Stored as BGR, its low byte is red, so the cells show red 255, green
    // 224, blue 192. The block covers rows 1 to 3 and columns 1 to 2.
    grid->setCellBackColor(1, 1, 3, 2, 12640511);
    EXPECT_EQ(index(2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 224, 192));
    EXPECT_EQ(grid->CellBackColor(3, 1), 12640511);
    // Column 3 lies outside the block; -1 means the cell has no back colour of its own.
    EXPECT_EQ(grid->CellBackColor(1, 3), -1);
    // Packed as BGR, red 0, green 128 and blue 128 put 0x80 in the blue and green bytes, giving
    // 0x808000.
    EXPECT_EQ(FlexGrid::ToOleColor(QColor(0, 128, 128)), 0x808000);
    EXPECT_EQ(FlexGrid::OleColor(0xFFFFFF), QColor(Qt::white));

    // Formatting reaches header row 0 as well, across columns 0 to 3.
    grid->setCellFontBold(0, 0, 0, 3, true);
    EXPECT_TRUE(grid->Cell(FlexGrid::flexcpFontBold, 0, 2).toBool());
    // 0x0000FF read as BGR is pure red.
    grid->setCellForeColor(1, 1, 1, 1, 0x0000FF);
    EXPECT_EQ(index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QPixmap pic(8, 8);
    pic.fill(Qt::green);
    grid->setCellPicture(2, 1, pic);
    EXPECT_FALSE(grid->CellPicture(2, 1).isNull());
    EXPECT_TRUE(grid->CellPicture(1, 1).isNull());

    // A moved or sorted row takes its format with it.
    grid->setTextMatrix(1, 3, QStringLiteral("b"));
    grid->setTextMatrix(2, 3, QStringLiteral("a"));
    grid->setTextMatrix(3, 3, QStringLiteral("c"));
    // Column 3 holds b, a, c. Ascending moves the old row 2, which carries the picture, to row 1.
    grid->Sort(3, Qt::AscendingOrder);
    EXPECT_FALSE(grid->CellPicture(1, 1).isNull());

    // This clears formatting only: the back colour goes but the sorted texts stay. The next call
    // clears the text of the data rows only.
    grid->Clear(FlexGrid::flexClearScrollable, FlexGrid::flexClearFormatting);
    EXPECT_EQ(grid->CellBackColor(2, 2), -1);
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("a"));
    grid->Clear(FlexGrid::flexClearScrollable, FlexGrid::flexClearText);
    EXPECT_EQ(grid->TextMatrix(1, 3), QString());
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("名称  ")) << "the header is not scrollable";
}

TEST_F(GridTest, SortPutsNumbersInNumericOrderAndHeaderClicksToggle)
{
    grid->setRows(7);
    // Column 2 gets integers, a decimal, a negative, a non-numeric word and an empty cell. Column
    // 1 records each row's starting position so the test can see that rows move whole.
    const QStringList texts = {QStringLiteral("10"),  QStringLiteral("9"), QStringLiteral("苹果"), QString(),
                               QStringLiteral("2.5"), QStringLiteral("-3")};
    for (int i = 0; i < texts.size(); ++i) {
        grid->setTextMatrix(i + 1, 2, texts[i]);
        grid->setTextMatrix(i + 1, 1, QString::number(i));
    }
    auto column = [&](int col) {
        QStringList out;
        for (int r = 1; r < grid->Rows(); ++r)
            out << grid->TextMatrix(r, col);
        return out;
    };
    // Ascending puts the empty cell first, then the numbers by value (-3, 2.5, 9, 10, where text
    // order would put 10 before 9), then the word.
    grid->Sort(2, Qt::AscendingOrder);
    EXPECT_EQ(column(2), (QStringList{QString(), QStringLiteral("-3"), QStringLiteral("2.5"),
                                      QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("苹果")}));
    EXPECT_EQ(column(1).at(4), QStringLiteral("0")) << "rows move whole";
    grid->Sort(2, Qt::DescendingOrder);
    EXPECT_EQ(column(2).first(), QStringLiteral("苹果"));
    EXPECT_EQ(column(2).last(), QString());
    EXPECT_EQ(grid->TextMatrix(0, 2), QStringLiteral("数量")) << "the header row stays";

    // Header clicks sort only when asked for, ascending first, then toggling.
    show();
    QSignalSpy after(grid.get(), &FlexGrid::AfterSort);
    // Five pixels into column 1's header section, in the header viewport's coordinates.
    const QPoint onHeader(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, onHeader);
    // The explorer bar is not set yet, so the click sorts nothing and emits no AfterSort.
    EXPECT_EQ(after.count(), 0);
    grid->setExplorerBar(FlexGrid::flexExSortShow);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, onHeader);
    ASSERT_EQ(after.count(), 1);
    // AfterSort carries the sorted column and then the order.
    EXPECT_EQ(after.at(0).at(0).toInt(), 1);
    EXPECT_EQ(after.at(0).at(1).value<Qt::SortOrder>(), Qt::AscendingOrder);
    // Column 1 holds 0 to 5 as text. Sorting it ascending puts them in that order, which shows the
    // click sorted column 1.
    EXPECT_EQ(column(1), (QStringList{"0", "1", "2", "3", "4", "5"}));
    // A second click on the same header flips to descending, so 5 comes first.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(after.at(1).at(1).value<Qt::SortOrder>(), Qt::DescendingOrder);
    EXPECT_EQ(column(1).first(), QStringLiteral("5"));
}

// Collects what the model tester finds; it reports through warnings.
class ModelTesterFindings
{
  public:
    // The comma operator clears any earlier findings before installing the handler. The previous
    // handler is kept so the destructor can restore it.
    ModelTesterFindings() { s_found.clear(), m_previous = qInstallMessageHandler(&handler); }
    ~ModelTesterFindings() { qInstallMessageHandler(m_previous); }
    // Returns a copy of the shared list.
    static QStringList found() { return s_found; }

  private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Only non-debug messages in the qt.modeltest category are kept; every other message is
        // dropped here and not passed on to the previous handler.
        if (type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0)
            s_found.append(text);
    }
    // Static because a message handler is a plain function with no object to reach, so one list
    // serves whichever instance is alive.
    static inline QStringList s_found;
    QtMessageHandler m_previous = nullptr;
};

// Sorting keeps every kept index (the current cell, the selection) on its
// row, and the model keeps Qt's contract through every change of shape.
TEST_F(GridTest, SortKeepsTheCurrentCellOnItsRowAndTheModelKeepsQtsContract)
{
    // Declared before the tester, so its handler is already installed when the tester first checks
    // the model and is still installed while the tester is destroyed.
    const ModelTesterFindings findings;
    // Warning mode makes the tester report through qWarning instead of aborting, so every finding
    // lands in the list checked at the end.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    grid->setRows(6);
    const QStringList names = {QStringLiteral("丙"), QStringLiteral("10"), QStringLiteral("甲"), QString(),
                               QStringLiteral("2")};
    for (int i = 0; i < names.size(); ++i)
        grid->setTextMatrix(i + 1, 1, names[i]);
    // Grid row 3 is model row 2, the "甲" row. The persistent index below sits in column 2 of the
    // "10" row.
    grid->setCurrentIndex(index(3, 1));            // "甲"
    const QPersistentModelIndex kept(index(2, 2)); // the row of "10"
    grid->Sort(1, Qt::AscendingOrder);
    // currentIndex is a model index, so +1 turns it back into a grid row.
    EXPECT_EQ(grid->TextMatrix(grid->currentIndex().row() + 1, 1), QStringLiteral("甲"));
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(kept.column(), 2);
    EXPECT_EQ(grid->TextMatrix(kept.row() + 1, 1), QStringLiteral("10"));
    grid->Sort(1, Qt::DescendingOrder);
    EXPECT_EQ(grid->TextMatrix(grid->currentIndex().row() + 1, 1), QStringLiteral("甲"));
    EXPECT_EQ(grid->TextMatrix(kept.row() + 1, 1), QStringLiteral("10"));

    // Each call changes the model's shape in a different way. The tester checks every signal they
    // emit, and none of them may produce a finding.
    grid->AddItem(QStringLiteral("\t新"), 2);
    grid->RemoveItem(4);
    grid->setRowPosition(1, 4);
    grid->setCols(6);
    grid->setFixedRows(2);
    grid->Sort(1, Qt::AscendingOrder);
    grid->LoadRecordSet(
        RecordSet({QStringLiteral("a"), QStringLiteral("b")}, {{1, QStringLiteral("x")}, {2, QString()}}));
    grid->Clear();
    grid->setRows(1);
    // An empty list means Qt's model contract held through every change above.
    EXPECT_EQ(findings.found(), QStringList());
}

TEST_F(GridTest, LoadRecordSetCopiesRowsFromTheFirstDataColumn)
{
    // The null name, the large whole number, the negative zero and the inexact sum test how each
    // kind of value becomes text.
    RecordSet rs({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("amount")},
                 {{1, QStringLiteral("螺丝"), 37.5},
                  {2, QVariant(), 1234567.0},
                  {3, QStringLiteral("c"), -0.0},
                  {4, QStringLiteral("d"), 0.1 + 0.2}});
    // A mark in column 0 that loading must clear.
    grid->setTextMatrix(1, 0, QStringLiteral("1"));
    grid->LoadRecordSet(rs);
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->Cols(), 4) << "a format keeps its columns";
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("名称  ")) << "and its captions";
    // Fields start at grid column 1, after the row-number column, so id lands in column 1 and
    // amount in column 3.
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("螺丝"));
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("37.5"));
    // A null QVariant becomes an empty string.
    EXPECT_EQ(grid->TextMatrix(2, 2), QString());
    // 1234567.0 shows with no decimal part or exponent, and on the next row -0.0 shows as plain 0.
    EXPECT_EQ(grid->TextMatrix(2, 3), QStringLiteral("1234567"));
    EXPECT_EQ(grid->TextMatrix(3, 3), QStringLiteral("0"));
    EXPECT_EQ(grid->TextMatrix(4, 3), QStringLiteral("0.30000000000000004")) << "a stored figure shows whole";
    EXPECT_EQ(grid->TextMatrix(1, 0), QString()) << "bound rows are new rows";

    // Without a format the grid takes the field names and exactly the columns it needs.
    FlexGrid plain;
    plain.setCols(9);
    plain.LoadRecordSet(rs);
    EXPECT_EQ(plain.Cols(), 4);
    EXPECT_EQ(plain.TextMatrix(0, 1), QStringLiteral("id"));
    EXPECT_EQ(plain.TextMatrix(0, 3), QStringLiteral("amount"));
    EXPECT_EQ(plain.Rows(), 5);
}

TEST_F(GridTest, MergedHeaderRowsJoinEqualNeighbours)
{
    // Five columns with two header rows and one data row.
    grid->setFormatString(QStringLiteral("^序号|^货品|>入库|>出库|>库存"));
    grid->setFixedRows(2);
    grid->setRows(3);
    // Row 1 repeats every caption and every column may merge down. Columns 2 to 4 of row 0 then
    // get one shared group caption, and row 0 may merge across.
    for (int c = 0; c < grid->Cols(); ++c) {
        grid->setTextMatrix(1, c, grid->TextMatrix(0, c));
        grid->setMergeCol(c, true);
    }
    for (int c = 2; c <= 4; ++c)
        grid->setTextMatrix(0, c, QStringLiteral("小件汇总"));
    grid->setMergeRow(0, true);
    // MergedRange returns a QRect in column and row terms: x is the column and y the row. Until
    // MergeCells is set, each cell is its own one-by-one range.
    EXPECT_EQ(grid->MergedRange(0, 1), QRect(1, 0, 1, 1)) << "no merging until it is switched on";
    grid->setMergeCells(FlexGrid::flexMergeFree);
    // flexMergeFree lets both directions apply. Column 1's caption is equal in rows 0 and 1 and
    // merges down, and the shared group caption merges columns 2 to 4 across row 0.
    EXPECT_EQ(grid->MergedRange(0, 1), QRect(QPoint(1, 0), QPoint(1, 1))); // both header rows
    EXPECT_EQ(grid->MergedRange(1, 1), QRect(QPoint(1, 0), QPoint(1, 1)));
    EXPECT_EQ(grid->MergedRange(0, 3), QRect(QPoint(2, 0), QPoint(4, 0))); // the group caption
    // Row 1 is not set to merge across, and its caption differs from the group caption above, so
    // it stands alone.
    EXPECT_EQ(grid->MergedRange(1, 3), QRect(3, 1, 1, 1));
    EXPECT_EQ(grid->MergedRange(2, 1), QRect(1, 2, 1, 1)) << "data rows never merge";
    EXPECT_EQ(grid->TextMatrix(2, 1), QString());
    // The header is as high as its two rows.
    show();
    // At least two text lines high, since the header paints both fixed rows.
    EXPECT_GE(grid->horizontalHeader()->height(), 2 * grid->fontMetrics().height());
    grid->grab(); // paints the merged header without trouble
}

TEST_F(GridTest, CurrentCellSelectionAndClipText)
{
    grid->setTextMatrix(1, 1, QStringLiteral("a"));
    grid->setTextMatrix(1, 2, QStringLiteral("1"));
    grid->setTextMatrix(2, 1, QStringLiteral("b"));
    grid->setTextMatrix(2, 2, QStringLiteral("2"));
    QSignalSpy moved(grid.get(), &FlexGrid::AfterRowColChange);
    // Select puts the cursor on the first corner and the far end of the block on the second, so
    // Row and Col are 2 and RowSel and ColSel are 1.
    grid->Select(2, 2, 1, 1);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->RowSel(), 1);
    EXPECT_EQ(grid->ColSel(), 1);
    // Clip reads the block from its top-left corner whatever order the corners came in, with a tab
    // between cells and a carriage return between rows.
    EXPECT_EQ(grid->Clip(), QStringLiteral("a\t1\rb\t2"));
    // One move, so one AfterRowColChange.
    EXPECT_EQ(moved.count(), 1);

    grid->setRow(3); // a move drops the block
    EXPECT_EQ(grid->RowSel(), 3);
    EXPECT_EQ(grid->ColSel(), 2);
    // Widens the collapsed block to row 3, columns 2 to 3.
    grid->setColSel(3);
    grid->setRowSel(3);
    grid->setClip(QStringLiteral("x\ty\tz\r\nnot used")); // more than the block: the rest is dropped
    // Only x and y fit the two-cell block; z, the line break and the second line are ignored, and
    // no column is added.
    EXPECT_EQ(grid->TextMatrix(3, 2), QStringLiteral("x"));
    EXPECT_EQ(grid->TextMatrix(3, 3), QStringLiteral("y"));
    EXPECT_EQ(grid->Cols(), 4);

    // A header row can be the cursor row too.
    grid->setRow(0);
    EXPECT_EQ(grid->Row(), 0);
    grid->setRow(1);
    EXPECT_EQ(grid->Row(), 1);

    // cancel is passed by reference; setting it in the handler keeps the cursor where it is.
    bool refuse = true;
    QObject::connect(grid.get(), &FlexGrid::BeforeRowColChange, grid.get(),
                     [&](int, int, int, int, bool& cancel) { cancel = refuse; });
    grid->setRow(2);
    EXPECT_EQ(grid->Row(), 1);
    refuse = false;
    grid->setRow(2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, KeyboardSkipsHiddenAndFixedColumnsAndCanBeRefused)
{
    show();
    // With column 2 hidden, Right from column 1 jumps to 3 and Left comes back to 1.
    grid->setColHidden(2, true);
    grid->Select(1, 1);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1) << "the row-number column is not a place for the cursor";
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);

    // Refuses any move onto a row whose column 1 is empty. Row 2 gets text while row 3 stays
    // empty, so every move toward row 3 below must fail.
    QObject::connect(
        grid.get(), &FlexGrid::BeforeRowColChange, grid.get(),
        [&](int, int, int newRow, int, bool& cancel) { cancel = grid->TextMatrix(newRow, 1).isEmpty(); });
    grid->setTextMatrix(2, 1, QStringLiteral("day"));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    // Grid row 3, the empty one. Clicks and drags onto it go through the same veto as keys.
    const QRect empty = grid->visualRect(index(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(grid->Row(), 2);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index(2, 1)).center());
    QTest::mouseMove(grid->viewport(), empty.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(grid->Row(), 2) << "nor by dragging onto it";

    // Typing in a read-only grid does not jump to a row that starts with the letter.
    grid->setTextMatrix(1, 1, QStringLiteral("q"));
    QTest::keyClick(grid.get(), Qt::Key_Q);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, ADoubleClickIsOneClickAndOneDoubleClick)
{
    show();
    QSignalSpy clicks(grid.get(), &FlexGrid::Click);
    QSignalSpy doubles(grid.get(), &FlexGrid::DblClick);
    const QPoint cell = grid->visualRect(index(2, 2)).center();
    // What the window system sends for a double click: press, release, double click, release.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell, grid->viewport()->mapToGlobal(cell), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
    // The double-click event must not count as a second press: one Click and one DblClick.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
    // The press landed on model row 1, which is grid row 2.
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, RightClickReportsTheMouseAndKeepsTheSelection)
{
    show();
    grid->Select(1, 1, 3, 2);
    QSignalSpy down(grid.get(), &FlexGrid::MouseDown);
    // Grid row 2, column 3, which lies outside the selected block of rows 1 to 3, columns 1 to 2.
    const QPoint at = grid->visualRect(index(2, 3)).center();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    ASSERT_EQ(down.count(), 1);
    // The first MouseDown argument is the button; the third and fourth are x and y.
    EXPECT_EQ(down.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(QPoint(down.at(0).at(2).toInt(), down.at(0).at(3).toInt()), at); // pixels of the cells' area
    EXPECT_EQ(grid->MouseRow(), 2);
    EXPECT_EQ(grid->MouseCol(), 3);
    // A right click moves neither the cursor nor the block.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->RowSel(), 3);
    // The header too.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(down.count(), 2);
    // The header sits above the cells' area, so its point in viewport coordinates has a negative
    // y.
    const QPoint header =
        grid->viewport()->mapFromGlobal(grid->horizontalHeader()->viewport()->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(QPoint(down.at(1).at(2).toInt(), down.at(1).at(3).toInt()), header);
    EXPECT_LT(header.y(), 0);
    EXPECT_EQ(grid->MouseRow(), 0);
}

TEST_F(GridTest, EditEventsVetoFilterValidateAndReport)
{
    show();
    QStringList events;
    // Vetoes editing in column 1 and logs every attempt.
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, grid.get(), [&](int row, int col, bool& cancel) {
        events << QStringLiteral("before %1,%2").arg(row).arg(col);
        cancel = col == 1;
    });
    // key is a reference, and setting it to 0 swallows the keystroke. Column 2 lets through
    // digits, the dot and two control codes; everything else is dropped.
    QObject::connect(grid.get(), &FlexGrid::KeyPressEdit, grid.get(), [&](int, int col, int& key) {
        if (col == 2 && !(key >= '0' && key <= '9') && key != '.' && key != 8 && key != 13)
            key = 0;
    });
    bool refuse = false;
    // Logs the editor's text at each validation; refuse decides whether the edit may end.
    QObject::connect(grid.get(), &FlexGrid::ValidateEdit, grid.get(), [&](int, int, bool& cancel) {
        events << QStringLiteral("validate ") + grid->EditText();
        cancel = refuse;
    });
    QObject::connect(grid.get(), &FlexGrid::AfterEdit, grid.get(),
                     [&](int row, int col) { events << QStringLiteral("after %1,%2").arg(row).arg(col); });

    // A vetoed column opens no editor.
    grid->Select(1, 1);
    // Typing in column 1 raises BeforeEdit, which refuses, so no editor opens and nothing is
    // written.
    QTest::keyClicks(grid.get(), QStringLiteral("x"));
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 1), QString());

    // Typing opens the editor; the filter drops letters; Enter ends the edit on the same cell.
    grid->Select(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_1);
    ASSERT_TRUE(grid->IsEditing());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // The editor already holds 1 from the key that opened it. 2, . and 5 are kept and a is
    // swallowed, giving 12.5.
    QTest::keyClicks(editor, QStringLiteral("2a.5"));
    refuse = true;
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(grid->IsEditing()) << "a refused validation keeps the editor open";
    refuse = false;
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("12.5"));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 2);
    // Validation runs once per Return, refused and then accepted, and AfterEdit follows only the
    // accepted one.
    EXPECT_EQ(events,
              (QStringList{"before 1,1", "before 1,2", "validate 12.5", "validate 12.5", "after 1,2"}));

    // Escape drops the edit without AfterEdit.
    events.clear();
    // 9 opens a new editor, so BeforeEdit fires again; Escape then closes it without ValidateEdit.
    QTest::keyClick(grid.get(), Qt::Key_9);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("12.5"));
    EXPECT_EQ(events, QStringList{"before 1,2"});

    // The grid's own key events come before the editor's.
    int seen = 0;
    QObject::connect(grid.get(), &FlexGrid::KeyPress, grid.get(), [&](int& key) {
        seen = key;
        if (key == 'z')
            key = 0;
    });
    QTest::keyClick(grid.get(), Qt::Key_Z);
    // KeyPress receives the lower-case character, not the Qt key code.
    EXPECT_EQ(seen, 'z');
    EXPECT_FALSE(grid->IsEditing()) << "a swallowed key opens no editor";

    // A column can be closed to editing for good; so can the grid.
    grid->setColEditable(3, false);
    grid->Select(1, 3);
    grid->EditCell();
    EXPECT_FALSE(grid->IsEditing());
    grid->setEditable(FlexGrid::flexEDNone);
    grid->Select(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_5);
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(GridTest, ComboListsAndCheckBoxColumns)
{
    // Each |-separated item is #data;text. ColComboData maps a shown text back to its data and
    // gives an empty string for text not in the list.
    grid->setColComboList(3, QStringLiteral("#1;启用|#2;禁用"));
    EXPECT_EQ(grid->ColComboData(3, QStringLiteral("禁用")), QStringLiteral("2"));
    EXPECT_EQ(grid->ColComboData(3, QStringLiteral("x")), QString());
    show();
    grid->Select(1, 3);
    grid->EditCell();
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    // A list of #data;text items opens a fixed, non-editable combo.
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("禁用"));

    // The leading | gives an editable combo; 乙 is item 1.
    grid->setColComboList(1, QStringLiteral("|甲|乙"));
    grid->Select(1, 1);
    grid->EditCell();
    combo = nullptr;
    // The open combo is found among the viewport's visible combo boxes rather than through the
    // focus widget.
    for (QComboBox* open : grid->viewport()->findChildren<QComboBox*>()) {
        if (open->isVisible())
            combo = open;
    }
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->itemText(1), QStringLiteral("乙"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // A Boolean column shows a check box: "-1" checked, "0" not; a click toggles it when editable.
    grid->setColDataType(2, FlexGrid::flexDTBoolean);
    grid->setTextMatrix(2, 2, QStringLiteral("-1"));
    EXPECT_EQ(index(2, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(index(2, 2).data(Qt::DisplayRole).isValid());
    QSignalSpy after(grid.get(), &FlexGrid::AfterEdit);
    // With the grid editable, one click on the box flips -1 to 0 and reports it as an edit.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index(2, 2)).center());
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("0"));
    EXPECT_EQ(after.count(), 1);
    grid->setEditable(FlexGrid::flexEDNone);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index(2, 2)).center());
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("0")) << "a read-only grid keeps its marks";
}

TEST_F(GridTest, RedrawOffDefersRepaintsButNotData)
{
    // With redraw off, writes reach the data at once; only the notification to views is held back.
    grid->setRedraw(false);
    for (int r = 1; r < grid->Rows(); ++r)
        grid->setTextMatrix(r, 1, QStringLiteral("t%1").arg(r));
    EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("t3"));
    // The spy starts after the writes, so it sees only what turning redraw back on emits: one
    // dataChanged for all three writes.
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    grid->setRedraw(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(grid->Redraw());
}

TEST_F(GridTest, DraggedRowLandsWhereTheButtonIsReleased)
{
    show();
    for (int r = 1; r < 4; ++r)
        grid->setTextMatrix(r, 1, QStringLiteral("r%1").arg(r));
    // DragRow starts dragging grid row 1. The release over model row 2, grid row 3, drops it
    // there, so r1, r2, r3 become r2, r3, r1, and the cursor follows the row.
    grid->DragRow(1);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index(3, 1)).center());
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("r2"));
    EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("r1"));
    EXPECT_EQ(grid->Row(), 3);
}

} // namespace

namespace
{

// Tests BindGrid and the cell helpers on a stack grid that starts with four captioned columns, one
// data row and "kept" in row 1, column 2.
class BindGridTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // In test mode, message boxes are recorded so tests can read them through Shown and
        // TearDown can check Failures.
        MsgBox::BeginTest();
        grid.setFormatString(QStringLiteral("^序号|<ID|<名称|>数量"));
        grid.setRows(2);
        grid.setTextMatrix(1, 2, QStringLiteral("kept"));
    }
    void TearDown() override
    {
        MsgBox::EndTest();
        // Any failure MsgBox recorded during the test fails it here.
        EXPECT_TRUE(MsgBox::Failures().isEmpty());
    }
    FlexGrid grid;
};

TEST_F(BindGridTest, RowsFillFromColumnOneAndTheCallersResultIsReleased)
{
    RecordSetPtr rs = std::make_shared<RecordSet>(
        QStringList{QStringLiteral("id"), QStringLiteral("uname"), QStringLiteral("qty")},
        QList<QVariantList>{{7, QStringLiteral("螺丝"), 2.5}, {8, QStringLiteral("螺母"), 10}});
    const std::weak_ptr<RecordSet> watch = rs;
    // BindGrid takes the pointer by reference and resets it; the expired weak pointer shows no
    // other owner remains.
    BindGrid(&grid, rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_TRUE(watch.expired()) << "the grid keeps no hold on the result";
    // Two records give two data rows below the header. Fields fill from column 1, and the format's
    // captions stay.
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("7"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("螺母"));
    EXPECT_EQ(grid.TextMatrix(2, 3), QStringLiteral("10"));
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("名称"));
    EXPECT_TRUE(MsgBox::Shown().isEmpty());
}

TEST_F(BindGridTest, AnEmptyResultLeavesTheRowsAsTheyWere)
{
    RecordSetPtr rs = std::make_shared<RecordSet>(QStringList{QStringLiteral("id")}, QList<QVariantList>{});
    // A result with no records changes nothing and is still released; a null pointer changes
    // nothing either.
    BindGrid(&grid, rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("kept"));
    RecordSetPtr none;
    BindGrid(&grid, none);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("kept"));
    EXPECT_TRUE(MsgBox::Shown().isEmpty());
}

TEST_F(BindGridTest, AnErrorIsShownTitledSystem)
{
    RecordSetPtr rs =
        std::make_shared<RecordSet>(QStringList{QStringLiteral("id")}, QList<QVariantList>{{1}});
    // A null grid is reported in one box titled System with an exclamation icon, and the result is
    // still released.
    BindGrid(nullptr, rs);
    EXPECT_EQ(rs, nullptr);
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Exclamation);
}

TEST_F(BindGridTest, CellHelpersCentreRowsAndMeasureVisibleColumns)
{
    // Only row 0 becomes centred, across every column; row 1 keeps its column's left alignment.
    SetGridRowCell(&grid, 0, 0, 0);
    for (int c = 0; c < grid.Cols(); ++c)
        EXPECT_EQ(grid.Cell(FlexGrid::flexcpAlignment, 0, c).toInt(), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(grid.Cell(FlexGrid::flexcpAlignment, 1, 1).toInt(), FlexGrid::flexAlignLeftCenter);

    for (int c = 0; c < grid.Cols(); ++c)
        grid.setColWidth(c, 1000 + c);
    grid.setColHidden(1, true);
    // Hidden column 1 (1001) is left out. 400 is added on top of the shown widths, and it stays
    // even with every column hidden.
    EXPECT_EQ(GetGridWidth(&grid), 1000 + 1002 + 1003 + 400);
    for (int c = 0; c < grid.Cols(); ++c)
        grid.setColHidden(c, true);
    EXPECT_EQ(GetGridWidth(&grid), 400);
}

} // namespace

namespace
{

// The columns of the cell's rectangle in image that hold pixels of colour.
QPair<int, int> colourSpan(const QImage& image, const QRect& cell, QRgb colour)
{
    // -1 means no matching pixel has been found yet; if none is ever found, both stay -1.
    int left = -1;
    int right = -1;
    // Scans column by column from left to right. The first match in a column is enough, so break
    // moves on to the next column. The span runs from the first to the last column with a match,
    // and gaps between them are not checked.
    for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // Alpha is masked off on both sides so only RGB is compared.
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

// The grid draws a cell picture where its picture alignment puts it.
TEST_F(GridTest, CellPicturesFollowTheirAlignment)
{
    // 1800 twips, 120 pixels at 96 DPI, is wide enough to tell left, centre and right apart.
    grid->setColWidth(1, 1800);
    QPixmap pic(10, 10);
    pic.fill(QColor(255, 0, 0));
    const struct {
        int align;
        const char* name;
    } cases[] = {
        {FlexGrid::flexAlignLeftCenter, "left"},
        {FlexGrid::flexAlignCenterCenter, "centre"},
        {FlexGrid::flexAlignRightCenter, "right"},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Grid row 2, column 1, which is model row 1 in the visualRect call below.
        grid->setCellPicture(2, 1, pic);
        grid->setCell(FlexGrid::flexcpPictureAlignment, 2, 1, 2, 1, c.align);
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        // A fresh grab for each case, so the picture is drawn with the alignment just set.
        const QImage image = grid->viewport()->grab().toImage();
        const auto [left, right] = colourSpan(image, cell, qRgb(255, 0, 0));
        ASSERT_GE(left, 0);
        // The whole 10-pixel picture must be drawn, neither clipped nor scaled.
        EXPECT_EQ(right - left + 1, 10);
        // For left and right alignment, the picture's middle must lie within 15 pixels of that
        // edge; for centre, within 2 pixels of the cell's middle.
        const int middle = (left + right) / 2;
        if (c.align == FlexGrid::flexAlignLeftCenter)
            EXPECT_LT(middle, cell.left() + 15);
        else if (c.align == FlexGrid::flexAlignCenterCenter)
            EXPECT_NEAR(middle, cell.center().x(), 2);
        else
            EXPECT_GT(middle, cell.right() - 15);
    }
}

// A text wider than its column is cut at the cell's edge, never replaced by "...".
TEST_F(GridTest, NarrowColumnsShowTheirTextUnshortened)
{
    // 300 twips is 20 pixels at 96 DPI, far narrower than twelve W's, so the text must be cut.
    grid->setColWidth(2, 300);
    // Left aligned so the text runs past the right edge, where the check looks.
    grid->setCell(FlexGrid::flexcpAlignment, 1, 2, 1, 2, int(FlexGrid::flexAlignLeftCenter));
    grid->setTextMatrix(1, 2, QStringLiteral("WWWWWWWWWWWW"));
    show();
    // Model row 0 is grid row 1, the cell just written.
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    const QImage image = grid->viewport()->grab().toImage();
    // Ink in the upper half of the cell's last few columns: letters, not the dots of "...".
    int ink = 0;
    // Five pixel columns near the right edge, in the upper half of the cell less a one-pixel
    // margin. The dots of an ellipsis sit low, so dark pixels here come from letter strokes.
    for (int x = cell.right() - 6; x < cell.right() - 1; ++x) {
        for (int y = cell.top() + 1; y < cell.center().y() - 1; ++y) {
            // A grey level below 128 counts as ink.
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
        }
    }
    EXPECT_GT(ink, 0);
}

} // namespace
