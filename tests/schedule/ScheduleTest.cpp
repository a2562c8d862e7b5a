/*
 * Google Test cases for the schedule feature: the data access for entries and settings, the
 * month-layout and mark helpers, and the calendar, editor, list and lock-screen windows driven by
 * simulated keys and clicks. Each ScheduleTest case starts from DbTest's database fixture. In it
 * user 1 is logged in, the clock is pinned to 9:30 on 31 January 2012, and the quit hook counts
 * calls instead of ending the program. TearDown undoes these steps in reverse order. Message-box
 * answers are set with answer() before the action that asks, and the texts shown are read back
 * through MsgBox. Modal dialogs opened by the calendar are taken over by DialogRunner handlers.
 */
#include "CalendarMonth.h"
#include "Clock.h"
#include "DialogRunner.h"
#include "FlexGrid.h"
#include "FrmCalendar.h"
#include "FrmLockSystem.h"
#include "MonthCalendar.h"
#include "ScheduleHelpers.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "dal_events.h"
#include "dal_setting.h"
#include "frmEvents.h"
#include "frmMain.h"
#include "frm_qjcx.h"
#include "sqlHelper.h"

#include "UpDown.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <limits>

namespace
{

// Fixture for every TEST_F here; quits lets a test check that the program would have ended without
// ending the test run.
class ScheduleTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        loginAs(1);
        // Pinning the clock makes "today" 31 January 2012 at 9:30: the calendar opens on that day,
        // and the editor takes 9:30 as the time for a double-clicked day.
        Clock::SetFixed(QDateTime(QDate(2012, 1, 31), QTime(9, 30)));
        SetScheduleQuitHook([this] { ++quits; });
    }
    void TearDown() override
    {
        // Clearing the hook and resetting the clock before the base teardown keeps neither from
        // reaching a later test.
        SetScheduleQuitHook({});
        Clock::Reset();
        DbTest::TearDown();
    }
    // Stores entries on one day, with the given labels in start-time order.
    void addEntries(const QString& day, const QStringList& labels)
    {
        for (int i = 0; i < labels.size(); ++i) {
            m_events m;
            m.eventContent = QStringLiteral("entry %1").arg(i + 1);
            // Hours start at 8 and step by one per label, wrapping after ten: label 11 is back at
            // 08:00, so start-time order holds only for up to ten labels per call. Width 2 with a
            // zero fill gives "08", "09", "10".
            m.createTime = day + QStringLiteral(" %1:00:00").arg(8 + i % 10, 2, 10, QLatin1Char('0'));
            m.flgType = labels.at(i);
            m.isstart = true;
            m.createUserId = 1;
            // An ASSERT inside a helper returns from the helper only; the calling test carries on
            // after a failed add, though the failure is recorded.
            ASSERT_TRUE(dal_events().Add(m).isResult);
        }
    }
    // Incremented by the quit hook set in SetUp; read by the lock-screen test.
    int quits = 0;
};

TEST_F(ScheduleTest, EntriesRoundTripAndKeepTheirCreator)
{
    m_events m;
    // Quotes, an at sign, a bar and a percent sign check that the text is stored exactly as given
    // and not taken as part of the query.
    m.eventContent = QStringLiteral("盘点 'A' @flgType | 50%");
    m.createTime = QStringLiteral("2012-05-03 14:20:00");
    m.flgType = QStringLiteral("重要");
    m.isstart = true;
    m.createUserId = 7;
    ASSERT_TRUE(dal_events().Add(m).isResult);
    // Add writes the new id back into m; on an empty table the first id is 1.
    EXPECT_EQ(m.id, 1);

    m_events read = dal_events().GetModel(1);
    EXPECT_EQ(read.eventContent, m.eventContent);
    EXPECT_EQ(read.createTime, m.createTime);
    EXPECT_EQ(read.flgType, m.flgType);
    EXPECT_TRUE(read.isstart);
    EXPECT_EQ(read.createUserId, 7);

    read.createUserId = 1; // another user edits it
    read.isstart = false;
    read.eventContent = QStringLiteral("changed");
    // Update writes the content and the started flag but not the creator, which stays 7.
    ASSERT_TRUE(dal_events().Update(read).isResult);
    read = dal_events().GetModel(1);
    EXPECT_EQ(read.createUserId, 7);
    EXPECT_FALSE(read.isstart);
    EXPECT_EQ(read.eventContent, QStringLiteral("changed"));

    // A missing id gives a default model (id 0, empty text, isstart false) instead of failing.
    const m_events missing = dal_events().GetModel(99);
    EXPECT_EQ(missing.id, 0);
    EXPECT_TRUE(missing.eventContent.isEmpty());
    EXPECT_FALSE(missing.isstart);
    m_events gone = missing;
    gone.id = 99;
    // Update reports a missing row through its message text and writes nothing; Delete of the same
    // id returns false.
    EXPECT_EQ(dal_events().Update(gone).str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_FALSE(dal_events().Delete(99).isResult);
}

TEST_F(ScheduleTest, NewIdsFollowTheLargestAndDeleteMoreTakesAList)
{
    // Ids 1, 2 and 5 leave a gap at 3 and 4; Add takes the largest id plus one, 6, not the first
    // free one.
    exec(QStringLiteral("INSERT INTO tb_events (id, eventContent, createTime, flgType, isStart) VALUES "
                        "(1,'a','2012-01-01 08:00:00','一般',1),(2,'b','2012-01-01 08:00:00','一般',1),"
                        "(5,'c','2012-01-01 08:00:00','一般',1)"));
    m_events m;
    m.eventContent = QStringLiteral("d");
    m.createTime = QStringLiteral("2012-01-02 08:00:00");
    ASSERT_TRUE(dal_events().Add(m).isResult);
    EXPECT_EQ(m.id, 6);
    // DeleteMore takes the ids as one comma-separated string; after 1, 5 and 6 go, only row 2 is
    // left.
    EXPECT_TRUE(dal_events().DeleteMore(QStringLiteral("1,5,6")).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_events")), 1);
    // A string that is not a plain id list is refused as a whole and removes nothing, so the count
    // stays 1.
    EXPECT_FALSE(dal_events().DeleteMore(QStringLiteral("2) or (1=1")).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_events")), 1);
}

// Ids past 32 bits: another program's entry at 2^32 + 1 (which 32 bits would
// read as entry 1) is read, saved and deleted from the list as itself; a
// setting row is added after another program's row at the top of 32 bits,
// and after one at the top of 64 bits under an id above 0.
TEST_F(ScheduleTest, EntriesAndSettingsPast32BitsKeepTheirOwnIds)
{
    // 2^32 + 1 = 4294967297; cut to 32 bits it becomes 1, the id of the other row inserted below.
    constexpr qint64 kWide = (qint64(1) << 32) + 1;
    exec(
        QStringLiteral("INSERT INTO tb_events (id, eventContent, createTime, createUserId, flgType, isStart) "
                       "VALUES (1,'one','2012-01-20 08:00:00',1,'一般',1),"
                       "(%1,'wide','2012-01-20 09:00:00',%1,'一般',1)")
            .arg(kWide));
    // Both id and createUserId hold the wide value, so both must be read as 64-bit numbers.
    m_events read = dal_events().GetModel(kWide);
    EXPECT_EQ(read.id, kWide);
    EXPECT_EQ(read.createUserId, kWide);
    read.eventContent = QStringLiteral("wide changed");
    ASSERT_TRUE(dal_events().Update(read).isResult);
    // Row 1 keeping its text shows the update went to the wide row and not to the row its low 32
    // bits name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT eventContent FROM tb_events WHERE id=1")).toString(), "one");

    frm_qjcx list;
    list.chk_date->setChecked(false);
    list.btn_search_Click();
    ui::activate(&list);
    QTreeWidgetItem* wide = nullptr;
    // Rows are matched by the full decimal id in column 0, so a row shown under a cut id would not
    // match and the ASSERT below would stop the test.
    for (int i = 0; i < list.listview_List->topLevelItemCount(); ++i)
        if (list.listview_List->topLevelItem(i)->text(0) == QString::number(kWide))
            wide = list.listview_List->topLevelItem(i);
    ASSERT_NE(wide, nullptr);
    list.listview_List->setCurrentItem(wide);
    ui::focusOn(list.listview_List);
    // Yes is set before the Delete press that raises the confirmation.
    answer(MsgAnswer::Yes);
    ui::press(Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("tb_events"), QStringLiteral("id=%1").arg(kWide)), 0);
    EXPECT_EQ(count(QStringLiteral("tb_events"), QStringLiteral("id=1")), 1);

    // 2147483647 is the largest 32-bit signed value; the other is the largest 64-bit one, where
    // adding 1 has no room.
    for (const qint64 top : {qint64(2147483647), std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(top);
        // Each pass starts from one row of another key holding the top id, so Update must add a
        // new viewType row beside it.
        exec(QStringLiteral("DELETE FROM tb_setting"));
        exec(QStringLiteral("INSERT INTO tb_setting (id, setKey, setValue) VALUES (%1, 'other', 'x')")
                 .arg(top));
        m_setting s;
        s.setKey = QStringLiteral("viewType");
        s.setValue = QStringLiteral("图标显示");
        ASSERT_TRUE(dal_setting().Update(s).isResult);
        const m_setting stored = dal_setting().GetModel(QStringLiteral("viewType"));
        EXPECT_EQ(stored.setValue, QStringLiteral("图标显示"));
        EXPECT_GT(stored.id, 0);
        if (top == 2147483647) {
            // At the 32-bit top the new id is 2147483648, one past what a 32-bit int holds; at the
            // 64-bit top only a positive id is required.
            EXPECT_EQ(stored.id, top + 1);
        }
    }
}

// Entries 2^53 and 2^53 + 1 (which a double reads as one number): the editor
// loads and saves the second as itself, and the list deletes it alone.
TEST_F(ScheduleTest, EntriesPastADoubleAreEditedAndDeletedAsThemselves)
{
    // 2^53 = 9007199254740992 is where doubles stop holding every integer: 2^53 + 1 rounds to
    // 2^53, so an id passed through a double would reach the first row.
    constexpr qint64 kFirst = qint64(1) << 53;
    exec(
        QStringLiteral("INSERT INTO tb_events (id, eventContent, createTime, createUserId, flgType, isStart) "
                       "VALUES (%1,'first','2012-01-20 08:00:00',1,'一般',1),"
                       "(%2,'second','2012-01-20 09:00:00',1,'一般',1)")
            .arg(kFirst)
            .arg(kFirst + 1));
    const auto content = [&](qint64 id) {
        return scalar(QStringLiteral("SELECT eventContent FROM tb_events WHERE id=%1").arg(id)).toString();
    };
    {
        frmEvents editor;
        editor.txt_id->setText(QString::number(kFirst + 1));
        // The editor loads the entry named by txt_id; "second" in the text box shows the id was
        // not rounded.
        editor.load_EventsContent();
        EXPECT_EQ(editor.txt_content->toPlainText(), QStringLiteral("second"));
        ui::activate(&editor);
        ui::focusOn(editor.txt_content);
        ui::type(QStringLiteral(" 改过"));
        answer(MsgAnswer::Yes);
        ui::press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(content(kFirst + 1).contains(QStringLiteral("改过")))
            << content(kFirst + 1).toStdString();
        // The neighbour at 2^53 keeps its text, so the save reached 2^53 + 1 only.
        EXPECT_EQ(content(kFirst), QStringLiteral("first"));
    }
    // Same path as the 32-bit case: find the row by its full id, answer Yes, press Delete; the
    // first row must survive.
    frm_qjcx list;
    list.chk_date->setChecked(false);
    list.btn_search_Click();
    ui::activate(&list);
    QTreeWidgetItem* second = nullptr;
    for (int i = 0; i < list.listview_List->topLevelItemCount(); ++i)
        if (list.listview_List->topLevelItem(i)->text(0) == QString::number(kFirst + 1))
            second = list.listview_List->topLevelItem(i);
    ASSERT_NE(second, nullptr);
    list.listview_List->setCurrentItem(second);
    ui::focusOn(list.listview_List);
    answer(MsgAnswer::Yes);
    ui::press(Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("tb_events"), QStringLiteral("id=%1").arg(kFirst + 1)), 0);
    EXPECT_EQ(count(QStringLiteral("tb_events"), QStringLiteral("id=%1").arg(kFirst)), 1);
}

TEST_F(ScheduleTest, ViewTypeIsStoredAndAMissingRowIsAdded)
{
    // Before anything is written, the database already holds viewType with the list-view value.
    EXPECT_EQ(dal_setting().GetModel(QStringLiteral("viewType")).setValue, QStringLiteral("列表显示"));
    exec(QStringLiteral("DELETE FROM tb_setting"));
    m_setting s;
    s.setKey = QStringLiteral("viewType");
    s.setValue = QStringLiteral("图标显示");
    // With the table emptied, Update adds the row instead of failing.
    ASSERT_TRUE(dal_setting().Update(s).isResult);
    EXPECT_EQ(dal_setting().GetModel(QStringLiteral("viewType")).setValue, QStringLiteral("图标显示"));
    s.setValue = QStringLiteral("列表显示");
    ASSERT_TRUE(dal_setting().Update(s).isResult);
    // The second Update changes the existing row rather than adding one.
    EXPECT_EQ(count(QStringLiteral("tb_setting")), 1);
}

// MonthLayout gives rows of weeks, Sunday in column 0, with empty text for cells outside the
// month.
TEST(CalendarMonth, MonthLayoutsAndLeapYears)
{
    // February 2015 begins on a Sunday and fills exactly four weeks.
    MonthCells feb = MonthLayout(2015, 2);
    EXPECT_EQ(feb[0][0], QStringLiteral("1"));
    EXPECT_EQ(feb[3][6], QStringLiteral("28"));
    // Joining row 4 gives an empty string only if every cell in it is empty, so the fifth week has
    // no days.
    EXPECT_TRUE(feb[4].join(QString()).isEmpty());
    // December 2012 begins on a Saturday and needs all six weeks.
    MonthCells dec = MonthLayout(2012, 12);
    EXPECT_EQ(dec[0][6], QStringLiteral("1"));
    EXPECT_TRUE(dec[0][5].isEmpty());
    // 31 December 2012 is a Monday, column 1 of the sixth row.
    EXPECT_EQ(dec[5][1], QStringLiteral("31"));

    const struct {
        const char* date;
        int days;
    } cases[] = {{"2000-02-01", 29}, {"2012-02-01", 29}, {"2100-02-01", 28},
                 {"2011-02-01", 28}, {"2012-04-01", 30}, {"2012-12-01", 31}};
    for (const auto& c : cases)
        EXPECT_EQ(uGetDays(QString::fromLatin1(c.date)), c.days) << c.date;
}

TEST(CalendarMonth, YearBoxTextsAreClamped)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"abc", "1998"},   {"20125", "2101"}, {"2012年", "2012"},
                 {" 2012", "2012"}, {"1997", "1998"},  {"2101", "2101"}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckedYearText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
}

TEST(CalendarMonth, DayMarksFillColumnsOfSevenAndShowMoreDots)
{
    // Builds n copies of one label joined by '^', the separator MarkLayout splits on.
    auto labels = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QStringLiteral("一般");
        return l.join(QLatin1Char('^'));
    };
    const QList<MarkBox> three = MarkLayout(QStringLiteral("一般^非常重要^重要"));
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[0].oleColor, 0x8000);
    EXPECT_EQ(three[1].oleColor, 0xC0);
    EXPECT_EQ(three[2].oleColor, 0xC00000);
    // Boxes fill columns of seven from (40, 35), 100 pixels apart down and 120 across: box 2 is
    // column 0, row 2, so y = 35 + 2 * 100 = 235.
    EXPECT_EQ(three[2].rect.topLeft(), QPoint(40, 235));

    const QList<MarkBox> eight = MarkLayout(labels(8));
    ASSERT_EQ(eight.size(), 8);
    // Box 7 starts the second column: x = 40 + 120 = 160, back at y = 35.
    EXPECT_EQ(eight[7].rect.topLeft(), QPoint(160, 35));

    const QList<MarkBox> full = MarkLayout(labels(56));
    ASSERT_EQ(full.size(), 56);
    // 56 boxes fill eight columns exactly; box 55 is column 7, row 6: x = 40 + 7 * 120 = 880, y =
    // 35 + 6 * 100 = 635.
    EXPECT_EQ(full[55].rect.topLeft(), QPoint(880, 635));

    // At 57 the last slot, box 55's place, goes to the more-dots instead; the first dot sits 9
    // pixels lower, at y = 644, in a colour of its own.
    const QList<MarkBox> more = MarkLayout(labels(57));
    ASSERT_EQ(more.size(), 55 + 12); // 55 boxes, then four columns of three dots
    EXPECT_EQ(more[55].oleColor, 0x40C0);
    EXPECT_EQ(more[55].rect.topLeft(), QPoint(880, 644));

    // An unknown label keeps the colour before it; the first one is black.
    const QList<MarkBox> odd = MarkLayout(QStringLiteral("x^重要^y"));
    EXPECT_EQ(odd[0].oleColor, 0);
    EXPECT_EQ(odd[2].oleColor, 0xC00000);
}

// A month's marked days carry their day, their count and their entries'
// labels in start-time order, whatever a label holds (a comma included).
TEST_F(ScheduleTest, MarkedDaysCarryTheirLabelsWhole)
{
    addEntries(QStringLiteral("2012-01-05"),
               {QStringLiteral("重要"), QStringLiteral("a,b"), QStringLiteral("一般")});
    addEntries(QStringLiteral("2012-01-20"), {QStringLiteral("非常重要")});
    addEntries(QStringLiteral("2012-02-01"), {QStringLiteral("一般")});
    // Only January's days come back; the entry on 1 February lies outside "2012-01".
    const QList<DayMark> marks = MonthDayMarks(QStringLiteral("2012-01"));
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].day, 5);
    EXPECT_EQ(marks[0].count, 3);
    // Labels are joined with '^', so a comma inside a label stays part of it and MarkLayout still
    // finds three.
    EXPECT_EQ(marks[0].labels, QStringLiteral("重要^a,b^一般"));
    EXPECT_EQ(MarkLayout(marks[0].labels).size(), 3);
    EXPECT_EQ(marks[1].day, 20);
    EXPECT_EQ(marks[1].count, 1);
    EXPECT_EQ(marks[1].labels, QStringLiteral("非常重要"));
}

TEST_F(ScheduleTest, CalendarOpensOnTodayAndKeepsTheDayAcrossMonths)
{
    // An entry on today's date gives the selected cell a mark picture, checked below.
    addEntries(QStringLiteral("2012-01-31"), {QStringLiteral("重要")});
    FrmCalendar w;
    ui::activate(&w);
    MonthCalendar* c = w.calendar();
    EXPECT_EQ(c->utxtYear->text(), QStringLiteral("2012"));
    EXPECT_EQ(c->uUpDownYear->value(), 2012);
    EXPECT_EQ(c->uCombMonth->currentText(), QStringLiteral("一月"));
    EXPECT_EQ(c->selectedDay, 31);
    // The grid's current cell holds 31 too, not just the selectedDay field.
    EXPECT_EQ(c->VgCalendar->TextMatrix(c->VgCalendar->Row(), c->VgCalendar->Col()), QStringLiteral("31"));
    EXPECT_FALSE(c->VgCalendar->CellPicture(c->VgCalendar->Row(), c->VgCalendar->Col()).isNull());

    // 31 January, then February of a leap year: the 29th.
    c->uCombMonth->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is raised by hand to run the month
    // change.
    emit c->uCombMonth->activated(1);
    // February 2012 has no 31st, so the day is clamped to the month's last day, 29 in a leap year.
    EXPECT_EQ(c->selectedDay, 29);

    // Up in the year box at the top of the range changes nothing.
    ui::typeInto(&w, "utxtYear", QStringLiteral("2101"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(c->uUpDownYear->value(), 2101);
    ui::press(Qt::Key_Up);
    EXPECT_EQ(c->utxtYear->text(), QStringLiteral("2101"));
    ui::press(Qt::Key_Down);
    EXPECT_EQ(c->utxtYear->text(), QStringLiteral("2100"));
    // The 29 kept from February 2012 is clamped to 28 when the year moves to 2100.
    EXPECT_EQ(c->uUpDownYear->value(), 2100);
    EXPECT_EQ(c->selectedDay, 28); // February 2100 is not a leap month

    // The today button returns to the pinned clock date, restoring both year and day.
    ui::click(&w, "btn_today");
    EXPECT_EQ(c->utxtYear->text(), QStringLiteral("2012"));
    EXPECT_EQ(c->uUpDownYear->value(), 2012);
    EXPECT_EQ(c->selectedDay, 31);
}

// Closing the older calendar window asks with No as the default button:
// Enter shrinks it to the floating window and never ends the program.
TEST_F(ScheduleTest, OlderCalendarCloseQuestionDefaultsToNo)
{
    frmMain w;
    ui::activate(&w);
    // Cancel keeps the window open, so it can be checked as still visible after close().
    answer(MsgAnswer::Cancel);
    w.close();
    ASSERT_FALSE(MsgBox::Shown().isEmpty());
    const ShownMessage& asked = MsgBox::Shown().last();
    EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(asked.defaultButton, MsgDefault::Second);
    EXPECT_TRUE(w.isVisible());
}

// The older calendar window comes up in the middle of the screen, with every
// toolbar button inside the window and none pushed into the overflow.
TEST_F(ScheduleTest, OlderCalendarIsCentredAndItsToolbarFits)
{
    frmMain w;
    ui::activate(&w);
    // Available geometry leaves out reserved screen areas such as task bars, so this is the centre
    // of the usable area.
    const QRect screen = w.screen()->availableGeometry();
    const QPoint offset = w.frameGeometry().center() - screen.center();
    // A few pixels either way: the frame the window system adds is not known before showing.
    EXPECT_LE(qAbs(offset.x()), 3) << w.frameGeometry().x();
    EXPECT_LE(qAbs(offset.y()), 3) << w.frameGeometry().y();

    auto* bar = w.findChild<QToolBar*>(QStringLiteral("u_toolbar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(w.rect().contains(bar->geometry())) << bar->width() << " in " << w.width();
    // Ten actions are expected; each needs a visible button lying wholly inside the bar.
    ASSERT_EQ(bar->actions().size(), 10);
    for (QAction* a : bar->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        QWidget* button = bar->widgetForAction(a);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(bar->rect().contains(button->geometry()));
    }
    // A visible extension button would mean some actions were pushed into the toolbar's overflow
    // menu.
    for (auto* extension : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(extension->isVisible());
    // The calendar keeps its whole width inside the window.
    auto* panel = w.findChild<QWidget*>(QStringLiteral("picBox_Calendar"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(w.rect().contains(panel->geometry()));
}

TEST_F(ScheduleTest, EmptyCellsCannotBeSelected)
{
    FrmCalendar w;
    ui::activate(&w);
    MonthCalendar* c = w.calendar();
    // January 2012 begins on a Sunday: row 5 ends with the 31st, row 6 is empty.
    c->VgCalendar->Select(6, 3);
    EXPECT_EQ(c->selectedDay, 31);
    EXPECT_EQ(c->VgCalendar->TextMatrix(c->VgCalendar->Row(), c->VgCalendar->Col()), QStringLiteral("31"));
}

TEST_F(ScheduleTest, DoubleClickOpensTheListOnAMarkedDayAndTheEditorOnAnEmptyOne)
{
    addEntries(QStringLiteral("2012-01-31"), {QStringLiteral("一般"), QStringLiteral("重要")});
    addEntries(QStringLiteral("2012-01-05"), {QStringLiteral("一般")});
    FrmCalendar w;
    ui::activate(&w);
    MonthCalendar* c = w.calendar();

    int listed = -1;
    // The handler stands in for the next dialog's modal loop and returns Rejected, so the test
    // goes on without a window waiting for input.
    DialogRunner::QueueHandler([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frm_qjcx"));
        listed = d->findChild<QTreeWidget*>(QStringLiteral("listview_List"))->topLevelItemCount();
        return int(QDialog::Rejected);
    });
    // Today, the 31st, is selected and holds two entries, so double-click opens the list, which
    // shows both.
    emit c->VgCalendar->DblClick();
    EXPECT_EQ(listed, 2);

    // The 10th has no entries, so double-click opens the editor instead.
    c->selectDay(10);
    QDateTime editorTime;
    DialogRunner::QueueHandler([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmEvents"));
        editorTime = d->findChild<QDateTimeEdit*>(QStringLiteral("dt_time"))->dateTime();
        return int(QDialog::Rejected);
    });
    emit c->VgCalendar->DblClick();
    // The editor gets the chosen day with the pinned clock's time, 9:30.
    EXPECT_EQ(editorTime, QDateTime(QDate(2012, 1, 10), QTime(9, 30)));
}

TEST_F(ScheduleTest, EditorRefusesABlankSubjectAndSavesWithCtrlS)
{
    frmEvents editor;
    editor.dt_time->setDateTime(QDateTime(QDate(2012, 3, 4), QTime(10, 15)));
    ui::activate(&editor);
    ui::focusOn(editor.txt_content);
    // Spaces alone count as blank: the save is refused with a message and nothing is stored.
    ui::type(QStringLiteral("   "));
    ui::press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("主题内容不能为空"));
    EXPECT_EQ(count(QStringLiteral("tb_events")), 0);

    ui::type(QStringLiteral("盘点仓库"));
    // No to the save question keeps the editor open with nothing stored.
    answer(MsgAnswer::No);
    ui::press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("tb_events")), 0);
    EXPECT_TRUE(editor.isVisible());

    answer(MsgAnswer::Yes);
    ui::press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(count(QStringLiteral("tb_events")), 1);
    const m_events m = dal_events().GetModel(1);
    // The leading spaces typed earlier are stored as typed; only the blank check ignores them.
    EXPECT_EQ(m.eventContent, QStringLiteral("   盘点仓库"));
    EXPECT_EQ(m.createTime, QStringLiteral("2012-03-04 10:15:00"));
    // With no label chosen the entry gets the default label, and its creator is user 1, logged in
    // by SetUp.
    EXPECT_EQ(m.flgType, QStringLiteral("一般"));
    EXPECT_EQ(m.createUserId, 1);
    EXPECT_TRUE(editor.saved());
}

TEST_F(ScheduleTest, ListPagesInTheDatabaseAndDeletesTheLastPagesOnlyRow)
{
    QStringList labels;
    // 31 entries at 15 rows a page make ceil(31 / 15) = 3 pages of 15, 15 and 1.
    for (int i = 0; i < 31; ++i)
        labels << QStringLiteral("一般");
    addEntries(QStringLiteral("2012-01-20"), labels);
    frm_qjcx list;
    list.chk_date->setChecked(false);
    // Unchecking the date filter before searching lists every entry.
    list.btn_search_Click();
    ui::activate(&list);
    EXPECT_EQ(list.lab_recordCount->text(), QStringLiteral("记录数:31 条"));
    EXPECT_EQ(list.txt_MaxPageIndex->text(), QStringLiteral("3"));
    EXPECT_EQ(list.listview_List->topLevelItemCount(), 15);
    EXPECT_FALSE(list.btn_FirstPage->isEnabled());

    ui::click(&list, "btn_LastPage");
    EXPECT_EQ(list.txt_PageIndex->text(), QStringLiteral("3"));
    EXPECT_EQ(list.listview_List->topLevelItemCount(), 1);
    EXPECT_FALSE(list.btn_NextPage->isEnabled());
    EXPECT_FALSE(list.btn_LastPage->isEnabled());

    ui::focusOn(list.listview_List);
    answer(MsgAnswer::Yes);
    // Deleting page 3's only row leaves 30 rows, exactly 2 pages, so the index steps back to 2
    // instead of showing an empty page 3.
    ui::press(Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("tb_events")), 30);
    EXPECT_EQ(list.txt_PageIndex->text(), QStringLiteral("2"));
    EXPECT_EQ(list.txt_MaxPageIndex->text(), QStringLiteral("2"));
    EXPECT_EQ(list.listview_List->topLevelItemCount(), 15);

    // A page past the last is not kept: the box returns to 2, the last page.
    ui::typeInto(&list, "txt_PageIndex", QStringLiteral("99"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(list.txt_PageIndex->text(), QStringLiteral("2"));

    // Nothing checked, then two rows checked.
    list.findChild<QAction*>(QStringLiteral("mu_deleteSelect"))->trigger();
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("没有选中项!"));
    // Yes is set before the second trigger, whose confirmation removes the two checked rows: 30 -
    // 2 = 28.
    answer(MsgAnswer::Yes);
    list.listview_List->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list.listview_List->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list.findChild<QAction*>(QStringLiteral("mu_deleteSelect"))->trigger();
    EXPECT_EQ(count(QStringLiteral("tb_events")), 28);
}

TEST_F(ScheduleTest, SortingByTheIdColumnOrdersIdsAsNumbers)
{
    // Ids 1 to 12 make text order (1, 10, 11, 12, 2, ...) and number order differ from the second
    // row on.
    addEntries(QStringLiteral("2012-01-20"), QStringList(12, QStringLiteral("一般")));
    frm_qjcx list;
    list.chk_date->setChecked(false);
    list.btn_search_Click();
    // Emitting the header signal runs the list's own sort handler, as a click would.
    emit list.listview_List->header()->sectionClicked(0); // first click: ascending
    EXPECT_EQ(list.listview_List->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(list.listview_List->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(list.listview_List->topLevelItem(11)->text(0), QStringLiteral("12"));
}

TEST_F(ScheduleTest, LockScreenWantsTheLoggedInUsersPassword)
{
    FrmLockSystem lock;
    lock.show();
    ui::activate(&lock);
    ui::focusOn(lock.utxtPassword);
    // Two spaces count as an empty password.
    ui::type(QStringLiteral("  "));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("密码不能为空!"));
    EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("系统锁定"));

    MsgBox::ClearShown();
    ui::typeInto(&lock, "utxtPassword", QStringLiteral("wrong"));
    ui::press(Qt::Key_Return);
    // A wrong password shows no message and does not accept the dialog.
    EXPECT_TRUE(MsgBox::Shown().isEmpty());
    EXPECT_NE(lock.result(), int(QDialog::Accepted));

    // The right password of a user disabled since the login: refused in the login's words.
    exec(QStringLiteral("UPDATE tb_user SET isStart = 0 WHERE id = 1"));
    ui::typeInto(&lock, "utxtPassword", QStringLiteral("740"));
    ui::press(Qt::Key_Return);
    // One message since ClearShown: the refusal, with the critical icon and the lock screen's
    // title.
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().last().text, QStringLiteral("无效用户或密码,请重试!"));
    EXPECT_EQ(MsgBox::Shown().last().icon, MsgIcon::Critical);
    EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("系统锁定"));
    EXPECT_NE(lock.result(), int(QDialog::Accepted));
    EXPECT_TRUE(lock.isVisible());

    exec(QStringLiteral("UPDATE tb_user SET isStart = 1 WHERE id = 1"));
    ui::typeInto(&lock, "utxtPassword", QStringLiteral("740"));
    // The box masks input, one '*' per character typed.
    EXPECT_EQ(lock.utxtPassword->displayText(), QStringLiteral("***"));
    ui::press(Qt::Key_Return);
    // With the user enabled again, the same password accepts the dialog.
    EXPECT_EQ(lock.result(), int(QDialog::Accepted));

    FrmLockSystem again;
    again.show();
    ui::activate(&again);
    ui::focusOn(again.utxtPassword);
    // Escape on a fresh lock screen calls the quit hook once instead of ending the program.
    ui::press(Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
}

} // namespace

// Pictures of the calendar with marks and of the lock screen, for a person to
// look at: WMS_SCREENSHOT_DIR names the folder (the test does nothing without it).
TEST_F(ScheduleTest, Screenshots)
{
    // GTEST_SKIP reports the case as skipped rather than passed.
    const QString dir = qEnvironmentVariable("WMS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    addEntries(QStringLiteral("2012-01-05"),
               {QStringLiteral("一般"), QStringLiteral("非常重要"), QStringLiteral("重要")});
    // Nine entries spill into a second column of marks; 57 on the 20th is one past the 56 that
    // fit, so the more-dots show.
    addEntries(QStringLiteral("2012-01-12"), QStringList(9, QStringLiteral("重要")));
    addEntries(QStringLiteral("2012-01-20"), QStringList(57, QStringLiteral("一般")));
    FrmCalendar w;
    ui::activate(&w);
    w.grab().save(dir + QStringLiteral("/calendar.png"));
    FrmLockSystem lock;
    ui::activate(&lock);
    lock.grab().save(dir + QStringLiteral("/lock.png"));
    // The older calendar window on the whole screen, to see where it comes up.
    frmMain older;
    ui::activate(&older);
    // The wait gives the window system time to place and draw the window before grabWindow(0)
    // takes the entire screen.
    QTest::qWait(200);
    older.screen()->grabWindow(0).save(dir + QStringLiteral("/older-calendar-screen.png"));
}
