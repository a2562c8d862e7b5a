#include "NumberSql.h"

#include "Numbers.h"
#include "ScaledNumber.h"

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
    if (kind == SqlNumberKind::Null)
        return;
    const std::optional<Decimal> value = kind == SqlNumberKind::Scaled ? std::nullopt : SqlDecimal(argv[0]);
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
        if (const std::optional<Decimal> d = Decimal::FromDouble(sqlite3_value_double(value))) {
            out.kind = StoredReading::Number;
            out.value = *d;
        } else {
            out.kind = StoredReading::Unreadable;
        }
        return out;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (!text)
            return out;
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
    return reading.value;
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
        sqlite3_create_function_v2(db, "bill_amount", 2, flags, nullptr, nullptr, billAmountStep,
                                   billAmountFinal, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "qty_sum", 1, flags, nullptr, nullptr, qtySumStep, qtySumFinal,
                                   nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return {};
}
