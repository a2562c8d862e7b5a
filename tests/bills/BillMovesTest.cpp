#include "BillMovesFixture.h"

#include "DialogRunner.h"
#include "FlexGrid.h"
#include "GridDriver.h"
#include "MsgBox.h"
#include "UiDriver.h"
#include "frmBill.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <functional>

namespace
{

using namespace bill_moves;

// The bill window's moves, walked as a clerk makes them: a click or a
// right-click on each part of the window, then a key or a command, then a
// scan. The scan is a new line unless the clerk put the focus where typing
// belongs, a command acts on the line pointed at last, and no other line
// changes.
class BillMovesTest : public BillMovesFixture
{
};

// A place the clerk presses: its widget and point, the line it points at (0:
// none) and whether it takes no keys at all.
struct Place {
    const char* name;
    const char* part; // the row of the table of moves it presses
    std::function<std::pair<QWidget*, QPoint>(frmBill*)> where;
    int pointsAt;
    bool blank;
};

std::pair<QWidget*, QPoint> centre(QWidget* w)
{
    return {w, w->rect().center()};
}

std::pair<QWidget*, QPoint> cell(frmBill* w, int row, const char* key)
{
    FlexGrid* g = bill::vs_bill(w);
    const QModelIndex index = g->model()->index(row - g->FixedRows(), g->ColIndex(QLatin1String(key)));
    return {g->viewport(), g->visualRect(index).center()};
}

QLabel* label(frmBill* w, const char* text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(text))
            return l;
    ADD_FAILURE() << text;
    return nullptr;
}

const Place kPlaces[] = {
    {"a name cell", "Cell", [](frmBill* w) { return cell(w, 2, "goodsName"); }, 2, false},
    {"a code cell", "FixedCell", [](frmBill* w) { return cell(w, 2, "goodsCode"); }, 2, false},
    {"a row number", "RowNumber",
     [](frmBill* w) {
         FlexGrid* g = bill::vs_bill(w);
         return std::pair<QWidget*, QPoint>(g->viewport(), g->visualRect(g->model()->index(1, 0)).center());
     },
     2, true},
    {"the header", "GridBlank",
     [](frmBill* w) {
         QHeaderView* h = bill::vs_bill(w)->horizontalHeader();
         return std::pair<QWidget*, QPoint>(h->viewport(), QPoint(h->sectionViewportPosition(7) + 5, 5));
     },
     0, true},
    {"below the rows", "GridBlank",
     [](frmBill* w) {
         FlexGrid* g = bill::vs_bill(w);
         return std::pair<QWidget*, QPoint>(g->viewport(), QPoint(30, g->viewport()->height() - 5));
     },
     0, true},
    {"the partner", "ReadOnly", [](frmBill* w) { return centre(bill::txt_partnerName(w)); }, 0, false},
    {"the partner's ...", "Button", [](frmBill* w) { return centre(bill::btn_searchPartner(w)); }, 0, false},
    {"the account tag", "PickList", [](frmBill* w) { return centre(bill::cobo_accountType(w)); }, 0, false},
    {"the bill type", "PickList", [](frmBill* w) { return centre(bill::cobo_billType(w)); }, 0, false},
    {"the bill number", "ReadOnly", [](frmBill* w) { return centre(bill::txt_billNo(w)); }, 0, false},
    {"the partner's bill number", "Field", [](frmBill* w) { return centre(bill::txt_ubillNo(w)); }, 0, false},
    {"the remark", "Field", [](frmBill* w) { return centre(bill::txt_remark(w)); }, 0, false},
    {"the date's year", "Date",
     [](frmBill* w) {
         auto* edit = bill::dt_createDate(w)->findChild<QLineEdit*>();
         return std::pair<QWidget*, QPoint>(edit, QPoint(6, edit->height() / 2));
     },
     0, false},
    {"the creator", "ReadOnly", [](frmBill* w) { return centre(bill::txt_creator(w)); }, 0, false},
    {"a caption", "Blank", [](frmBill* w) { return centre(label(w, "原始单号:")); }, 0, true},
    {"the title band", "Blank",
     [](frmBill* w) { return centre(w->findChild<QWidget*>(QStringLiteral("pic_title"))); }, 0, true},
    {"the code box", "Field", [](frmBill* w) { return centre(bill::txt_GoodsCode(w)); }, 0, false},
    {"the quantity", "Field", [](frmBill* w) { return centre(bill::txt_Qty(w)); }, 0, false},
    {"the price", "Field", [](frmBill* w) { return centre(bill::txt_price(w)); }, 0, false},
    {"the location", "PickList", [](frmBill* w) { return centre(bill::cobo_location(w)); }, 0, false},
    {"the bill's amount", "ReadOnly", [](frmBill* w) { return centre(bill::txt_BillAmount(w)); }, 0, false},
    {"the key hints", "Blank",
     [](frmBill* w) { return centre(w->findChild<QLabel*>(QStringLiteral("lab_keys"))); }, 0, true},
};

// A press of the left or right button at the place; a menu or list it
// opens is left with Esc, as a clerk who changes their mind does. The
// buttons' own commands are walked below.
void pressAt(frmBill* w, const Place& p, Qt::MouseButton button)
{
    const auto [target, point] = p.where(w);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(target, button, {}, point);
    QTest::mouseRelease(target, button, {}, point);
    QApplication::processEvents();
    QApplication::processEvents();
}

// The control that takes typing, where the focus stands.
bool takesTyping(frmBill* w, QWidget* focus)
{
    if (!focus)
        return false;
    // A cell takes it where its column does; an open editor always.
    if (focus == bill::vs_bill(w))
        return typingColumn(w, bill::vs_bill(w)->Col());
    if (bill::vs_bill(w)->isAncestorOf(focus))
        return true;
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        return !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget());
    return focus == bill::txt_remark(w) || focus == bill::dt_createDate(w);
}

bool isButton(QWidget* w)
{
    return qobject_cast<QPushButton*>(w) != nullptr;
}

// The keys a clerk presses after pointing somewhere.
const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
} kKeys[] = {
    {"no key", Qt::Key_unknown, {}},
    {"Tab", Qt::Key_Tab, {}},
    {"Shift+Tab", Qt::Key_Backtab, {}},
    {"Return", Qt::Key_Return, {}},
    {"Esc", Qt::Key_Escape, {}},
    {"Delete", Qt::Key_Delete, {}},
    {"7", Qt::Key_7, {}},
    {"-", Qt::Key_Minus, {}},
    {"/", Qt::Key_Slash, {}},
    {"F3", Qt::Key_F3, {}},
    {"F5", Qt::Key_F5, {}},
    {"F6", Qt::Key_F6, {}},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
};

// A scan where the focus stands: a new line unless the focus is where
// typing belongs; there at most the current line (the focus in the grid) or
// the one box typed into takes it, and no other line changes.
void checkScan(frmBill* w, QWidget* focus, bool typing)
{
    const QStringList before = lines(w);
    const QStringList heads = boxes(w);
    const int current = bill::vs_bill(w)->Row();
    const bool inGrid = focus == bill::vs_bill(w) || bill::vs_bill(w)->isAncestorOf(focus);
    const std::string focusName = focus ? focus->objectName().toStdString() : "none";
    scan("6909");
    const QStringList after = lines(w);
    if (!typing) {
        ASSERT_EQ(after.size(), before.size() + 1) << focusName;
        EXPECT_EQ(after.mid(0, before.size()), before);
        EXPECT_TRUE(after.last().startsWith(QStringLiteral("4|")) &&
                    after.last().contains(QStringLiteral("|6909|")))
            << after.last().toStdString();
    } else {
        // Typed where the clerk chose: at most the current line takes it.
        ASSERT_EQ(after.size(), before.size());
        for (int r = 0; r < before.size(); ++r) {
            if (r + 1 != current || !inGrid) {
                EXPECT_EQ(after.at(r), before.at(r)) << "line " << r + 1;
            }
        }
        if (!inGrid) {
            // No box but the one typed into changed.
            QStringList changed;
            const QStringList now = boxes(w);
            for (int i = 0; i < heads.size() && i < now.size(); ++i)
                if (heads.at(i) != now.at(i))
                    changed << now.at(i);
            EXPECT_LE(changed.size(), 1) << changed.join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST_P(BillMovesTest, EachPressAndKeyLeavesTheScanWhereTheClerkPutTheFocus)
{
    for (const Place& p : kPlaces) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            for (const auto& k : kKeys) {
                SCOPED_TRACE(std::string(button == Qt::LeftButton ? "click on " : "right-click on ") +
                             p.name + " (" + p.part + "), " + k.name);
                frmBill* w = threeLines();
                if (isButton(p.where(w).first) && button == Qt::LeftButton) {
                    delete w;
                    continue; // a button's click is its command, walked below
                }
                const int rowBefore = bill::vs_bill(w)->Row();
                pressAt(w, p, button);
                closePopups();
                // The line pointed at is current; a press elsewhere keeps the current one.
                EXPECT_EQ(bill::vs_bill(w)->Row(), p.pointsAt ? p.pointsAt : rowBefore);
                // A right-click on a line and a press on a part that takes no
                // typing send the focus to the code box.
                if (p.blank || (p.pointsAt && button == Qt::RightButton)) {
                    EXPECT_EQ(ui::focused(), bill::txt_GoodsCode(w));
                } else if (button == Qt::LeftButton) {
                    // The clerk chose the control (the grid for its cell).
                    QWidget* pressed = p.where(w).first;
                    QWidget* f = ui::focused();
                    ASSERT_NE(f, nullptr);
                    EXPECT_TRUE(f == pressed || f->isAncestorOf(pressed)) << f->objectName().toStdString();
                }
                // Return on a focused "..." presses it: its picker is left with nothing picked.
                const bool picker = k.key == Qt::Key_Return && (ui::focused() == bill::btn_searchPartner(w) ||
                                                                ui::focused() == bill::btn_searchGoods(w));
                if (picker)
                    DialogRunner::QueueHandler([](QDialog*) { return int(QDialog::Rejected); });
                if (k.key != Qt::Key_unknown)
                    ui::press(k.key, k.mods);
                EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
                closePopups();
                QWidget* focus = ui::focused();
                const bool typing = takesTyping(w, focus) && !(focus == bill::txt_GoodsCode(w) &&
                                                               bill::txt_GoodsCode(w)->text().isEmpty());
                checkScan(w, focus, typing);
                EXPECT_EQ(MsgBox::Failures(), QStringList());
                MsgBox::ClearShown();
                delete w;
            }
        }
    }
}

// The goods ids of the rows that hold a line, in grid order.
QList<qint64> goodsIds(frmBill* w)
{
    QList<qint64> ids;
    for (int r = 1; r < bill::vs_bill(w)->Rows(); ++r)
        if (w->lineIds(r).goodsId)
            ids << w->lineIds(r).goodsId;
    return ids;
}

// A right-click on the line pointed at (the header when none), then the
// menu's entry.
void menuEntry(frmBill* w, int row, const char* entry)
{
    FlexGrid* g = bill::vs_bill(w);
    if (row) {
        const auto [target, point] = cell(w, row, "goodsName");
        ui::rightClickAt(target, point);
    } else {
        QHeaderView* h = g->horizontalHeader();
        ui::rightClickAt(h->viewport(), QPoint(h->sectionViewportPosition(7) + 5, 5));
    }
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* action = w->findChild<QAction*>(QString::fromLatin1(entry));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
}

// A picker, left with nothing picked.
void rejectPicker()
{
    DialogRunner::QueueHandler([](QDialog*) { return int(QDialog::Rejected); });
}

enum class Effect { None, RemovePointed, Emptied };
enum class Where { Any, Grid, Elsewhere };
// Each command, with the answers and pickers it meets and its effect on
// the lines.
const struct {
    const char* name;
    Where where;
    std::function<void(frmBill*, int pointed)> run;
    Effect effect;
} kCommands[] = {
    {"新增", Where::Any,
     [](frmBill* w, int) {
         MsgBox::QueueAnswer(MsgAnswer::Yes); // the typed lines are given up
         ui::clickToolbar(w, "add");
     },
     Effect::Emptied},
    {"保存", Where::Any,
     [](frmBill* w, int) {
         MsgBox::QueueAnswer(MsgAnswer::Yes);
         ui::clickToolbar(w, "save");
         EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
     },
     Effect::None},
    {"删除", Where::Any, [](frmBill* w, int) { ui::clickToolbar(w, "delete"); }, Effect::None},
    {"审核", Where::Any, [](frmBill* w, int) { ui::clickToolbar(w, "pass"); }, Effect::None},
    {"打印", Where::Any, [](frmBill* w, int) { ui::clickToolbar(w, "print"); }, Effect::None},
    {"刷新", Where::Any, [](frmBill* w, int) { ui::clickToolbar(w, "refresh"); }, Effect::None},
    {"+", Where::Any, [](frmBill* w, int) { ui::click(w, "btn_addRow"); }, Effect::None},
    {"-", Where::Any, [](frmBill* w, int) { ui::click(w, "btn_DeleteRow"); }, Effect::RemovePointed},
    {"the partner's ...", Where::Any,
     [](frmBill* w, int) {
         rejectPicker();
         QTest::mouseClick(bill::btn_searchPartner(w), Qt::LeftButton);
         QApplication::processEvents();
     },
     Effect::None},
    {"the goods ...", Where::Any,
     [](frmBill* w, int) {
         rejectPicker();
         ui::click(w, "btn_searchGoods");
     },
     Effect::None},
    {"增加行", Where::Any, [](frmBill* w, int row) { menuEntry(w, row, "menu_addRow"); }, Effect::None},
    {"删除行", Where::Any, [](frmBill* w, int row) { menuEntry(w, row, "menu_deleteRow"); },
     Effect::RemovePointed},
    {"批量设置库位", Where::Any,
     [](frmBill* w, int row) {
         rejectPicker();
         menuEntry(w, row, "menu_Batch_setLocation");
     },
     Effect::None},
    {"Ctrl+D", Where::Grid, [](frmBill*, int) { ui::press(Qt::Key_D, Qt::ControlModifier); },
     Effect::RemovePointed},
    {"Ctrl+I", Where::Grid, [](frmBill*, int) { ui::press(Qt::Key_I, Qt::ControlModifier); }, Effect::None},
    {"Ctrl+A in the grid", Where::Grid, [](frmBill*, int) { ui::press(Qt::Key_A, Qt::ControlModifier); },
     Effect::None},
    {"Ctrl+A", Where::Elsewhere,
     [](frmBill*, int) {
         MsgBox::QueueAnswer(MsgAnswer::Yes);
         ui::press(Qt::Key_A, Qt::ControlModifier);
     },
     Effect::Emptied},
    {"Ctrl+S", Where::Elsewhere,
     [](frmBill*, int) {
         MsgBox::QueueAnswer(MsgAnswer::Yes);
         ui::press(Qt::Key_S, Qt::ControlModifier);
         EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
     },
     Effect::None},
    {"Ctrl+P", Where::Elsewhere, [](frmBill*, int) { ui::press(Qt::Key_P, Qt::ControlModifier); },
     Effect::None},
    {"Ctrl+F", Where::Elsewhere,
     [](frmBill*, int) {
         rejectPicker();
         ui::press(Qt::Key_F, Qt::ControlModifier);
     },
     Effect::None},
};

TEST_P(BillMovesTest, AfterEachCommandTheScanIsANewLineAndOnlyThePointedLineIsActedOn)
{
    const char* pointing[] = {"a name cell", "a row number", "the header", "the partner's bill number",
                              "a caption"};
    for (const char* name : pointing) {
        const Place& p = *std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                       [&](const Place& q) { return std::string(q.name) == name; });
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            for (const auto& c : kCommands) {
                SCOPED_TRACE(std::string(button == Qt::LeftButton ? "click on " : "right-click on ") +
                             p.name + " (" + p.part + "), " + c.name);
                frmBill* w = threeLines();
                pressAt(w, p, button);
                closePopups();
                const bool inGrid = ui::focused() == bill::vs_bill(w);
                if ((c.where == Where::Grid && !inGrid) || (c.where == Where::Elsewhere && inGrid)) {
                    delete w;
                    continue;
                }
                const int pointed = p.pointsAt ? p.pointsAt : 3;
                QList<qint64> expected = goodsIds(w);
                if (c.effect == Effect::RemovePointed)
                    expected.removeAt(pointed - 1);
                if (c.effect == Effect::Emptied)
                    expected.clear();
                c.run(w, p.pointsAt);
                EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
                EXPECT_EQ(MsgBox::PendingAnswers(), 0);
                EXPECT_EQ(goodsIds(w), expected);
                // The window's focus, where the keys go also with no window active.
                EXPECT_EQ(w->focusWidget(), bill::txt_GoodsCode(w));
                const QStringList before = lines(w);
                scan("6909");
                expected << 4;
                EXPECT_EQ(goodsIds(w), expected);
                // Only the new line (or the empty row it filled) changed.
                const QStringList after = lines(w);
                for (int r = 0; r < before.size() && r < after.size(); ++r) {
                    if (!before.at(r).startsWith(QStringLiteral("0|"))) {
                        EXPECT_EQ(after.at(r), before.at(r)) << "line " << r + 1;
                    }
                }
                EXPECT_EQ(MsgBox::Failures(), QStringList());
                MsgBox::ClearShown();
                delete w;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BillMovesTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), directionName);

} // namespace
