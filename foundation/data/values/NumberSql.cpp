/*
 * Registers the line_amount, bill_amount and qty_sum functions on a connection and reads SQL
 * values as stored figures. SqlLineAmount is the shared product of quantity and price: it
 * multiplies in one 64-bit word when both values are scaled and fit, falls back to
 * ScaledNumber::Multiply, and then to Decimal. The aggregates keep a heap ExactSum pointer in
 * SQLite's aggregate context, create it on the first row that adds, and delete it in the final
 * callback. Allocation failures are caught and reported to SQLite as out-of-memory errors, so no
 * exception crosses into SQLite's C code.
 */
#include "NumberSql.h"

#include "Numbers.h"
#include "ScaledNumber.h"
#include "WordPowers.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace
{

constexpr int kWordPlaces = 19; // 10^19, the largest power of ten below 2^64

// The forms of line amounts and bill totals, read once.
const NumberFormat& AmountFormat()
{
    // A function-local static is built on the first call only; "#0.0##" keeps one to three
    // decimals, so 12 reads "12.0" and 1.005 reads "1.005".
    static const NumberFormat format(QStringLiteral("#0.0##"));
    return format;
}
const NumberFormat& TotalFormat()
{
    static const NumberFormat format(QStringLiteral("#0.0#"));
    return format;
}

void lineAmount(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        ScaledNumber scaled;
        std::optional<Decimal> decimal;
        // False when either value is Null or an infinite REAL, which gives SQL Null; decimal is
        // set only on the fallback path, otherwise scaled holds the amount.
        if (!SqlLineAmount(argv[0], argv[1], scaled, decimal))
            sqlite3_result_null(ctx);
        else
            SqlResult(ctx, decimal ? AmountFormat().write(*decimal) : scaled.amountText());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The running sum of the line amounts lives on the heap: the memory SQLite
// gives an aggregate is aligned for 8 bytes only.
struct AmountState {
    ExactSum* lines;
};

void billAmountStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // SQLite zero-fills this memory on the first call, so lines starts null; a null return means
    // the allocation failed.
    auto* state = static_cast<AmountState*>(sqlite3_aggregate_context(ctx, sizeof(AmountState)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    try {
        ScaledNumber scaled;
        std::optional<Decimal> decimal;
        if (!SqlLineAmount(argv[0], argv[1], scaled, decimal))
            return;
        // Allocated only when a line adds; a group without such lines is answered by the final
        // callback without one.
        if (!state->lines)
            state->lines = new ExactSum;
        if (decimal)
            state->lines->add(*decimal);
        else
            state->lines->add(scaled);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The bill's amount as BillAmount makes it: the line amounts' exact sum
// rounded to kBillAmountPlaces.
void billAmountFinal(sqlite3_context* ctx)
{
    // Size 0 asks for no allocation and gives null when no step ran, as for a bill without lines.
    auto* state = static_cast<AmountState*>(sqlite3_aggregate_context(ctx, 0));
    ExactSum* lines = state ? state->lines : nullptr;
    try {
        // With no sum, Decimal() is 0 and the form writes "0.0".
        SqlResult(ctx, TotalFormat().write(lines ? lines->total().rounded(kBillAmountPlaces) : Decimal()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
    // Deleted after the result is set, because SQLite calls the final callback once per group;
    // deleting null does nothing.
    delete lines;
}

// qty_sum(x): the exact sum of the values; Null when no row adds.
struct QtySumState {
    ExactSum* sum;
};

void qtySumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<QtySumState*>(sqlite3_aggregate_context(ctx, sizeof(QtySumState)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    ScaledNumber scaled;
    const SqlNumberKind kind = SqlScaled(argv[0], scaled);
    // A Null row adds nothing and does not create the sum, so a column of Nulls totals Null.
    if (kind == SqlNumberKind::Null)
        return;
    const std::optional<Decimal> value = kind == SqlNumberKind::Scaled ? std::nullopt : SqlDecimal(argv[0]);
    // A value of kind Other that SqlDecimal refuses (an infinite REAL) is skipped like a Null.
    if (kind == SqlNumberKind::Other && !value)
        return;
    try {
        if (!state->sum)
            state->sum = new ExactSum;
        if (value)
            state->sum->add(*value);
        else
            state->sum->add(scaled);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void qtySumFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<QtySumState*>(sqlite3_aggregate_context(ctx, 0));
    ExactSum* sum = state ? state->sum : nullptr;
    try {
        if (sum)
            SqlResult(ctx, sum->total());
        else
            sqlite3_result_null(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
    delete sum;
}

} // namespace

StoredReading SqlReading(sqlite3_value* value)
{
    StoredReading out;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return out;
    case SQLITE_INTEGER:
        out.kind = StoredReading::Number;
        out.value = Decimal(sqlite3_value_int64(value));
        return out;
    case SQLITE_FLOAT:
        // FromDouble gives none for an infinity or NaN, and that REAL reads as unreadable rather
        // than blank.
        if (const std::optional<Decimal> d = Decimal::FromDouble(sqlite3_value_double(value))) {
            out.kind = StoredReading::Number;
            out.value = *d;
        } else {
            out.kind = StoredReading::Unreadable;
        }
        return out;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // A null text pointer is read as a blank figure.
        if (!text)
            return out;
        // The byte count is taken after sqlite3_value_text, so it measures that UTF-8 form;
        // NumberAscii maps full-width digits to ASCII before reading.
        return ReadStoredText(NumberAscii(std::string_view(text, size_t(sqlite3_value_bytes(value)))));
    }
    }
}

std::optional<Decimal> SqlDecimal(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return std::nullopt;
    const StoredReading reading = SqlReading(value);
    // An infinite REAL counts as no value; a text of any kind as what it holds.
    if (type == SQLITE_FLOAT && reading.kind == StoredReading::Unreadable)
        return std::nullopt;
    // A blank or unreadable text comes back as 0, not none, so it counts in a sum as nothing.
    return reading.value;
}

bool SqlLineAmount(sqlite3_value* qtyValue, sqlite3_value* priceValue, ScaledNumber& scaled,
                   std::optional<Decimal>& decimal)
{
    ScaledNumber q, p;
    const SqlNumberKind qk = SqlScaled(qtyValue, q);
    const SqlNumberKind pk = SqlScaled(priceValue, p);
    if (qk == SqlNumberKind::Null || pk == SqlNumberKind::Null)
        return false;
    std::uint64_t word = 0;
    // The fast path needs both values scaled, both magnitudes below 2^64, and a product that does
    // not overflow 64 bits.
    if (qk == SqlNumberKind::Scaled && pk == SqlNumberKind::Scaled && (q.magnitude >> 64) == 0 &&
        (p.magnitude >> 64) == 0 &&
        !__builtin_mul_overflow(std::uint64_t(q.magnitude), std::uint64_t(p.magnitude), &word)) {
        int scale = q.scale + p.scale;
        if (scale > kLineAmountPlaces) {
            const int drop = scale - kLineAmountPlaces;
            // Below 2^64 < 10^20 / 2: dropping 20 places or more leaves 0.
            if (drop > kWordPlaces) {
                word = 0;
            } else {
                const auto unit = std::uint64_t(WordPowers::kPow10[size_t(drop)]);
                const std::uint64_t rest = word % unit;
                // The test rest >= unit - rest is rest*2 >= unit without overflow, which rounds
                // half up on the magnitude. With drop 2, unit is 100; 1250 leaves rest 50, and 50
                // >= 50 gives 13.
                word = word / unit + (rest >= unit - rest ? 1 : 0);
            }
            scale = kLineAmountPlaces;
        }
        // The result is negative only when the signs differ and the word is not 0, so a product
        // that rounds to zero is never -0.
        scaled = ScaledNumber{word, scale, q.negative != p.negative && word != 0};
        return true;
    }
    // When either value is not scaled, or Multiply gives none, the exact Decimal product below is
    // used.
    if (const std::optional<ScaledNumber> product = qk == SqlNumberKind::Scaled && pk == SqlNumberKind::Scaled
                                                        ? ScaledNumber::Multiply(q, p)
                                                        : std::nullopt) {
        scaled = product->rounded(kLineAmountPlaces);
        return true;
    }
    const std::optional<Decimal> qty = SqlDecimal(qtyValue);
    const std::optional<Decimal> price = SqlDecimal(priceValue);
    if (!qty || !price)
        return false;
    decimal = LineAmount(*qty, *price);
    return true;
}

void SqlResult(sqlite3_context* ctx, const Decimal& value)
{
    SqlResult(ctx, value.toStdString());
}

void SqlResult(sqlite3_context* ctx, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, because the string is destroyed when the caller
    // returns.
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

QString RegisterNumberFunctions(sqlite3* db)
{
    // SQLITE_DETERMINISTIC tells SQLite that the same arguments always give the same result, so
    // these functions may be used in indexes and their calls factored.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // The || chain stops at the first refused registration, and the ones before it stay
    // registered.
    if (sqlite3_create_function_v2(db, "line_amount", 2, flags, nullptr, lineAmount, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "bill_amount", 2, flags, nullptr, nullptr, billAmountStep,
                                   billAmountFinal, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "qty_sum", 1, flags, nullptr, nullptr, qtySumStep, qtySumFinal,
                                   nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return {};
}
