#pragma once

#include <QDateEdit>
#include <QDateTimeEdit>

// The date boxes every window of the program makes (with their drop-down
// calendar). One Tab or Shift+Tab leaves the box, as the window's tab order
// has it; the arrow keys move between its parts (year, month, day, time).

// A date box (yyyy-MM-dd) named name (its object name) in parent.
QDateEdit* MakeDateBox(QWidget* parent, const QString& name);
// A date and time box shown in format.
QDateTimeEdit* MakeDateTimeBox(QWidget* parent, const QString& name, const QString& format);
