#pragma once

#include "BillDirection.h"

#include <QString>

// The one place that sums a goods item's stock from the bill lines: the
// stock report's search, the live balance of a goods item and the goods
// sums of the reports all take their SQL from here, so that they count the
// same lines the same way.
//
// A line counts when its bill is audited (ispass = 1) and carries one of the
// listed account tags; it adds qty * packQty pieces and qty * weight weight,
// summed exactly as decimals (dec_sum, RegisterReportFunctions).
namespace StockSums
{

// Which bills count beside the audit flag and the account tags.
struct Scope {
    QString accountList;    // "2,5,0"; a list of other than numbers throws DbError
    QString headConditions; // more conditions on the head (alias "a"), " and (...)" pieces, or empty
};

// "SELECT goodsId, pieces, weight FROM ...": the sums of every goods item that
// has a counted line, one row each, by goods id. The counted heads are read
// first and their lines through the line index, so a narrow choice of bills
// reads only their lines, grouped by goods item as they come out in goods
// order.
QString PerGoods(const BillDirectionFacts& t, const Scope& scope);

// "SELECT <columns> FROM ...": the counted lines of a direction, alias "d",
// the counted heads read first and their lines through the line index.
QString CountedLines(const BillDirectionFacts& t, const Scope& scope, const QString& columns);

// A scalar subquery: the pieces of the goods item whose id is the SQL
// expression goodsId, read through the lines' goods index (Null when no line
// counts).
QString PiecesOf(const BillDirectionFacts& t, const Scope& scope, const QString& goodsId);
// The same for the weight.
QString WeightOf(const BillDirectionFacts& t, const Scope& scope, const QString& goodsId);

// The counted lines' sums of qty × factor ("d.packQty": the pieces,
// "d.weight": the weight) collected per goods item in one pass:
// "SELECT rpt_collect(d.goodsId, d.qty, <factor>) FROM ..." (PerGoodsSums).
QString CollectPerGoods(const BillDirectionFacts& t, const Scope& scope, const QString& factor);

// The stored forms of the sums, written by the report number formatter
// (rpt_num, RegisterReportFunctions): "#0.0##" for pieces, "#0.0#" for
// weights, rounded half away from zero to their places; no lines (Null) and
// a sum of 0 give "0", a sum that is not 0 but rounds to 0 is written whole.
QString PiecesText(const QString& sum);
QString WeightText(const QString& sum);
constexpr int kPiecesPlaces = 3;
constexpr int kWeightPlaces = 2;

// The quantity in default units as stored: pieces (an SQL expression, Null
// for no line) divided by the pieces of the default unit (packQty), in the
// form of PiecesText; a quotient too small for its 3 places keeps its first
// 3 significant digits ("0.00000833"), never "0". The reports differ where
// the default unit holds 0 pieces:
enum class DefaultUnitRule {
    // The stock report: 0 default units.
    ZeroForEmptyUnit,
    // The goods sums: no value (Null); none either when the goods item has
    // more than one default unit (defaultUnits is their number).
    NoValueForEmptyUnit,
};
QString DefaultUnitsText(DefaultUnitRule rule, const QString& pieces, const QString& packQty,
                         const QString& defaultUnits = {});

// A balance as stored: in - out of two exact sums (SQL expressions; Null
// counts 0), divided by packQty (the default unit's pieces) when given,
// rounded once to places in plain form; a balance that is not 0 never reads
// 0 ("0.0001"). The rule itself is the number core's BalanceText, which a
// balance worked out in C++ calls alike.
QString BalanceText(const QString& in, const QString& out, int places, const QString& packQty = {});

// A goods item's stock limit (upqty or downqty of the goods head "b") as
// the reports read it, named as the field: a blank figure (a text of blanks
// only) as no value, as Null is, every other figure as stored; so the grid,
// the export and the print show it alike, as nothing.
QString LimitColumn(const QString& field);

// The names of the three sum columns of a direction's goods sums and of the
// stock report: total<word>Qty, total<word>DefaultQty and total<word>Weight,
// where the word is the direction's sumWord, or "Blance" for the stock
// report's balances.
struct SumColumns {
    QString qty;
    QString defaultQty;
    QString weight;

    static SumColumns Of(const QString& word);
    static SumColumns Of(const BillDirectionFacts& direction) { return Of(direction.sumWord); }
    static SumColumns Balance() { return Of(QStringLiteral("Blance")); }
};

} // namespace StockSums
