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

// The forms of line amounts and bill totals, read once.
const NumberFormat& AmountFormat()
{
    static const NumberFormat format(QStringLiteral("#0.0##"));
    return format;
}
const NumberFormat& TotalFormat()
{
    static const NumberFormat format(QStringLiteral("#0.0#"));
    return format;
}

// A line's amount (LineAmount) from its stored quantity and price: in the
// scaled form when both values and their product fit it (the same digits
// without the digit core), else the text the digit core writes; neither for
// a Null value. May throw std::bad_alloc.
struct LineAmountOf {
    bool isNull = false;
    std::optional<ScaledNumber> scaled;
    std::string text;
};

LineAmountOf lineAmountOf(sqlite3_value** argv)
{
    LineAmountOf out;
    ScaledNumber q, p;
    const SqlNumberKind qk = SqlScaled(argv[0], q);
    const SqlNumberKind pk = SqlScaled(argv[1], p);
    if (qk == SqlNumberKind::Null || pk == SqlNumberKind::Null) {
        out.isNull = true;
        return out;
    }
    if (qk == SqlNumberKind::Scaled && pk == SqlNumberKind::Scaled) {
        if (const std::optional<ScaledNumber> product = ScaledNumber::Multiply(q, p)) {
            out.scaled = product->rounded(kLineAmountPlaces);
            return out;
        }
    }
    const std::optional<Decimal> qty = SqlDecimal(argv[0]);
    const std::optional<Decimal> price = SqlDecimal(argv[1]);
    if (!qty || !price)
        out.isNull = true;
    else
        out.text = AmountFormat().write(LineAmount(*qty, *price));
    return out;
}

void lineAmount(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        const LineAmountOf amount = lineAmountOf(argv);
        if (amount.isNull)
            sqlite3_result_null(ctx);
        else
            SqlResult(ctx, amount.scaled ? amount.scaled->amountText() : amount.text);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The amount as a number to order by: what CAST(line_amount(..) AS REAL)
// gives, without writing the text first. An amount whose digits (trailing
// zeros dropped) make an integer below 2^53 is that integer divided by its
// power of ten, the double nearest the amount whichever way it was worked
// out; any other is left to SQLite's own reading of the text.
constexpr unsigned long long kExactDoubleLimit = 1ULL << 53;
constexpr double kPow10Double[] = {1.0, 10.0, 100.0, 1000.0};

bool amountValue(ScaledNumber::U128 magnitude, int scale, bool negative, double& out)
{
    while (scale > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --scale;
    }
    if (magnitude >= kExactDoubleLimit || scale < 0 || scale > 3)
        return false;
    out = double(static_cast<unsigned long long>(magnitude)) / kPow10Double[scale];
    if (negative)
        out = -out;
    return true;
}

// The same for an amount's text ("-12.5").
bool amountValue(std::string_view text, double& out)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    ScaledNumber::U128 magnitude = 0;
    int scale = -1;
    for (const char c : text) {
        if (c == '.' && scale < 0) {
            scale = 0;
            continue;
        }
        if (c < '0' || c > '9' || magnitude >= kExactDoubleLimit * 10ULL)
            return false;
        magnitude = magnitude * 10 + unsigned(c - '0');
        if (scale >= 0)
            ++scale;
    }
    return amountValue(magnitude, std::max(scale, 0), negative, out);
}

// The key of the common line in 64-bit words: both values in the scaled
// form with magnitudes of a word, their product fitting a word and, rounded
// to the amount's places, below 2^53. The double is then the amount's digits
// divided by their power of ten, as above; false for any other line.
constexpr int kWordPlaces = 19; // 10^19, the largest power of ten below 2^64

bool wordAmountValue(sqlite3_value** argv, double& out)
{
    ScaledNumber q, p;
    if (SqlScaled(argv[0], q) != SqlNumberKind::Scaled || SqlScaled(argv[1], p) != SqlNumberKind::Scaled ||
        (q.magnitude >> 64) != 0 || (p.magnitude >> 64) != 0)
        return false;
    std::uint64_t amount = 0;
    if (__builtin_mul_overflow(std::uint64_t(q.magnitude), std::uint64_t(p.magnitude), &amount))
        return false;
    int scale = q.scale + p.scale;
    if (scale > kLineAmountPlaces) {
        const int drop = scale - kLineAmountPlaces;
        // Below 2^64 < 10^20 / 2: dropping 20 places or more leaves 0.
        if (drop > kWordPlaces) {
            amount = 0;
        } else {
            const auto unit = std::uint64_t(WordPowers::kPow10[size_t(drop)]);
            const std::uint64_t rest = amount % unit;
            amount = amount / unit + (rest >= unit - rest ? 1 : 0);
        }
        scale = kLineAmountPlaces;
    }
    if (amount >= kExactDoubleLimit)
        return false;
    out = double(amount) / kPow10Double[scale];
    if (amount != 0 && q.negative != p.negative)
        out = -out;
    return true;
}

void lineAmountKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double value = 0;
    if (wordAmountValue(argv, value)) {
        sqlite3_result_double(ctx, value);
        return;
    }
    try {
        const LineAmountOf amount = lineAmountOf(argv);
        if (amount.isNull)
            sqlite3_result_null(ctx);
        else if (amount.scaled ? amountValue(amount.scaled->magnitude, amount.scaled->scale,
                                             amount.scaled->negative, value)
                               : amountValue(amount.text, value))
            sqlite3_result_double(ctx, value);
        else
            SqlResult(ctx, amount.scaled ? amount.scaled->amountText() : amount.text);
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
    auto* state = static_cast<AmountState*>(sqlite3_aggregate_context(ctx, sizeof(AmountState)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    ScaledNumber q, p;
    const SqlNumberKind qk = SqlScaled(argv[0], q);
    const SqlNumberKind pk = SqlScaled(argv[1], p);
    if (qk == SqlNumberKind::Null || pk == SqlNumberKind::Null)
        return;
    std::optional<ScaledNumber> product;
    if (qk == SqlNumberKind::Scaled && pk == SqlNumberKind::Scaled)
        product = ScaledNumber::Multiply(q, p);
    std::optional<Decimal> qty, price;
    if (!product) {
        qty = SqlDecimal(argv[0]);
        price = SqlDecimal(argv[1]);
        if (!qty || !price)
            return;
    }
    try {
        if (!state->lines)
            state->lines = new ExactSum;
        if (product)
            state->lines->add(product->rounded(kLineAmountPlaces));
        else
            state->lines->add(LineAmount(*qty, *price));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The bill's amount as BillAmount makes it: the line amounts' exact sum
// rounded to kBillAmountPlaces.
void billAmountFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<AmountState*>(sqlite3_aggregate_context(ctx, 0));
    ExactSum* lines = state ? state->lines : nullptr;
    try {
        SqlResult(ctx, TotalFormat().write(lines ? lines->total().rounded(kBillAmountPlaces) : Decimal()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
    delete lines;
}

} // namespace

std::optional<Decimal> SqlDecimal(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Decimal(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return Decimal::FromDouble(sqlite3_value_double(value));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (!text)
            return Decimal();
        return Decimal::Leading(std::string_view(text, size_t(sqlite3_value_bytes(value))));
    }
    }
}

void SqlResult(sqlite3_context* ctx, const Decimal& value)
{
    SqlResult(ctx, value.toStdString());
}

void SqlResult(sqlite3_context* ctx, const std::string& text)
{
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

QString RegisterNumberFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "line_amount", 2, flags, nullptr, lineAmount, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "line_amount_key", 2, flags, nullptr, lineAmountKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "bill_amount", 2, flags, nullptr, nullptr, billAmountStep,
                                   billAmountFinal, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return {};
}
