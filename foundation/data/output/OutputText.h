#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

// Text forms of values shared by the print data and the Excel export.

// A stored number as every window shows it (WholeNumber): every digit of its
// shortest form, no exponent, no trailing zeros, no point for a whole number
// (3, 12.5, 0.30000000000000004, 12345678901234567000). leadingZero false
// writes amounts below 1 without the zero before the point (".5"), as the
// money words read them.
QString DecimalText(double value, bool leadingZero = true);

// A stored value as text: numbers as the windows show them (DecimalText), a
// Null as the empty text, everything else as stored.
QString ValueText(const QVariant& value);

// Whether the value is a number type (not a numeric text).
bool IsNumberValue(const QVariant& value);

// The exact number a value holds: a double by its shortest form (the digits
// DecimalText writes), an integer as itself, a text that holds one number as
// written ("12.50", "1e+05"); none for anything else.
std::optional<Decimal> NumberOf(const QVariant& value);
