#include "ReportFunctions.h"

#include "DbError.h"
#include "NumberSql.h"
#include "Numbers.h"
#include "PerGoodsSums.h"
#include "ScaledNumber.h"
#include "StockBalances.h"
#include "WordPowers.h"
#include "sqlHelper.h"

#include <QByteArray>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

// One way of writing numbers and the texts made in it so far, for stored
// integers, doubles and texts apart.
struct Form {
    QByteArray pattern;
    NumberFormat format{QString()};
    QByteArray zero;
    bool hasZero = false;
    std::unordered_map<std::uint64_t, QByteArray> texts[2];
    std::unordered_map<std::string, QByteArray> ofTexts;
};

Form& formFor(const char* pattern, const char* zero)
{
    static std::vector<Form> forms;
    for (Form& f : forms) {
        if (f.pattern == pattern && f.hasZero == (zero != nullptr) && (!zero || f.zero == zero))
            return f;
    }
    Form f;
    f.pattern = pattern;
    f.format = NumberFormat(QString::fromUtf8(pattern));
    f.hasZero = zero != nullptr;
    if (zero)
        f.zero = zero;
    forms.push_back(std::move(f));
    return forms.back();
}

void resultText(sqlite3_context* ctx, const QByteArray& text)
{
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A form keeps at most this many texts; past it, it starts again.
constexpr std::size_t kKeptTexts = 100000;

// The texts kept for a stored number and its key there; none for a text,
// which is read anew each time.
std::unordered_map<std::uint64_t, QByteArray>* keptTexts(Form& form, sqlite3_value* v, std::uint64_t& key)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        key = std::uint64_t(sqlite3_value_int64(v));
        return &form.texts[0];
    }
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        key = std::bit_cast<std::uint64_t>(sqlite3_value_double(v));
        return &form.texts[1];
    }
    return nullptr;
}

const char* textOf(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? reinterpret_cast<const char*>(t) : "";
}

void rptNum(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Form& form = formFor(textOf(argv[1]), argc > 2 ? textOf(argv[2]) : nullptr);
    std::uint64_t key = 0;
    auto* kept = keptTexts(form, argv[0], key);
    if (kept) {
        const auto it = kept->find(key);
        if (it != kept->end()) {
            resultText(ctx, it->second);
            return;
        }
    }
    // A stored text (a figure another function wrote) by its characters.
    std::string textKey;
    if (!kept && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        textKey.assign(textOf(argv[0]), size_t(sqlite3_value_bytes(argv[0])));
        const auto it = form.ofTexts.find(textKey);
        if (it != form.ofTexts.end()) {
            resultText(ctx, it->second);
            return;
        }
    }
    const Decimal value = SqlDecimal(argv[0]).value_or(Decimal());
    // Rounded once to the form's places; a figure that is not 0 never reads
    // 0: one too small for them (a stock of 0.00001) is written whole.
    const std::string text = form.hasZero && value.isZero()
                                 ? std::string(form.zero.constData(), size_t(form.zero.size()))
                                 : FigureText(FigureAt(value, form.format.decimals()), form.format);
    if (!kept) {
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
            SqlResult(ctx, text);
            return;
        }
        if (form.ofTexts.size() >= kKeptTexts)
            form.ofTexts.clear();
        resultText(ctx,
                   form.ofTexts.emplace(std::move(textKey), QByteArray(text.data(), qsizetype(text.size())))
                       .first->second);
        return;
    }
    if (kept->size() >= kKeptTexts)
        kept->clear();
    resultText(ctx, kept->emplace(key, QByteArray(text.data(), qsizetype(text.size()))).first->second);
}

void rptDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int places = qBound(0, sqlite3_value_int(argv[2]), 3);
    // Two stored texts (the stock's exact sums) by their characters, with
    // the pieces of the default unit: the same come again and again.
    static std::unordered_map<std::string, std::string> kept;
    std::string key;
    const bool texts =
        sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT;
    if (texts) {
        key.assign(textOf(argv[0]), size_t(sqlite3_value_bytes(argv[0])));
        key += '\0';
        key.append(textOf(argv[1]), size_t(sqlite3_value_bytes(argv[1])));
        key += char('0' + places);
        if (argc > 3)
            key.append(textOf(argv[3]), size_t(sqlite3_value_bytes(argv[3])));
        const auto it = kept.find(key);
        if (it != kept.end()) {
            SqlResult(ctx, it->second);
            return;
        }
    }
    // The balance of the exact values, rounded once (BalanceText).
    const Decimal a = SqlDecimal(argv[0]).value_or(Decimal());
    const Decimal b = SqlDecimal(argv[1]).value_or(Decimal());
    const std::string diff = BalanceText(
        a, b, places, argc > 3 ? std::optional(SqlDecimal(argv[3]).value_or(Decimal())) : std::nullopt);
    if (texts) {
        if (kept.size() >= kKeptTexts)
            kept.clear();
        kept.emplace(std::move(key), diff);
    }
    SqlResult(ctx, diff);
}

// The most places a rounded sum or quotient is asked for.
constexpr int kMaxPlaces = 30;

// dec_sum(x): the exact sum of x; dec_sum(x, y): of the products x * y;
// dec_sum(x, y, places): of the products each rounded half away from zero
// to places. A row where a value is Null adds nothing; no row adds: Null.
// The common row (values of at most 15 digits, as stored doubles are) is
// summed in the scaled form, any other in the digit core: the same digits.
// The running sum lives on the heap: the memory SQLite gives an aggregate is
// aligned for 8 bytes only.
struct SumState {
    ExactSum* sum;
    bool any; // whether a row added
};

// A value as the sums read it: in the scaled form when it has one (read once
// for every sum it takes part in).
struct SumValue {
    explicit SumValue(sqlite3_value* v) : value(v), kind(SqlScaled(v, scaled)) {}
    sqlite3_value* value;
    ScaledNumber scaled;
    SqlNumberKind kind;
};

// The term x × y (x alone without y), rounded half away from zero to places
// when places is 0 or more: in the scaled form (scaled) when both values and
// their product fit it, else in the digit core (decimal). False when a value
// is Null or no number (an infinity). May throw std::bad_alloc.
bool termOf(const SumValue& x, const SumValue* y, int places, ScaledNumber& scaled,
            std::optional<Decimal>& decimal)
{
    if (x.kind == SqlNumberKind::Null || (y && y->kind == SqlNumberKind::Null))
        return false;
    if (x.kind == SqlNumberKind::Scaled && (!y || y->kind == SqlNumberKind::Scaled)) {
        if (const std::optional<ScaledNumber> term =
                y ? ScaledNumber::Multiply(x.scaled, y->scaled) : std::optional(x.scaled)) {
            scaled = places >= 0 ? term->rounded(places) : *term;
            return true;
        }
    }
    std::optional<Decimal> term = SqlDecimal(x.value);
    if (!term)
        return false;
    if (y) {
        const std::optional<Decimal> factor = SqlDecimal(y->value);
        if (!factor)
            return false;
        term = *term * *factor;
    }
    decimal = places >= 0 ? term->rounded(places) : *term;
    return true;
}

// Adds the term x × y (termOf) to sum; false, and nothing added, when there
// is none.
bool addTerm(ExactSum& sum, const SumValue& x, const SumValue* y, int places)
{
    ScaledNumber scaled;
    std::optional<Decimal> decimal;
    if (!termOf(x, y, places, scaled, decimal))
        return false;
    if (decimal)
        sum.add(*decimal);
    else
        sum.add(scaled);
    return true;
}

void decSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int places = argc > 2 ? qBound(0, sqlite3_value_int(argv[2]), kMaxPlaces) : -1;
    try {
        if (!state->sum)
            state->sum = new ExactSum;
        const SumValue x(argv[0]);
        const std::optional<SumValue> y = argc > 1 ? std::optional(SumValue(argv[1])) : std::nullopt;
        if (addTerm(*state->sum, x, y ? &*y : nullptr, places))
            state->any = true;
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void decSumFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->sum || !state->any) {
        sqlite3_result_null(ctx);
        if (state)
            delete state->sum;
        return;
    }
    try {
        SqlResult(ctx, state->sum->total());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
    delete state->sum;
}

// dec_mul(x, y): the exact product; Null when a factor is Null.
void decMul(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::optional<Decimal> x = SqlDecimal(argv[0]);
    const std::optional<Decimal> y = SqlDecimal(argv[1]);
    if (!x || !y) {
        sqlite3_result_null(ctx);
        return;
    }
    SqlResult(ctx, *x * *y);
}

// rpt_div(x, y, format [, zeroText]): x / y rounded once (QuotientAt) and
// written in the form (FigureText); zeroText for a quotient of 0 when given.
// Null when a value is Null or no number, or y is 0.
void rptDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const std::optional<Decimal> x = SqlDecimal(argv[0]);
    const std::optional<Decimal> y = SqlDecimal(argv[1]);
    const NumberFormat& form = formFor(textOf(argv[2]), nullptr).format;
    const std::optional<Decimal> q = x && y ? QuotientAt(*x, *y, form.decimals()) : std::nullopt;
    if (!q)
        return sqlite3_result_null(ctx);
    if (argc > 3 && q->isZero())
        return SqlResult(ctx, std::string(textOf(argv[3]), size_t(sqlite3_value_bytes(argv[3]))));
    SqlResult(ctx, FigureText(*q, form));
}

// rpt_price(value, format): a stored price as every road shows it
// (PriceText): read as rpt_num reads it, the price a bill line keeps of it
// (LinePrice), in the form where that holds it; Null for Null.
void rptPrice(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    SqlResult(ctx, FigureText(LinePrice(SqlDecimal(argv[0]).value_or(Decimal())),
                              formFor(textOf(argv[1]), nullptr).format));
}

// ---- order keys

// A number's order key: a text whose bytes order as the numbers do (SQLite
// orders texts byte by byte), so that an order by it is exact at any size
// and in any number of places, where a REAL ties amounts of more than 15 or
// so digits. For the number 0.d1d2...dn × 10^e (d1 and dn not 0):
//   zero      "1"
//   positive  "2", e + kExponentBias in 5 digits, d1...dn
//   negative  "0", the exponent's 5 digits each as 9 - digit, each d as
//             9 - d, then "~" (above every digit: a longer negative number of
//             the same leading digits is the smaller one)
constexpr int kExponentBias = 50000;
constexpr int kExponentCodes = 2 * kExponentBias;

// The key of a magnitude's digits, most significant first, without leading
// zeros (trailing zeros are dropped here); exponent as above.
void writeKey(std::string& out, bool negative, std::string_view digits, int exponent)
{
    while (!digits.empty() && digits.back() == '0')
        digits.remove_suffix(1);
    out.clear();
    if (digits.empty()) {
        out.push_back('1');
        return;
    }
    int code = std::clamp(exponent + kExponentBias, 0, kExponentCodes - 1);
    if (negative)
        code = kExponentCodes - 1 - code;
    out.push_back(negative ? '0' : '2');
    char e[5];
    for (int i = 4; i >= 0; --i, code /= 10)
        e[i] = char('0' + code % 10);
    out.append(e, sizeof e);
    if (!negative) {
        out.append(digits);
        return;
    }
    for (const char d : digits)
        out.push_back(char('9' - (d - '0')));
    out.push_back('~');
}

// The key of sign × magnitude × 10^-scale.
void scaledKey(std::string& out, bool negative, ScaledNumber::U128 magnitude, int scale)
{
    char digits[40];
    char* end = digits + sizeof digits;
    char* first = end;
    if ((magnitude >> 64) == 0) {
        for (auto m = std::uint64_t(magnitude); m != 0; m /= 10)
            *--first = char('0' + m % 10);
    } else {
        for (; magnitude != 0; magnitude /= 10)
            *--first = char('0' + int(magnitude % 10));
    }
    writeKey(out, negative, std::string_view(first, size_t(end - first)), int(end - first) - scale);
}

// The key of a plain form ("-12.50", "0.001", "100", ".5"); false for any
// other text.
bool plainKey(std::string& out, std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9')
                return false;
    // The digits without leading zeros; the exponent counts the whole
    // digits after those zeros, less the fraction's leading zeros when the
    // whole part is 0.
    static thread_local std::string digits;
    digits.assign(whole);
    digits.append(fraction);
    const size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        writeKey(out, false, {}, 0);
        return true;
    }
    writeKey(out, negative, std::string_view(digits).substr(lead), int(whole.size()) - int(lead));
    return true;
}

// The key of an exact number.
void decimalKey(std::string& out, const Decimal& value)
{
    plainKey(out, value.toStdString());
}

std::string& keyBuffer()
{
    static thread_local std::string key;
    return key;
}

void resultKey(sqlite3_context* ctx, const std::string& key)
{
    sqlite3_result_text(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

// The key of a figure that reads as no number (StoredReading::Unreadable):
// after every number, by its text.
void unreadableKey(std::string& out, sqlite3_value* value)
{
    out.assign(1, '3');
    if (sqlite3_value_type(value) == SQLITE_FLOAT)
        out += sqlite3_value_double(value) < 0 ? "-inf" : "inf";
    else
        out.append(textOf(value), size_t(sqlite3_value_bytes(value)));
}

// rpt_num_key(value): the order key of a value as every stored figure is
// read (SqlReading): a number by its exact value at any length, a figure
// that holds none after every number, Null for Null and a blank text.
void rptNumKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string& key = keyBuffer();
    try {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER: {
            const ScaledNumber n = ScaledNumber::FromInteger(sqlite3_value_int64(argv[0]));
            scaledKey(key, n.negative, n.magnitude, 0);
            break;
        }
        case SQLITE_FLOAT:
            if (const std::optional<ScaledNumber> n =
                    ScaledNumber::FromDouble(sqlite3_value_double(argv[0]))) {
                scaledKey(key, n->negative, n->magnitude, n->scale);
                break;
            }
            [[fallthrough]];
        case SQLITE_TEXT:
            // The reports' own figures are plain forms; any other text is
            // read as every stored figure is.
            if (sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
                plainKey(key, std::string_view(textOf(argv[0]), size_t(sqlite3_value_bytes(argv[0])))))
                break;
            [[fallthrough]];
        default: {
            const StoredReading reading = SqlReading(argv[0]);
            if (reading.kind == StoredReading::Blank) {
                sqlite3_result_null(ctx);
                return;
            }
            if (reading.kind == StoredReading::Unreadable)
                unreadableKey(key, argv[0]);
            else
                decimalKey(key, reading.value);
        }
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    resultKey(ctx, key);
}

// ---- compact order keys
//
// rpt_num_key(value, places) and rpt_num_rest(value, places) order the
// figures of a column as rpt_num_key(value) does, in two parts of which the
// second is mostly Null: the first, an INTEGER, is floor(value × 10^places)
// (held at the 64-bit bounds), the second Null where value × 10^places is
// that integer itself, else the text key. Within one first key the integer
// itself is the least value, and Null is the least second key: so that a
// column of figures of at most places decimals is sorted on integers alone.
// The lower bound holds values below it as well as itself: its rows all get
// their text key. A figure that holds no number follows every number (the
// upper bound, then its text key); Null and a blank text have no key.
struct SplitKey {
    bool none = false;      // Null, a blank text
    std::int64_t whole = 0; // the first part
    bool exact = false;     // the second part is Null
};

// A plain form ("-12.50", "0.001", "100", ".5") of at most 36 digits read
// into the scaled form; false for any other text.
bool plainScaled(std::string_view text, ScaledNumber& out)
{
    out = ScaledNumber{};
    out.negative = !text.empty() && text.front() == '-';
    if (out.negative)
        text.remove_prefix(1);
    int digits = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 36)
            return false;
        out.magnitude = out.magnitude * 10 + unsigned(c - '0');
        out.scale += point ? 1 : 0;
    }
    return digits > 0;
}

constexpr std::int64_t kKeyMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kKeyMin = std::numeric_limits<std::int64_t>::min();

// The split key of sign × magnitude × 10^-scale; false when it is past the
// scaled form's reach (read it as a decimal instead).
bool scaledSplit(const ScaledNumber& n, int places, SplitKey& key)
{
    using U128 = ScaledNumber::U128;
    U128 whole = n.magnitude;
    bool rest = false;
    if (n.scale <= places) {
        const U128 unit = WordPowers::kPow10[size_t(places - n.scale)];
        if (whole != 0 && whole > U128(kKeyMax) / unit)
            return false;
        whole *= unit;
    } else {
        const U128 unit = WordPowers::kPow10[size_t(n.scale - places)];
        rest = whole % unit != 0;
        whole /= unit;
    }
    if (whole >= U128(kKeyMax))
        return false;
    key.whole = n.negative ? -std::int64_t(whole) - (rest ? 1 : 0) : std::int64_t(whole);
    key.exact = !rest && key.whole != kKeyMin;
    return true;
}

SplitKey decimalSplit(const Decimal& value, int places)
{
    SplitKey key;
    const Decimal scaled = value * Decimal(qint64(WordPowers::kPow10[size_t(places)]));
    Decimal whole = scaled.rounded(0);
    if (whole > scaled)
        whole -= Decimal(qint64(1));
    const std::optional<qint64> fits = whole.toInt64();
    key.whole = fits ? *fits : (whole.isNegative() ? kKeyMin : kKeyMax);
    key.exact = fits && whole == scaled && key.whole != kKeyMin;
    return key;
}

SplitKey splitKey(sqlite3_value* value, int places)
{
    SplitKey key;
    ScaledNumber n;
    const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
    if ((SqlScaled(value, n) == SqlNumberKind::Scaled ||
         (text && plainScaled(std::string_view(textOf(value), size_t(sqlite3_value_bytes(value))), n))) &&
        scaledSplit(n, places, key))
        return key;
    const StoredReading reading = SqlReading(value);
    if (reading.kind == StoredReading::Blank) {
        key.none = true;
        return key;
    }
    if (reading.kind == StoredReading::Unreadable) {
        key.whole = kKeyMax;
        return key;
    }
    return decimalSplit(reading.value, places);
}

int keyPlaces(sqlite3_value* places)
{
    return qBound(0, sqlite3_value_int(places), 18);
}

void rptNumSplitKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        const SplitKey key = splitKey(argv[0], keyPlaces(argv[1]));
        if (key.none)
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, key.whole);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void rptNumRest(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        const SplitKey key = splitKey(argv[0], keyPlaces(argv[1]));
        if (key.none || key.exact)
            return sqlite3_result_null(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    rptNumKey(ctx, 1, argv);
}

// dec_sign(value): -1, 0 or 1 as the exact number the value reads as
// (SqlReading) is below, at or above 0, however small; Null for Null, a blank
// text and a figure that holds no number.
void decSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const StoredReading reading = SqlReading(argv[0]);
    if (reading.kind != StoredReading::Number)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, reading.value.sign());
}

// rpt_amount_key(qty, price): the order key of the line amount line_amount
// shows (the exact product rounded half away from zero to the amount's
// places, SqlLineAmount); Null when a value is Null.

// rpt_amount_key(qty, price) gives the text key; rpt_amount_key(qty, price,
// places) and rpt_amount_rest(qty, price, places) the two keys of the same
// order as rpt_num_key(value, places) and rpt_num_rest give them.
enum class AmountKey { Text, Whole, Rest };

void amountKey(sqlite3_context* ctx, sqlite3_value** argv, AmountKey kind)
{
    std::string& key = keyBuffer();
    try {
        ScaledNumber scaled;
        std::optional<Decimal> decimal;
        if (!SqlLineAmount(argv[0], argv[1], scaled, decimal))
            return sqlite3_result_null(ctx);
        if (kind != AmountKey::Text) {
            const int places = keyPlaces(argv[2]);
            SplitKey split;
            if (decimal || !scaledSplit(scaled, places, split))
                split = decimalSplit(decimal ? *decimal : scaled.toDecimal(), places);
            if (kind == AmountKey::Whole)
                return sqlite3_result_int64(ctx, split.whole);
            if (split.exact)
                return sqlite3_result_null(ctx);
        }
        if (decimal)
            decimalKey(key, *decimal);
        else
            scaledKey(key, scaled.negative, scaled.magnitude, scaled.scale);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    resultKey(ctx, key);
}

void rptAmountKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    amountKey(ctx, argv, argc > 2 ? AmountKey::Whole : AmountKey::Text);
}

void rptAmountRest(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    amountKey(ctx, argv, AmountKey::Rest);
}

// ---- sums per goods item

// rpt_collect(goodsId, x, y [, n]): adds x × y to the goods id's sum (its
// nth).
void collectStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    PerGoodsSums* collecting = PerGoodsSums::CollectingNow();
    if (!collecting) {
        sqlite3_result_error(ctx, "rpt_collect: no sums to collect into", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    try {
        const SumValue x(argv[1]), y(argv[2]);
        ScaledNumber scaled;
        std::optional<Decimal> decimal;
        if (!termOf(x, &y, -1, scaled, decimal))
            return;
        const sqlite3_int64 goods = sqlite3_value_int64(argv[0]);
        const int n = argc > 3 ? sqlite3_value_int(argv[3]) : 0;
        if (!(decimal ? collecting->add(goods, n, *decimal) : collecting->add(goods, n, scaled)))
            sqlite3_result_error(ctx, "rpt_collect: no such sum", -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void collectFinal(sqlite3_context* ctx)
{
    sqlite3_result_null(ctx);
}

// rpt_kept_sum(goodsId): the sum the reading PerGoodsSums holds for it.
void keptSum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const PerGoodsSums* reading = PerGoodsSums::ReadingNow();
    if (!reading) {
        sqlite3_result_error(ctx, "rpt_kept_sum: no sums to read", -1);
        return;
    }
    try {
        const std::optional<Decimal> sum = sqlite3_value_type(argv[0]) == SQLITE_NULL
                                               ? std::nullopt
                                               : reading->Sum(sqlite3_value_int64(argv[0]));
        if (sum)
            SqlResult(ctx, *sum);
        else
            sqlite3_result_null(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

} // namespace

void RegisterReportFunctions()
{
    sqlite3* db = SqliteHandle();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const struct {
        const char* name;
        int args;
        void (*run)(sqlite3_context*, int, sqlite3_value**);
    } functions[] = {{"rpt_num", 2, rptNum},    {"rpt_num", 3, rptNum}, {"rpt_diff", 3, rptDiff},
                     {"rpt_diff", 4, rptDiff},  {"rpt_div", 3, rptDiv}, {"rpt_div", 4, rptDiv},
                     {"rpt_price", 2, rptPrice}};
    for (const auto& f : functions) {
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.run, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // The sums per goods item read and collect the sums a caller holds
    // (PerGoodsSums): not deterministic.
    if (sqlite3_create_function_v2(db, "rpt_collect", 3, SQLITE_UTF8, nullptr, nullptr, collectStep,
                                   collectFinal, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_collect", 4, SQLITE_UTF8, nullptr, nullptr, collectStep,
                                   collectFinal, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_kept_sum", 1, SQLITE_UTF8, nullptr, keptSum, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    ShownBalances::RegisterFunctions(db);
    for (int args = 1; args <= 3; ++args) {
        if (sqlite3_create_function_v2(db, "dec_sum", args, flags, nullptr, nullptr, decSumStep, decSumFinal,
                                       nullptr) != SQLITE_OK)
            throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
    if (sqlite3_create_function_v2(db, "dec_mul", 2, flags, nullptr, decMul, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_num_key", 1, flags, nullptr, rptNumKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_num_key", 2, flags, nullptr, rptNumSplitKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_num_rest", 2, flags, nullptr, rptNumRest, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "dec_sign", 1, flags, nullptr, decSign, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_amount_key", 2, flags, nullptr, rptAmountKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_amount_key", 3, flags, nullptr, rptAmountKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_amount_rest", 3, flags, nullptr, rptAmountRest, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

FigureKey FigureKeyOf(const Decimal& value)
{
    FigureKey out;
    const SplitKey split = decimalSplit(value, kFigureKeyPlaces);
    out.whole = split.whole;
    if (!split.exact) {
        out.hasRest = true;
        decimalKey(out.rest, value);
    }
    return out;
}

FigureKey FigureKeyOf(const ScaledNumber& value)
{
    SplitKey split;
    if (!scaledSplit(value, kFigureKeyPlaces, split))
        return FigureKeyOf(value.toDecimal());
    FigureKey out;
    out.whole = split.whole;
    if (!split.exact) {
        out.hasRest = true;
        scaledKey(out.rest, value.negative, value.magnitude, value.scale);
    }
    return out;
}

FigureKey FigureKey::Of(const StoredValue& whole, const StoredValue& rest)
{
    FigureKey key;
    key.none = whole.type == StoredValue::Type::Null;
    key.whole = whole.integer;
    key.hasRest = rest.type == StoredValue::Type::Text || rest.type == StoredValue::Type::Blob;
    if (key.hasRest)
        key.rest.assign(rest.bytes);
    return key;
}
