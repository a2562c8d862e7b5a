#pragma once

// Works a date box the way a clerk does: reached by a click on one of its
// parts, by Tab from the control before it or Shift+Tab from the one after
// it, then typed into through the focus path.

#include "UiDriver.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace ui
{

// The control Tab (next) or Shift+Tab reaches from box, outside the box.
inline QWidget* tabNeighbour(QDateTimeEdit* box, bool next)
{
    QWidget* w = box;
    for (int guard = 0; guard < 500; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == box)
            return nullptr;
        if (!box->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// A click on the part of box whose text begins at character index at.
inline void clickDatePart(QDateTimeEdit* box, int at)
{
    activate(box);
    QLineEdit* edit = box->findChild<QLineEdit*>();
    // The first point whose cursor falls after the part's first character.
    QPoint point(0, edit->height() / 2);
    while (point.x() < edit->width() && edit->cursorPositionAt(point) <= at)
        point.rx() += 1;
    QTest::mouseClick(edit, Qt::LeftButton, {}, point);
    QApplication::processEvents();
}

// Drops box's calendar down as a clerk does, by a click on its arrow at the
// box's right end; the calendar is then the open popup.
inline void openCalendar(QDateTimeEdit* box)
{
    activate(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QApplication::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the calendar is open";
}

// The texts of the window's boxes, so a test sees that typing reached no other.
inline QStringList boxTexts(QWidget* window)
{
    QStringList texts;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!qobject_cast<QDateTimeEdit*>(e->parentWidget()) && e->window() == window->window())
            texts << e->objectName() + QLatin1Char('=') + e->text();
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>())
        texts << e->objectName() + QLatin1Char('=') + e->toPlainText();
    return texts;
}

// Types a date as a clerk writes it into box, reached each way a clerk
// reaches it, and leaves it with Tab: the date becomes the one typed, no
// other box of window takes a character, and one Tab lands in the next
// control. A text that is no date leaves the date as it was, shown again.
inline void checkTypedDates(QWidget* window, QDateTimeEdit* box)
{
    QWidget* before = tabNeighbour(box, false);
    QWidget* after = tabNeighbour(box, true);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const struct {
        const char* name;
        std::function<void()> reach;
    } reaches[] = {
        {"a click on the year", [&] { clickDatePart(box, 1); }},
        {"a click on the month", [&] { clickDatePart(box, 5); }},
        {"a click on the day", [&] { clickDatePart(box, 8); }},
        {"Tab",
         [&] {
             focusOn(before);
             press(Qt::Key_Tab);
         }},
        {"Shift+Tab",
         [&] {
             focusOn(after);
             press(Qt::Key_Backtab);
         }},
    };
    const QDate start(2026, 12, 12);
    const struct {
        const char* typed;
        QDate date;
    } texts[] = {
        {"2026-12-13", QDate(2026, 12, 13)},
        {"2026/12/13", QDate(2026, 12, 13)},
        {"2026.12.13", QDate(2026, 12, 13)},
        {"20261213", QDate(2026, 12, 13)},
        {"2025-1-7", QDate(2025, 1, 7)},
        {"20251107", QDate(2025, 11, 7)},
        {"G009", start}, // a scan: no date
        {"2026-13-40", start},
        {"12-13", start},
    };
    for (const auto& r : reaches) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(r.name) + " then " + t.typed);
            box->setDate(start);
            const QStringList others = boxTexts(window);
            r.reach();
            ASSERT_EQ(focused(), static_cast<QWidget*>(box));
            // What is typed shows as it is typed, a key at a time.
            const QString typed = QString::fromLatin1(t.typed);
            for (qsizetype n = 1; n <= typed.size(); ++n) {
                type(typed.mid(n - 1, 1));
                ASSERT_EQ(box->findChild<QLineEdit*>()->text(), typed.left(n));
            }
            EXPECT_EQ(focused(), static_cast<QWidget*>(box))
                << "only Tab, Shift+Tab and Return leave the box";
            press(Qt::Key_Tab);
            EXPECT_EQ(box->date(), t.date);
            EXPECT_EQ(box->findChild<QLineEdit*>()->text().left(10),
                      t.date.toString(QStringLiteral("yyyy-MM-dd")));
            EXPECT_EQ(focused(), after);
            EXPECT_EQ(boxTexts(window), others);
        }
    }
    // A separator typed first steps to the next part, and stays in the box.
    box->setDate(start);
    clickDatePart(box, 1);
    type(QStringLiteral("-"));
    EXPECT_EQ(focused(), static_cast<QWidget*>(box));
    EXPECT_EQ(box->currentSection(), QDateTimeEdit::MonthSection);
    type(QStringLiteral("3"));
    press(Qt::Key_Tab);
    EXPECT_EQ(box->date(), QDate(2026, 3, 12));
}

} // namespace ui
