#pragma once

#include <QDateEdit>
#include <QDateTimeEdit>
#include <optional>

// The date boxes every window of the program makes (with their drop-down
// calendar). A date is typed as a clerk writes it: "2026-12-13", "2026/12/13",
// "2026.12.13" or "20261213" becomes that date however the box was reached (a
// click on any of its parts, Tab, Shift+Tab); a number typed alone changes
// the part the typing began in. A text that is no date brings the date back
// as it was, with a beep. A separator typed before any digit steps to the
// next part. One Tab or Shift+Tab leaves the box, as the window's tab order
// has it, and Return goes on to the window; no other key leaves it, and a
// key that types nothing (Shift for ":", Ctrl or Alt alone) ends no typing.
// The arrow keys move between its parts (year, month, day, time). In the
// drop-down calendar the day the arrow keys reach shows at once; Esc closes
// it with the date as it was when it opened, Return or a click picks.

// A date box (yyyy-MM-dd) named name (its object name) in parent.
QDateEdit* MakeDateBox(QWidget* parent, const QString& name);
// A date and time box shown in format; a time typed after the date
// ("2026-12-13 09:30") is taken too, a date alone keeps the time.
QDateTimeEdit* MakeDateTimeBox(QWidget* parent, const QString& name, const QString& format);

// The date and time a typed text makes of the box's value was, typed from
// the part section on; none when the text is no date.
std::optional<QDateTime> TypedDateTime(const QString& typed, const QDateTime& was,
                                       QDateTimeEdit::Section section);
