#pragma once

#include "Decimal.h"
#include "RowReader.h"

#include <cstdint>
#include <string>

struct ScaledNumber;

// Registers the number functions of the reports and the stock on the
// program's connection (again after it was opened anew); a registration
// SQLite refuses throws DbError with its text. Each is a thin wrapper over
// the exact decimals of Decimal: values are read as every stored figure is
// (ReadStored: an INTEGER as itself, a REAL by its shortest form, a text by
// the number it starts with, full-width forms too),
// and the exact results are texts in plain form ("100012.345").
//
//   rpt_num(value, format [, zeroText]): Null stays Null; a value of 0
//     gives zeroText when given; any other value is rounded once to the
//     form's places and written in it, one that would read 0 there whole
//     (FigureAt, FigureText).
//   rpt_div(x, y, format [, zeroText]): x / y rounded once (QuotientAt: a
//     quotient too small for the form's places keeps its first 3
//     significant digits) and written in the form, never rounded again
//     (FigureText: 1 / 2001 is "0.0005"); zeroText for 0; Null when a value
//     is Null or y is 0. The default units of every report.
//   rpt_diff(a, b, places [, perUnit]): a stock balance, the plain form of
//     the exact a - b (divided by perUnit) rounded once to places (0 to 3),
//     one that is not 0 never "0" (BalanceText).
//   rpt_price(value, format): a price as every road shows it (PriceText):
//     the price a bill line keeps of it (LinePrice: 0.30000000000000004 is
//     0.3), in the form where that holds it whole, else whole.
//   dec_sum(x [, y [, places]]) (aggregate): the exact sum of x, or of the
//     products x * y, each product rounded half away from zero to places
//     first when places is given. A row where a value is Null (or a REAL is
//     no finite number) adds nothing; when no row adds, Null.
//   rpt_collect(goodsId, x, y [, n]) (aggregate) and rpt_kept_sum(goodsId):
//     the sums per goods item a PerGoodsSums collects and reads (PerGoodsSums.h).
//   rpt_stock_sum(tag, goodsId, sum) and rpt_stock_pack(tag, unitId): the
//     balances a stock search took (StockBalances.h).
//   dec_mul(x, y): the exact product; Null when a value is Null.
//   rpt_num_key(value): the order key of a figure read as above: a text
//     whose byte order (SQLite's BINARY order) is the order of the exact
//     numbers, whatever their length or places; a figure that holds no number
//     ('nan', an infinity) after every number, by its text; Null for Null
//     and a blank text (first, as a grid puts empty cells).
//   dec_sign(value): -1, 0 or 1, the sign of the exact number (1e-400 is 1);
//     Null for Null, a blank text and a figure that holds no number.
//   rpt_amount_key(qty, price): the same key of the line amount line_amount
//     shows (the exact product rounded half away from zero to 3 places);
//     Null when a value is Null.
//
// rpt_num keeps the texts it made per stored number and form: report
// figures repeat a lot (whole pieces, boxes of the same size, the same
// prices).
void RegisterReportFunctions();

// The places of a figure's first order key (ReportColumns::NumberKeys):
// rpt_num_key(value, 3) and rpt_num_rest(value, 3).
constexpr int kFigureKeyPlaces = 3;

// The order of a figure as its two keys rpt_num_key(value, 3) and
// rpt_num_rest(value, 3) give it in SQLite's order (a Null key first).
struct FigureKey {
    bool none = false;      // no figure: Null keys
    std::int64_t whole = 0; // the first key
    bool hasRest = false;   // the second key is a text, not Null
    std::string rest;

    // The keys as a statement read them.
    static FigureKey Of(const StoredValue& whole, const StoredValue& rest);
};

// The keys of an exact figure.
FigureKey FigureKeyOf(const Decimal& value);
FigureKey FigureKeyOf(const ScaledNumber& value);
