#pragma once

#include "Decimal.h"
#include "ScaledNumber.h"

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

// The number functions every connection of the program carries, registered
// when it opens (the bill views use them):
//
//   line_amount(qty, price): the amount of a bill line (LineAmount) in the
//     form "#0.0##" ("1.005", "12.0"); Null when a value is Null.
//   bill_amount(qty, price) (aggregate): the amount of a bill (BillAmount)
//     over its lines, in the form "#0.0#" ("1.91", "12.0"); "0.0" for a bill
//     without lines. Lines with a Null value count nothing.
//   qty_sum(x) (aggregate): the exact sum of the values in plain form, at
//     any size (two lines of 1e308 are 2e308); Null when no row adds.
//
// Answers an empty text, or SQLite's text when it refuses a registration.
QString RegisterNumberFunctions(sqlite3* db);

// An SQL value as the one reading of stored figures reads it (ReadStored).
StoredReading SqlReading(sqlite3_value* value);
// An SQL value as an exact decimal for a sum or a product (SqlReading): none
// for Null and for a REAL that is no finite number (an infinity), which count
// as no value; a text that holds no number is 0.
std::optional<Decimal> SqlDecimal(sqlite3_value* value);

// The amount of a stored line (LineAmount) from its quantity and price, the
// one computation of line_amount, bill_amount and the reports' amount keys:
// in the scaled form (scaled) where both values and the product fit it, the
// common line in 64-bit words, else as a decimal (decimal set). False when a
// value is Null or no number (an infinity). May throw std::bad_alloc.
bool SqlLineAmount(sqlite3_value* qty, sqlite3_value* price, ScaledNumber& scaled,
                   std::optional<Decimal>& decimal);

// Sets a decimal as the function's result, in its plain form ("-12.5").
void SqlResult(sqlite3_context* ctx, const Decimal& value);
// Sets a text as the function's result.
void SqlResult(sqlite3_context* ctx, const std::string& text);
