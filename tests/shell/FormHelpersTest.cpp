/*
 * Tests the form helpers on live widgets and on a test database. Enter, Return and the arrows move
 * the focus along the tab order, either through EnterToTab directly or through the installed
 * filter. The key-code filters OnlyNumberKey and FilterQuoteKey are checked alone and installed on
 * line edits. Other tests cover Enter pressing the focused button, where ShowPopMenu places a
 * menu, UnloadAllForms closing every top-level window except one named frm_Main, and FillComboBox
 * filling a combo box from a query result.
 */
#include "TestEnv.h"
#include "sqlHelper.h"

#include "DbError.h"
#include "FormHelpers.h"

#include "UiDriver.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// A window with name, combo box, number and remark boxes, in this tab order.
class EntryForm : public QWidget
{
  public:
    // The form is shown and the name box focused at once, because the tests read focusWidget
    // straight after.
    EntryForm()
    {
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(QStringLiteral("张三"), this);
        kind = new QComboBox(this);
        kind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        qty = new QLineEdit(QStringLiteral("12.5"), this);
        done = new QCheckBox(QStringLiteral("完成"), this);
        remark = new QLineEdit(QStringLiteral("备注"), this);
        for (QWidget* w :
             {static_cast<QWidget*>(name), static_cast<QWidget*>(kind), static_cast<QWidget*>(qty),
              static_cast<QWidget*>(done), static_cast<QWidget*>(remark)})
            layout->addWidget(w);
        show();
        name->setFocus();
    }
    QLineEdit* name;
    QComboBox* kind;
    QLineEdit* qty;
    QCheckBox* done;
    QLineEdit* remark;
};

TEST(FormHelpersTest, EnterAndArrowsMoveInTabOrder)
{
    EntryForm form;
    // A true result means EnterToTab moved the focus and used up the key; false leaves the key to
    // the widget.
    EXPECT_TRUE(EnterToTab(Qt::Key_Return, false, false, form.name));
    EXPECT_EQ(form.focusWidget(), form.kind);
    // The combo box keeps the arrows for itself; Enter moves on.
    EXPECT_FALSE(EnterToTab(Qt::Key_Down, false, false, form.kind));
    EXPECT_FALSE(EnterToTab(Qt::Key_Up, false, false, form.kind));
    EXPECT_EQ(form.focusWidget(), form.kind);
    EXPECT_TRUE(EnterToTab(Qt::Key_Enter, false, false, form.kind));
    EXPECT_EQ(form.focusWidget(), form.qty);
    // Arriving at a line edit selects all its text, so typing replaces the old value.
    EXPECT_EQ(form.qty->selectedText(), QStringLiteral("12.5"));
    // Outside a combo box, Down acts as Tab and Up as back-tab, the check box included.
    EXPECT_TRUE(EnterToTab(Qt::Key_Down, false, false, form.qty));
    EXPECT_EQ(form.focusWidget(), form.done);
    EXPECT_TRUE(EnterToTab(Qt::Key_Up, false, false, form.done));
    EXPECT_EQ(form.focusWidget(), form.qty);
    EXPECT_TRUE(EnterToTab(Qt::Key_Up, false, false, form.qty));
    EXPECT_EQ(form.focusWidget(), form.kind);

    // Stops and other keys leave the focus where it is.
    EXPECT_FALSE(EnterToTab(Qt::Key_Return, true, false, form.kind));
    // Either flag stops the move: the first flag with Return here, the second with Up.
    EXPECT_FALSE(EnterToTab(Qt::Key_Up, false, true, form.qty));
    EXPECT_FALSE(EnterToTab(Qt::Key_A, false, false, form.qty));
    EXPECT_FALSE(EnterToTab(Qt::Key_Tab, false, false, form.qty));
}

TEST(FormHelpersTest, InstalledKeysMoveTheFocus)
{
    EntryForm form;
    // Installed on the form, the filter also covers the boxes inside it.
    InstallEnterToTab(&form);
    ui::focusOn(form.name);
    ui::press(Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.kind);
    ui::press(Qt::Key_Down); // picks the next entry instead
    EXPECT_EQ(form.focusWidget(), form.kind);
    EXPECT_EQ(form.kind->currentIndex(), 1);
    ui::press(Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.qty);
    // Two Downs from the number box pass the check box and land on the remark box.
    ui::press(Qt::Key_Down);
    ui::press(Qt::Key_Down);
    EXPECT_EQ(form.focusWidget(), form.remark);
    EXPECT_EQ(form.remark->selectedText(), QStringLiteral("备注"));
    ui::press(Qt::Key_Up);
    EXPECT_EQ(form.focusWidget(), form.done);
}

TEST(FormHelpersTest, KeyCodeFilters)
{
    // Each case gives a key code, what OnlyNumberKey returns and leaves in its argument (0 means
    // refused), and what FilterQuoteKey returns. A minus sign is refused by the number filter but
    // kept by the quote filter. Straight and curly single quotes and the tilde are refused by the
    // quote filter, while double quotes pass.
    const struct {
        int in;
        int number;
        int quote;
    } cases[] = {
        {'7', '7', '7'},
        {'0', '0', '0'},
        {8, 8, 8},
        {'.', '.', '.'},
        {'-', 0, '-'},
        {'a', 0, 'a'},
        {',', 0, ','},
        {13, 0, 13},
        {'\'', 0, 0},
        {'~', 0, 0},
        {0x2018, 0, 0},
        {0x2019, 0, 0},
        {'"', 0, '"'},
        {0x4E2D, 0, 0x4E2D},
        {0x201C, 0, 0x201C},
        // Full-width keys of a Chinese input method: digits and point as they widen.
        {0xFF11, '1', 0xFF11},
        {0xFF10, '0', 0xFF10},
        {0xFF0E, '.', 0xFF0E},
        {0xFF0D, 0, 0xFF0D},
        {0xFF41, 0, 0xFF41},
    };
    for (const auto& c : cases) {
        // OnlyNumberKey takes the code by reference and rewrites it. For example, 0xFF11 comes
        // back as '1' and code becomes '1' too.
        int code = c.in;
        EXPECT_EQ(OnlyNumberKey(code), c.number) << c.in;
        EXPECT_EQ(code, c.number) << c.in;
        EXPECT_EQ(FilterQuoteKey(c.in), c.quote) << c.in;
    }
}

// Types each character as one key press, Chinese ones included.
void typeText(QWidget* w, const QString& text)
{
    // Each event carries Key_unknown with only the text, so a filter must judge by the character
    // and not by the key.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &release);
    }
}

TEST(FormHelpersTest, InstalledFiltersKeepTheTyping)
{
    QLineEdit number;
    InstallOnlyNumberKey(&number);
    ui::focusOn(&number);
    ui::type(QStringLiteral("1a2.-3,"));
    // The letter, minus sign and comma are dropped, so "1a2.-3," leaves "12.3".
    EXPECT_EQ(number.text(), QStringLiteral("12.3"));
    // Full-width keys type the digits and point they widen; a second point is refused.
    number.clear();
    ui::type(QStringLiteral("１２．５．"));
    // The second full-width point is refused because the text already holds a point.
    EXPECT_EQ(number.text(), QStringLiteral("12.5"));
    ui::press(Qt::Key_Backspace);
    EXPECT_EQ(number.text(), QStringLiteral("12."));
    ui::press(Qt::Key_A, Qt::ControlModifier); // select all is no typing
    ui::type(QStringLiteral("5"));
    // The typed "5" replaces the selected "12.".
    EXPECT_EQ(number.text(), QStringLiteral("5"));
    // One number to a box: a second point is refused, one that replaces the
    // selected point is typed.
    ui::type(QStringLiteral(".125.3.5"));
    // Traced: "5" plus ".125" gives "5.125". The next "." is refused, "3" is typed, the last "."
    // is refused and "5" is typed, leaving "5.12535".
    EXPECT_EQ(number.text(), QStringLiteral("5.12535"));
    // The selection covers just the point, so typing "." replaces it with itself and the text
    // stays the same.
    number.setSelection(1, 1);
    ui::type(QStringLiteral("."));
    EXPECT_EQ(number.text(), QStringLiteral("5.12535"));
    // The selection covers ".1", which the point replaces: "5.12535" becomes "5.2535".
    number.setSelection(1, 2);
    ui::type(QStringLiteral("."));
    EXPECT_EQ(number.text(), QStringLiteral("5.2535"));

    QLineEdit keyword;
    InstallFilterQuoteKey(&keyword);
    typeText(&keyword, QString::fromUtf16(u"O'Bri~en \u2018中\u2019\""));
    // The apostrophe, tilde and both curly single quotes are dropped; the Chinese character and
    // the double quote stay.
    EXPECT_EQ(keyword.text(), QString::fromUtf16(u"OBrien 中\""));
}

// Editing keys are no typing: Tab moves on, Delete, Backspace, the arrows,
// Home and End edit, whatever the filter lets through as characters.
TEST(FormHelpersTest, FilteredBoxesKeepTheEditingKeys)
{
    // The same keys are pressed for both filters. Traced: "500", then Home and Delete give "00".
    // End and Left put the cursor between the zeros, and "7" gives "070". Right and Backspace then
    // leave "07".
    for (const bool numbers : {true, false}) {
        SCOPED_TRACE(numbers ? "number box" : "quote filter");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        if (numbers)
            InstallOnlyNumberKey(first);
        else
            InstallFilterQuoteKey(first);
        window.show();
        ui::focusOn(first);
        ui::type(QStringLiteral("500"));
        ui::press(Qt::Key_Home);
        ui::press(Qt::Key_Delete);
        ui::press(Qt::Key_End);
        ui::press(Qt::Key_Left);
        ui::type(QStringLiteral("7"));
        ui::press(Qt::Key_Right);
        ui::press(Qt::Key_Backspace);
        EXPECT_EQ(first->text(), QStringLiteral("07"));
        ui::press(Qt::Key_Tab);
        EXPECT_EQ(ui::focused(), second);
        ui::type(QStringLiteral("10"));
        // After Tab the typing goes to the second box, which has no filter of its own.
        EXPECT_EQ(first->text(), QStringLiteral("07"));
        EXPECT_EQ(second->text(), QStringLiteral("10"));
    }
}

// Enter and Return press the focused push button in any window, once; in a
// box, Enter keeps its own meaning (here: move to the next box).
TEST(FormHelpersTest, EnterPressesTheFocusedButton)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("保存"), &window);
    auto* other = new QPushButton(QStringLiteral("取消"), &window);
    layout->addWidget(box);
    layout->addWidget(button);
    layout->addWidget(other);
    int pressed = 0;
    int otherPressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherPressed; });
    // The filter is installed only on the box, yet the button presses below still work.
    InstallEnterToTab(box);
    window.show();

    ui::focusOn(button);
    ui::press(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    // Keypad Enter counts like Return, and each press clicks the button exactly once.
    ui::press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, 2);
    button->setEnabled(false);
    ui::focusOn(other);
    // The disabled button is not clicked; only the focused one counts.
    ui::press(Qt::Key_Return);
    EXPECT_EQ(otherPressed, 1);
    EXPECT_EQ(pressed, 2);

    ui::focusOn(box);
    ui::press(Qt::Key_Return);
    // The disabled button is skipped in the tab order, so Return in the box lands on the other
    // button without clicking it.
    EXPECT_EQ(ui::focused(), other);
    EXPECT_EQ(otherPressed, 1);
}

TEST(FormHelpersTest, PopMenuPlacement)
{
    QWidget owner;
    owner.resize(400, 300);
    auto* anchor = new QWidget(&owner);
    anchor->setGeometry(10, 20, 100, 30);
    owner.show();
    QMenu menu;
    menu.addAction(QStringLiteral("项目"));

    // The anchor lies at (10,20) and is 100 by 30. The menu's x is the anchor's left plus 80 twips
    // in pixels plus 40. With a last argument of 0, y is the anchor's bottom, 50, plus 6.
    ShowPopMenu(&owner, &menu, anchor, 40, 6, 0);
    EXPECT_EQ(menu.pos(), owner.mapToGlobal(QPoint(10 + TwipsToPixels(80, &owner) + 40, 20 + 30 + 6)));
    menu.hide();
    // A non-zero last argument, 70, is used as y itself, and the 6 is ignored.
    ShowPopMenu(&owner, &menu, anchor, 0, 6, 70);
    EXPECT_EQ(menu.pos(), owner.mapToGlobal(QPoint(10 + TwipsToPixels(80, &owner), 70)));
    menu.hide();
    // Without an anchor the menu is not shown at all.
    ShowPopMenu(&owner, &menu, nullptr, 0, 0, 0);
    EXPECT_FALSE(menu.isVisible());
}

class Stubborn : public QWidget
{
  protected:
    // Refusing every close keeps this window open through UnloadAllForms.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST(FormHelpersTest, UnloadAllFormsSparesTheMainFrame)
{
    QWidget frame;
    frame.setObjectName(QStringLiteral("frm_Main"));
    frame.show();
    QPointer<QWidget> one = new QWidget;
    one->setAttribute(Qt::WA_DeleteOnClose);
    one->show();
    Stubborn stubborn;
    stubborn.show();
    QPointer<QWidget> hidden = new QWidget;
    hidden->setAttribute(Qt::WA_DeleteOnClose);
    QWidget other;
    other.setObjectName(QStringLiteral("frm_main")); // the name is compared exactly
    other.show();

    UnloadAllForms();
    // Closed windows marked delete-on-close are deleted only when the deferred deletes run, and
    // the QPointers read null only after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(one.isNull());
    // Even a window never shown is closed and deleted.
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(stubborn.isVisible());
    EXPECT_FALSE(other.isVisible());
}

class FillComboBoxTest : public DbTest
{
};

TEST_F(FillComboBoxTest, OneEntryPerRowInQueryOrder)
{
    exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"));
    // The rows hold a NULL, a name of only spaces, an embedded quote and a lone tab.
    exec(QStringLiteral("INSERT INTO t VALUES (1, '甲'), (2, NULL), (3, '   '), (4, 'O''Brien'), (5, '\t')"));
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // The column is named in capitals here, while the query returns "name".
    FillComboBox(&combo, ExecuteSql(QStringLiteral("select name from t order by id")),
                 QStringLiteral("NAME"));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    // The old entry is gone and each row gives one entry. The NULL and the spaces-only name both
    // become empty text, while the tab stays.
    EXPECT_EQ(items, (QStringList{QStringLiteral("甲"), QString(), QString(), QStringLiteral("O'Brien"),
                                  QStringLiteral("\t")}));
    // After filling, the first entry is selected.
    EXPECT_EQ(combo.currentIndex(), 0);

    FillComboBox(&combo,
                 ExecuteSql(QStringLiteral("select name from t where id > @id"),
                            ParamMap{{QStringLiteral("@id"), 99}}),
                 QStringLiteral("name"));
    // An empty result leaves the box with no entries at all.
    EXPECT_EQ(combo.count(), 0);

    // A query on a missing table ends in DbError out of this call.
    EXPECT_THROW(
        FillComboBox(&combo, ExecuteSql(QStringLiteral("select nothing from missing")), QStringLiteral("x")),
        DbError);
    // A column name the result lacks also throws DbError.
    EXPECT_THROW(
        FillComboBox(&combo, ExecuteSql(QStringLiteral("select name from t")), QStringLiteral("uname")),
        DbError);
}

} // namespace
