#include "DateBox.h"
#include "DateDriver.h"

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

} // namespace
