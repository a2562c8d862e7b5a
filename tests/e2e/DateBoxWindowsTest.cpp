#include "BillControls.h"
#include "DateDriver.h"
#include "DayFixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QScreen>

namespace
{

// The program started and logged in as admin, its frame filling the screen.
class DateBoxWindowsTest : public DayTest
{
  protected:
    void SetUp() override
    {
        DayTest::SetUp();
        ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
        frame().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ui::activate(&frame());
    }
};

// 建单日期 takes a date typed with its separators or as eight digits after a
// click on any of its parts, Tab or Shift+Tab; 原始单号 and every other box
// get none of it. Return takes the date too and goes on to the next box.
TEST_F(DateBoxWindowsTest, TheBillsDateTakesADateTypedAsWritten)
{
    menu("menu_rk");
    auto* in = window<frmImport>("frmImport");
    ASSERT_NE(in, nullptr);
    in->Import_Add(0, {});
    ui::checkTypedDates(in, bill::dt_createDate(in));

    bill::dt_createDate(in)->setDate(QDate(2026, 12, 12));
    ui::clickDatePart(bill::dt_createDate(in), 1);
    ui::type(QStringLiteral("2026-12-13"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(bill::dt_createDate(in)->date(), QDate(2026, 12, 13));
    EXPECT_EQ(bill::txt_ubillNo(in)->text(), QString());
    EXPECT_NE(ui::focused(), static_cast<QWidget*>(bill::dt_createDate(in)));
}

// The report's date conditions take a typed date the same way; the goods
// type box after them gets none of it.
TEST_F(DateBoxWindowsTest, AReportsDatesTakeADateTypedAsWritten)
{
    menu("menu_rk_bill");
    QWidget* report = WindowRegistry::instance(QStringLiteral("frm_rpt_rkHead"));
    ASSERT_NE(report, nullptr);
    for (const char* name : {"dt_createDateFrom", "dt_createDateTo"}) {
        SCOPED_TRACE(name);
        auto* box = ui::child<QDateEdit>(report, name);
        ASSERT_NE(box, nullptr);
        ui::checkTypedDates(report, box);
    }
}

// The schedule's entry dialog takes a typed date in its date and time box,
// which keeps its time, and a date and time typed as a clerk writes them;
// Esc then leaves it with nothing saved.
TEST_F(DateBoxWindowsTest, TheScheduleEntrysDateTakesADateTypedAsWritten)
{
    const int entries = count(QStringLiteral("tb_events"));
    bool checked = false;
    DialogRunner::QueueHandler([&](QDialog* calendar) {
        ui::activate(calendar);
        DialogRunner::QueueHandler([&](QDialog* entry) {
            ui::activate(entry);
            auto* box = ui::child<QDateTimeEdit>(entry, "dt_time");
            if (box) {
                const QTime time = box->time();
                ui::checkTypedDates(entry, box);
                EXPECT_EQ(box->time(), time);
                // A time typed after the date, Shift pressed alone for ":".
                ui::clickDatePart(box, 1);
                ui::type(QStringLiteral("2027-03-14 08:05"));
                ui::press(Qt::Key_Tab);
                EXPECT_EQ(box->dateTime(), QDateTime(QDate(2027, 3, 14), QTime(8, 5)));
                checked = true;
            }
            ui::activate(entry);
            ui::press(Qt::Key_Escape);
            return entry->result();
        });
        ui::click(calendar, "btn_addNew");
        ui::activate(calendar);
        ui::press(Qt::Key_Escape);
        return calendar->result();
    });
    menu("menu_Calendar");
    settle();
    EXPECT_TRUE(checked);
    EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
    EXPECT_EQ(count(QStringLiteral("tb_events")), entries);
}

} // namespace
