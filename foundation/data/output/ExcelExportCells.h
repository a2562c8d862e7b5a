#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string_view>
#include <vector>

// What a value of an export is as a cell: a number the spreadsheet holds as
// the window shows it, or a text.
namespace ExcelCells
{

// A cell is a spreadsheet number only where the number holds the figure the
// window shows exactly: at most 15 significant digits (all a double holds),
// at most 11 integer digits (more is a code or a barcode, never an amount),
// no leading zero ("007", but not "0.5") and at most 30 decimals. The number
// is shown with as many decimals as the window's text has ("3.0", "12.50").
// Every other value is a text, written as the window shows it, and so is
// every figure of its column: a column is numbers or texts throughout, so
// that a spreadsheet's sum never leaves a cell of it out unseen.
constexpr int kMaxDecimals = 30;
constexpr int kMaxWholeDigits = 11;
constexpr qint64 kLargestWhole = 99999999999;

// A text that is a number cell: its value, read to the nearest double, and
// its decimals.
bool ReadNumericText(std::string_view text, double& number, int& decimals);

// The decimals of a stored double that is a number cell, from the digits
// the window shows of it (its shortest form); -1 for one that is not.
int RealDecimals(double value);

// Whether the bytes are UTF-8 that comes back unchanged through the text's
// UTF-16 form (as the Qt values are made): well formed, and none of the two
// characters SQLite reads as U+FFFD (U+FFFE, U+FFFF).
bool KeepsItsUtf8(std::string_view text);

// Whether a field holds identifiers: codes (goods, units, locations,
// partners; a barcode too), bill and lot numbers, a partner's tax, account,
// telephone and fax numbers. Written in digits or not, an identifier is a
// text, never a figure to sum.
bool HoldsIdentifiers(const QString& field);

// The columns that are texts whatever they hold: the fields of identifiers.
std::vector<bool> IdentifierColumns(const QStringList& fields);

} // namespace ExcelCells
