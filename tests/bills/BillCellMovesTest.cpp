#include "BillMovesFixture.h"

#include "DateDriver.h"
#include "DialogRunner.h"
#include "GridDriver.h"
#include "MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace bill_moves;

// The moves a clerk makes most: on the cells of a line, in an open list,
// along the tab order, in the date's calendar, and the save; each followed
// by a scan.
class BillCellMovesTest : public BillMovesFixture
{
};

// A scan typed where the clerk chose a cell that takes typing: the current
// line takes it, no line comes or goes and no other line changes.
void scanIsTypedInto(frmBill* w, int row)
{
    const QStringList before = lines(w);
    scan("6909");
    const QStringList after = lines(w);
    ASSERT_EQ(after.size(), before.size());
    for (int r = 1; r <= before.size(); ++r) {
        if (r != row) {
            EXPECT_EQ(after.at(r - 1), before.at(r - 1)) << "line " << r;
        }
    }
    EXPECT_NE(after.at(row - 1), before.at(row - 1));
}

// The grid's shown columns.
QList<int> shownColumns(FlexGrid* g)
{
    QList<int> cols;
    for (int c = 1; c < g->Cols(); ++c)
        if (!g->ColHidden(c))
            cols << c;
    return cols;
}

// A left press on each cell of line 2 leaves it current with the focus in
// the grid: a scan is typed into a cell that takes typing and is a new line
// after every other. A right press (its menu left) always sends it home.
TEST_P(BillCellMovesTest, AScanAfterAPressOnEachCellOfALine)
{
    frmBill* probe = threeLines();
    const QList<int> cols = shownColumns(bill::vs_bill(probe));
    delete probe;
    ASSERT_GE(cols.size(), 12);
    for (const int col : cols) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            frmBill* w = threeLines();
            FlexGrid* g = bill::vs_bill(w);
            SCOPED_TRACE((button == Qt::LeftButton ? "click on " : "right-click on ") +
                         g->ColKey(col).toStdString());
            pressCell(g, 2, col, button);
            closePopups();
            EXPECT_EQ(g->Row(), 2);
            if (button == Qt::LeftButton && typingColumn(w, col))
                scanIsTypedInto(w, 2);
            else
                scanIsANewLine(w);
            EXPECT_EQ(MsgBox::Failures(), QStringList());
            MsgBox::ClearShown();
            delete w;
        }
    }
}

// Each cell that takes typing, edited and ended with Return: the cell keeps
// what was typed, Return walks on (Enter's walk, no line appended before the
// last line), and a scan is a new line wherever the walk put the cursor on a
// cell that takes no typing; where it opened a cell that takes typing, that
// cell takes it and no other line changes.
TEST_P(BillCellMovesTest, AScanAfterEachCellEditedThenReturn)
{
    frmBill* probe = threeLines();
    QList<int> cols;
    for (int col : shownColumns(bill::vs_bill(probe)))
        if (typingColumn(probe, col))
            cols << col;
    delete probe;
    ASSERT_EQ(cols.size(), 6);
    for (const int col : cols) {
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        SCOPED_TRACE(g->ColKey(col).toStdString());
        pressCell(g, 2, col, Qt::LeftButton);
        ui::type(QStringLiteral("2"));
        ASSERT_TRUE(g->IsEditing());
        ui::press(Qt::Key_Return);
        EXPECT_EQ(g->Rows(), 4) << "Return before the last line appends none";
        EXPECT_TRUE(g->TextMatrix(2, col).startsWith(QLatin1Char('2')))
            << g->TextMatrix(2, col).toStdString();
        const bool openInTypingCell = g->IsEditing() && typingColumn(w, g->Col());
        if (openInTypingCell || (ui::focused() == g && typingColumn(w, g->Col())))
            scanIsTypedInto(w, g->Row());
        else
            scanIsANewLine(w);
        delete w;
    }
}

// The clerk's first move: a quantity changed, Return, a scan; then two more
// scans. Each is a new line, and no cell of line 2 but its quantity (and
// amount) changed.
TEST_P(BillCellMovesTest, AQuantityChangedThenThreeScansAreThreeLines)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    const int qty = g->ColIndex(QStringLiteral("qty"));
    const int price = g->ColIndex(GetParam() == BillDirection::In ? QStringLiteral("inPrice")
                                                                  : QStringLiteral("salePrice"));
    const QString linePrice = g->TextMatrix(2, price);
    pressCell(g, 2, qty, Qt::LeftButton);
    ui::type(QStringLiteral("2"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(2, qty), QStringLiteral("2"));
    for (int n = 0; n < 3; ++n)
        scanIsANewLine(w);
    EXPECT_EQ(g->Rows(), 7);
    EXPECT_EQ(g->TextMatrix(2, price), linePrice);
    EXPECT_EQ(g->TextMatrix(2, g->ColIndex(QStringLiteral("lotNo"))), QString());
    delete w;
}

// Return in 货品编码或条码 or 单位 jumps over the goods' figures into the
// price, open for typing.
TEST_P(BillCellMovesTest, ReturnInTheCodeOrUnitGoesToThePrice)
{
    for (const char* from : {"goodsCode", "unit"}) {
        SCOPED_TRACE(from);
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        pressCell(g, 2, g->ColIndex(QLatin1String(from)), Qt::LeftButton);
        ui::press(Qt::Key_Return);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->ColKey(g->Col()),
                  GetParam() == BillDirection::In ? QStringLiteral("inPrice") : QStringLiteral("salePrice"));
        EXPECT_TRUE(g->IsEditing());
        delete w;
    }
}

// A pick list opened by a click: the scan's characters leave the list's
// choice as it was, close the list and make a new line.
TEST_P(BillCellMovesTest, AScanWithAPickListOpenIsANewLine)
{
    const std::function<QComboBox*(frmBill*)> lists[] = {bill::cobo_accountType, bill::cobo_billType,
                                                         bill::cobo_location};
    for (const auto& list : lists) {
        frmBill* w = threeLines();
        QComboBox* box = list(w);
        SCOPED_TRACE(box->objectName().toStdString());
        // A second entry the typed characters could pick.
        box->addItem(QStringLiteral("6909"));
        const int chosen = box->currentIndex();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QApplication::processEvents();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
        scanIsANewLine(w);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(box->currentIndex(), chosen);
        delete w;
    }
}

// Ctrl+C in the grid copies the cell and sends the next scan home, as
// Ctrl+X does; the price the grid stood in keeps its figure.
TEST_P(BillCellMovesTest, CtrlCInTheGridSendsTheScanHome)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    ui::press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(ui::focused(), static_cast<QWidget*>(g));
    const QString price = g->TextMatrix(g->Row(), g->Col());
    ui::press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), price);
    // No price took the scan's figures: every line as it was, and one more.
    scanIsANewLine(w);
    delete w;
}

// Tab walks the tab order: from the code box through the strip and the
// head into the grid, out of it to 本单金额, "-", "+" and the goods "...";
// Shift+Tab comes back into the grid. Tab never appends a line, also with
// a cell open (it is committed), and a scan after each Tab past the grid is
// a new line.
TEST_P(BillCellMovesTest, TabLeavesTheGridByTheTabOrder)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    const QStringList expected{QStringLiteral("txt_Qty"),        bill::txt_price(w)->objectName(),
                               QStringLiteral("cobo_location"),  QStringLiteral("txt_creator"),
                               QStringLiteral("txt_remark"),     g->objectName(),
                               QStringLiteral("txt_BillAmount"), QStringLiteral("btn_DeleteRow"),
                               QStringLiteral("btn_addRow"),     QStringLiteral("btn_searchGoods")};
    QStringList walked;
    for (int n = 0; n < expected.size(); ++n) {
        ui::press(Qt::Key_Tab);
        walked << (ui::focused() ? ui::focused()->objectName() : QStringLiteral("none"));
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(g->Rows(), 4);
    ui::press(Qt::Key_Backtab);
    ui::press(Qt::Key_Backtab);
    ui::press(Qt::Key_Backtab);
    EXPECT_EQ(ui::focused(), bill::txt_BillAmount(w));
    ui::press(Qt::Key_Backtab);
    EXPECT_EQ(ui::focused(), static_cast<QWidget*>(g));
    ui::press(Qt::Key_Backtab);
    EXPECT_EQ(ui::focused(), static_cast<QWidget*>(bill::txt_remark(w)));
    EXPECT_EQ(g->Rows(), 4);
    delete w;

    const char* past[] = {"txt_BillAmount", "btn_DeleteRow", "btn_addRow", "btn_searchGoods"};
    for (int n = 0; n < int(std::size(past)); ++n) {
        SCOPED_TRACE(past[n]);
        frmBill* v = threeLines();
        FlexGrid* h = bill::vs_bill(v);
        const int name = h->ColIndex(QStringLiteral("goodsName"));
        // A cell open in the last line: Tab commits it and leaves.
        pressCell(h, 3, name, Qt::LeftButton);
        ui::type(QStringLiteral("x"));
        ASSERT_TRUE(h->IsEditing());
        for (int k = 0; k <= n; ++k)
            ui::press(Qt::Key_Tab);
        EXPECT_FALSE(h->IsEditing());
        EXPECT_EQ(h->TextMatrix(3, name), QStringLiteral("x"));
        ASSERT_NE(ui::focused(), nullptr);
        EXPECT_EQ(ui::focused()->objectName(), QLatin1String(past[n]));
        EXPECT_EQ(h->Rows(), 4);
        scanIsANewLine(v);
        delete v;
    }
}

// Space on each push button presses it; the scan after it is a new line.
TEST_P(BillCellMovesTest, SpaceOnEachButtonPressesIt)
{
    const struct {
        const char* name;
        bool picker;
        int linesAfter;
    } buttons[] = {
        {"the partner's ...", true, 3},
        {"btn_addRow", false, 4},
        {"btn_DeleteRow", false, 2},
        {"btn_searchGoods", true, 3},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        // Line 2 pointed at: "-" removes it.
        pressCell(g, 2, g->ColIndex(QStringLiteral("goodsCode")), Qt::LeftButton);
        QPushButton* button = std::string(b.name) == "the partner's ..." ? bill::btn_searchPartner(w)
                                                                         : ui::child<QPushButton>(w, b.name);
        ui::focusOn(button);
        if (b.picker)
            DialogRunner::QueueHandler([](QDialog*) { return int(QDialog::Rejected); });
        const QString secondLine = lines(w).at(2);
        ui::press(Qt::Key_Space);
        EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
        EXPECT_EQ(g->Rows() - 1, b.linesAfter);
        if (b.linesAfter == 2) {
            EXPECT_EQ(lines(w).at(1), secondLine) << "line 2 is the one removed";
        }
        scanIsANewLine(w);
        delete w;
    }
}

// The date's calendar: Esc leaves the date as it was (whatever day the
// arrows moved to), Return picks the day, characters typed with it open go
// on as a scan with the date the box shows (the arrows' day); each time the
// next scan is a new line.
TEST_P(BillCellMovesTest, AScanAfterTheDatesCalendar)
{
    const struct {
        const char* name;
        Qt::Key end;
        int days;
    } cases[] = {{"Esc", Qt::Key_Escape, 0}, {"Return", Qt::Key_Return, 1}, {"a scan", Qt::Key_unknown, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmBill* w = threeLines();
        QDateEdit* date = bill::dt_createDate(w);
        date->setDate(QDate(2026, 12, 16));
        ui::openCalendar(date);
        ui::press(Qt::Key_Right);
        EXPECT_EQ(date->date(), QDate(2026, 12, 17)) << "the day moved to shows at once";
        if (c.end != Qt::Key_unknown) {
            ui::press(c.end);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        scanIsANewLine(w);
        EXPECT_EQ(date->date(), QDate(2026, 12, 16).addDays(c.days));
        delete w;
    }
}

// A save drops the empty line inserted between two lines and numbers the
// rest 1..n, in the grid and in the file; the scan after it is a new line.
TEST_P(BillCellMovesTest, ASaveThatDropsAnEmptyLineNumbersTheRest)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    pressCell(g, 2, g->ColIndex(QStringLiteral("goodsName")), Qt::LeftButton);
    ui::press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(g->Rows(), 5);
    MsgBox::QueueAnswer(MsgAnswer::Yes);
    ui::clickToolbar(w, "save");
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    ASSERT_EQ(g->Rows(), 4);
    QStringList numbers;
    for (int r = 1; r < g->Rows(); ++r)
        numbers << g->TextMatrix(r, 0);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    const QString stored =
        scalar(QStringLiteral("select group_concat(line, ',') from (select rowNo || '|' || goodsCode as line "
                              "from %1 order by rowNo)")
                   .arg(table("detail")))
            .toString();
    EXPECT_EQ(stored, QStringLiteral("1|6901,2|6903,3|6905"));
    scanIsANewLine(w);
    delete w;
}

// A save or a delete refused because the bill was audited elsewhere leaves
// the mark showing the bill as stored: 已审核, and the button 反审.
TEST_P(BillCellMovesTest, TheAuditMarkShowsTheStoredBillAfterARefusal)
{
    frmBill* w = savedThreeLines();
    const auto* stamp = ui::child<QLabel>(w, "img_pass");
    const auto* noStamp = ui::child<QLabel>(w, "img_nopass");
    const struct {
        const char* button;
        const char* refusal;
    } acts[] = {{"save", "当前单据已审核,不能保存!"}, {"delete", "当前单据已审核,不能删除!"}};
    for (const auto& act : acts) {
        SCOPED_TRACE(act.button);
        w->set_PassInfor(0);
        exec(QStringLiteral("update %1 set ispass=1").arg(table("head")));
        MsgBox::QueueAnswer(MsgAnswer::Yes);
        ui::clickToolbar(w, act.button);
        EXPECT_EQ(MsgBox::LastText(), QString::fromUtf8(act.refusal));
        EXPECT_TRUE(stamp->isVisible());
        EXPECT_FALSE(noStamp->isVisible());
        EXPECT_EQ(bill::passAction(w)->text(), QStringLiteral("反审"));
        scanIsANewLine(w);
        exec(QStringLiteral("update %1 set ispass=0").arg(table("head")));
    }
    EXPECT_EQ(MsgBox::PendingAnswers(), 0);
    delete w;
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BillCellMovesTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), directionName);

} // namespace
