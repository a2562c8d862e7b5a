#include "DateBox.h"
#include "DateDriver.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A date box between two text boxes, as in every window that has one.
struct Holder {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = new QLineEdit(window.get());
    QDateTimeEdit* box;
    QLineEdit* after = new QLineEdit(window.get());
    explicit Holder(bool withTime)
        : box(withTime
                  ? MakeDateTimeBox(window.get(), QStringLiteral("dt"), QStringLiteral("yyyy-MM-dd HH:mm"))
                  : MakeDateBox(window.get(), QStringLiteral("dt")))
    {
        before->setObjectName(QStringLiteral("before"));
        after->setObjectName(QStringLiteral("after"));
        auto* layout = new QVBoxLayout(window.get());
        for (QWidget* w :
             {static_cast<QWidget*>(before), static_cast<QWidget*>(box), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        QWidget::setTabOrder(before, box);
        QWidget::setTabOrder(box, after);
        window->resize(300, 120);
        ui::activate(window.get());
    }
};

TEST(DateBox, ADateTypedAsWrittenIsTakenHoweverTheBoxWasReached)
{
    for (const bool withTime : {false, true}) {
        SCOPED_TRACE(withTime ? "date and time" : "date");
        Holder h(withTime);
        ui::checkTypedDates(h.window.get(), h.box);
    }
}

// Return takes the typed date too; Esc brings the date back; a time typed
// after the date is the box's time, a date alone keeps it.
TEST(DateBox, ReturnTakesTheTypedDateAndATimeFollowsTheDate)
{
    Holder h(true);
    h.box->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(8, 15)));
    const struct {
        const char* typed;
        Qt::Key end;
        QDateTime result;
    } cases[] = {
        {"2026-12-13", Qt::Key_Return, QDateTime(QDate(2026, 12, 13), QTime(8, 15))},
        {"2026-12-14 09:30", Qt::Key_Return, QDateTime(QDate(2026, 12, 14), QTime(9, 30))},
        {"2027/1/2", Qt::Key_Escape, QDateTime(QDate(2026, 12, 14), QTime(9, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::clickDatePart(h.box, 1);
        ui::type(QString::fromLatin1(c.typed));
        ui::press(c.end);
        EXPECT_EQ(h.box->dateTime(), c.result);
        EXPECT_EQ(ui::focused(), static_cast<QWidget*>(h.box));
        EXPECT_EQ(h.after->text(), QString());
    }
}

// A time typed on a keyboard: Shift is pressed alone for ":" (and a clerk
// may touch Ctrl or Alt on the way); a key that types nothing ends nothing,
// so the date and time typed is taken, with no beep.
TEST(DateBox, AKeyWithNoTextNeverEndsTheTyping)
{
    const Qt::Key lone[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt};
    for (const Qt::Key key : lone) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Holder h(true);
        h.box->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(8, 15)));
        ui::clickDatePart(h.box, 1);
        ui::type(QStringLiteral("2027-03-14"));
        ui::press(key);
        ui::type(QStringLiteral(" 08:05"));
        EXPECT_EQ(h.box->findChild<QLineEdit*>()->text(), QStringLiteral("2027-03-14 08:05"));
        ui::press(Qt::Key_Tab);
        EXPECT_EQ(h.box->dateTime(), QDateTime(QDate(2027, 3, 14), QTime(8, 5)));
        EXPECT_EQ(ui::focused(), static_cast<QWidget*>(h.after));
    }
    // The date box alone, too.
    Holder d(false);
    d.box->setDate(QDate(2026, 12, 12));
    ui::clickDatePart(d.box, 1);
    ui::type(QStringLiteral("2026"));
    ui::press(Qt::Key_Shift);
    ui::type(QStringLiteral("-12-13"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(d.box->date(), QDate(2026, 12, 13));
}

// The drop-down calendar: the arrow keys show the day they reach at once;
// Esc closes it with the date as it was, Return picks the day. The box
// keeps the focus.
TEST(DateBox, EscInTheCalendarLeavesTheDateAsItWas)
{
    for (const bool withTime : {false, true}) {
        SCOPED_TRACE(withTime ? "date and time" : "date");
        Holder h(withTime);
        const QDateTime was(QDate(2026, 12, 16), QTime(8, 15));
        const struct {
            Qt::Key end;
            QDateTime result;
        } cases[] = {{Qt::Key_Escape, was}, {Qt::Key_Return, was.addDays(1)}};
        for (const auto& c : cases) {
            h.box->setDateTime(was);
            ui::openCalendar(h.box);
            ui::press(Qt::Key_Right);
            EXPECT_EQ(h.box->date(), QDate(2026, 12, 17));
            ui::press(c.end);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(h.box->dateTime(), withTime ? c.result : QDateTime(c.result.date(), h.box->time()));
            EXPECT_EQ(ui::focused(), static_cast<QWidget*>(h.box));
        }
    }
}

} // namespace
