/*
 * Registers SQLite scalar and aggregate functions that compute products, sums, quotients and
 * decimal text over numbers held as whole counts of 10^-k, using 64- and 128-bit integer
 * arithmetic instead of doubles. Each SQL input goes through Scaled, which turns an integer or
 * float into a mantissa of at most 15 digits and a scale. RoundTo and Text then move results
 * between scales and into text, rounding half away from zero. Inputs without such a form, and some
 * overflows, add to a file-wide error counter that BareExactErrors returns, and the SQL result
 * becomes Null. The exported Bare* functions give C callers the same computations without going
 * through SQL.
 */
#include "BareExact.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace
{

// Shared by every registered function and exported helper; nothing in this file resets it.
long long g_errors = 0;

// Powers of ten up to 10^15 as doubles, each exactly representable, so Scaled can multiply a float
// by an exact power.
constexpr double kPow10d[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// The same powers as integers. Index k converts between counts of 10^-k and whole units, and 10^15
// is the bound on a 15-digit mantissa.
constexpr long long kPow10[] = {1LL,
                                10LL,
                                100LL,
                                1000LL,
                                10000LL,
                                100000LL,
                                1000000LL,
                                10000000LL,
                                100000000LL,
                                1000000000LL,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL};

// A value as n × 10^-k (n of at most 15 digits); false when it has no such form.
bool Scaled(sqlite3_value* v, long long& n, int& k)
{
    // Only integers and floats have a form; text, blobs and Null return false.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n = sqlite3_value_int64(v);
        k = 0;
        // An integer is taken at scale 0 and must have at most 15 digits: 999999999999999 passes,
        // but 10^15 does not.
        return n > -kPow10[15] && n < kPow10[15];
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        const double m = std::fabs(d);
        // Scales 0 to 15 are tried in order, so the first hit has the fewest decimals. For 1.25:
        // k=0 gives r=1 and k=1 gives r=12, and neither reads back; k=2 gives 125, so n=125 and
        // k=2.
        for (k = 0; k < 16; ++k) {
            const double s = m * kPow10d[k];
            // Once the scaled magnitude reaches 10^15 it cannot fit 15 digits, and larger scales
            // only make it bigger.
            if (s >= 1e15)
                return false;
            const double r = std::nearbyint(s);
            // The candidate is divided back and compared exactly, so a float is accepted only when
            // some n / 10^k reproduces it bit for bit.
            if (r / kPow10d[k] == m) {
                // The search ran on the magnitude; the sign is put back on the mantissa here.
                n = d < 0 ? -(long long)r : (long long)r;
                return true;
            }
        }
        // No scale up to 15 reproduces the double.
        return false;
    }
    default:
        return false;
    }
}

// Rescales a count of 10^-from to a count of 10^-to, rounding half away from zero when places are
// dropped. For s=12345 from 4 to 2: unit 100, q 123, r 45, twice 90 < 100, so the result is 123.
// For s=-12350: r -50, twice 100 ≥ 100, so the result is -124.
long long RoundTo(__int128 s, int from, int to)
{
    // Adding places is a plain multiply: 5 going from scale 1 to scale 3 becomes 500.
    if (from <= to)
        return (long long)(s * kPow10[to - from]);
    // from - to must be at most 15 to stay inside the table.
    const long long unit = kPow10[from - to];
    const __int128 q = s / unit;
    const __int128 r = s % unit;
    // Twice the remainder's magnitude is compared with the unit, so an exact half rounds away from
    // zero for either sign.
    const __int128 twice = (r < 0 ? -r : r) * 2;
    return (long long)(twice >= unit ? q + (s < 0 ? -1 : 1) : q);
}

// The product of two values at 10^-places, rounded; false without a form.
bool Product(sqlite3_value* a, sqlite3_value* b, int places, long long& out)
{
    long long x = 0, y = 0;
    int kx = 0, ky = 0;
    if (!Scaled(a, x, kx) || !Scaled(b, y, ky)) {
        ++g_errors;
        return false;
    }
    // The product of the mantissas is at scale kx + ky. Both mantissas are below 10^15, so it fits
    // in 128 bits. For 1.5 × 2.25: 15 × 225 = 3375 at scale 3.
    out = RoundTo(__int128(x) * y, kx + ky, places);
    return true;
}

// zero: the text of 0, or nullptr for 0 in the form itself.
std::string Text(long long s, int scale, int maxDecimals, int minDecimals, const char* zero = "0")
{
    // Rounds to maxDecimals first: s=12345 at scale 3 with maxDecimals 2 gives t=1235, written
    // 12.35.
    const long long t = RoundTo(s, scale, maxDecimals);
    // A zero text replaces a rounded zero outright. With zero null, a 0 goes through the normal
    // form instead, e.g. 0.0 when minDecimals is 1.
    if (t == 0 && zero)
        return zero;
    // The magnitude is taken as unsigned, so negating the most negative long long does not
    // overflow.
    const unsigned long long a = t < 0 ? 0ULL - (unsigned long long)t : (unsigned long long)t;
    std::string out = t < 0 ? "-" : "";
    out += std::to_string(a / (unsigned long long)kPow10[maxDecimals]);
    std::string frac = std::to_string(a % (unsigned long long)kPow10[maxDecimals]);
    // Left-pads the fraction to maxDecimals digits: 5 with maxDecimals 3 becomes 005.
    frac.insert(0, size_t(maxDecimals) - frac.size(), '0');
    // Trailing zeros are removed only down to minDecimals: with minDecimals 1, 12.500 prints 12.5
    // and 12.000 prints 12.0.
    while (int(frac.size()) > minDecimals && frac.back() == '0')
        frac.pop_back();
    // With minDecimals 0 and an all-zero fraction, no point is written.
    if (!frac.empty())
        out += "." + frac;
    return out;
}

// The exact product at 10^-6; an error when it has more places.
bool ExactProduct(sqlite3_value* a, sqlite3_value* b, long long& out)
{
    long long x = 0, y = 0;
    int kx = 0, ky = 0;
    // A product that needs more than 6 places is refused rather than rounded: 0.001 × 0.0001 needs
    // 7, so it counts an error.
    if (!Scaled(a, x, kx) || !Scaled(b, y, ky) || kx + ky > 6) {
        ++g_errors;
        return false;
    }
    // Scales up to exactly 6 places: 1.5 × 2 is 30 at scale 1, and times 10^5 it becomes 3000000.
    out = (long long)(__int128(x) * y * kPow10[6 - kx - ky]);
    return true;
}

void Prod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long p = 0;
    // A Null input gives Null without counting an error; only a value without a form is counted,
    // inside ExactProduct.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        !ExactProduct(argv[0], argv[1], p)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, p);
}

// The amount as a count of 10^-3, an integer that orders exactly; an error
// when it does not fit 64 bits.
bool AmountKeyOf(sqlite3_value* qty, sqlite3_value* price, long long& out)
{
    long long x = 0, y = 0;
    int kx = 0, ky = 0;
    // Unlike Product, a Null input here returns false without counting an error.
    if (sqlite3_value_type(qty) == SQLITE_NULL || sqlite3_value_type(price) == SQLITE_NULL)
        return false;
    // Products with more than 15 places count an error.
    if (!Scaled(qty, x, kx) || !Scaled(price, y, ky) || kx + ky > 15) {
        ++g_errors;
        return false;
    }
    const __int128 product = __int128(x) * y;
    const int from = kx + ky;
    __int128 a = product;
    // Uses the same half-away-from-zero rounding as RoundTo, done inline so the 128-bit result can
    // be range-checked before narrowing. For 0.0005 × 1: 5 at scale 4, unit 10, r 5, twice 10 ≥
    // 10, so the key is 1.
    if (from > 3) {
        const long long unit = kPow10[from - 3];
        const __int128 r = product % unit;
        a = product / unit + (((r < 0 ? -r : r) * 2 >= unit) ? (product < 0 ? -1 : 1) : 0);
    } else {
        a = product * kPow10[3 - from];
    }
    // The accepted range is symmetric, so INT64_MIN is refused too.
    if (a > __int128(INT64_MAX) || a < -__int128(INT64_MAX)) {
        ++g_errors;
        return false;
    }
    out = (long long)a;
    return true;
}

void AmountKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long key = 0;
    if (AmountKeyOf(argv[0], argv[1], key))
        sqlite3_result_int64(ctx, key);
    else
        sqlite3_result_null(ctx);
}

void Amount(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long a = 0;
    if (!Product(argv[0], argv[1], 3, a)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Returns the double nearest the rounded count of thousandths: 3375 becomes 3.375.
    sqlite3_result_double(ctx, double(a) / 1000.0);
}

void AmountText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long a = 0;
    if (!Product(argv[0], argv[1], 3, a)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Writes scale 3 with up to 3 decimals and at least 1: 3375 prints 3.375, 3000 prints 3.0, and
    // 0 prints 0 through the default zero text.
    const std::string t = Text(a, 3, 3, 1);
    sqlite3_result_text(ctx, t.data(), int(t.size()), SQLITE_TRANSIENT);
}

// SQLite zero-fills this state on first allocation. s is the running total in counts of 10^-6, and
// any records whether some row has added to it.
struct Sum {
    long long s;
    bool any;
};

void SumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!sum || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    long long p = 0;
    // With a places argument, each product is first rounded to places and then scaled back to
    // 10^-6; places must lie between 0 and 6 to index the table. With places 2, 1.234 × 1 gives
    // 123, then 1230000.
    if (argc > 2) {
        const int places = sqlite3_value_int(argv[2]);
        if (!Product(argv[0], argv[1], places, p))
            return;
        p *= kPow10[6 - places];
    } else if (!ExactProduct(argv[0], argv[1], p)) {
        return;
    }
    // On overflow the builtin stores the wrapped total and an error is counted; the row still
    // marks the sum as used.
    if (__builtin_add_overflow(sum->s, p, &sum->s))
        ++g_errors;
    sum->any = true;
}

void SumFinal(sqlite3_context* ctx)
{
    auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0));
    // When no row contributed, including an empty group, the result is Null rather than 0. Asking
    // with size 0 allocates no state.
    if (!sum || !sum->any)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sum->s);
}

// s (a count of 10^-6) / d as a count of 10^-3, rounded half away from zero;
// 0 when d is 0. False, and an error counted, when d has no scaled form.
bool Divide(long long s, sqlite3_value* dv, long long& out)
{
    long long d = 0;
    int kd = 0;
    if (!Scaled(dv, d, kd)) {
        ++g_errors;
        return false;
    }
    // A zero divisor gives 0 and counts no error.
    if (d == 0) {
        out = 0;
        return true;
    }
    // s × 10^-6 / (d × 10^-kd) = s × 10^kd / (d × 1000) counts of 10^-3,
    // rounded once by the remainder.
    const __int128 num = __int128(s) * kPow10[kd];
    const __int128 den = __int128(d) * 1000; // at 10^-3: num / (den)
    // For s = 1500000 (1.5) and d = 4 at kd 0: num 1500000, den 4000, q 375, r 0, so the result is
    // 375 (0.375).
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 ar = r < 0 ? -r : r, ad = den < 0 ? -den : den;
    // The rounding direction follows the signs of num and den, so a negative quotient rounds away
    // from zero as well.
    if (ar * 2 >= ad)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    // A quotient too small for the 3 places is not guessed at (the program
    // keeps its first digits).
    if (q == 0 && s != 0)
        ++g_errors;
    out = (long long)q;
    return true;
}

void Div(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long q = 0;
    // The dividend is read as an integer count whatever its type, so SQLite reads a Null dividend
    // as 0. Only the divisor goes through Scaled.
    if (!Divide(sqlite3_value_int64(argv[0]), argv[1], q)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, q);
}

void Round(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // There is no Null check here; SQLite reads Null arguments as 0.
    sqlite3_result_int64(
        ctx, RoundTo(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2])));
}

void TextOf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string t =
        Text(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]),
             sqlite3_value_int(argv[3]),
             argc > 4 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[4])) : nullptr);
    sqlite3_result_text(ctx, t.data(), int(t.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterBareExact(sqlite3* db)
{
    // Deterministic functions may be used in indexes, and SQLite may factor out repeated calls
    // with the same arguments.
    const int f = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Each registration returns 0 on success, so the first nonzero result stops the chain and its
    // message is thrown. bare_sum and bare_text are each registered at two arities that share one
    // implementation.
    if (sqlite3_create_function_v2(db, "bare_amount", 2, f, nullptr, Amount, nullptr, nullptr, nullptr) ||
        sqlite3_create_function_v2(db, "bare_amount_text", 2, f, nullptr, AmountText, nullptr, nullptr,
                                   nullptr) ||
        sqlite3_create_function_v2(db, "bare_amount_key", 2, f, nullptr, AmountKey, nullptr, nullptr,
                                   nullptr) ||
        sqlite3_create_function_v2(db, "bare_sum", 2, f, nullptr, nullptr, SumStep, SumFinal, nullptr) ||
        sqlite3_create_function_v2(db, "bare_sum", 3, f, nullptr, nullptr, SumStep, SumFinal, nullptr) ||
        sqlite3_create_function_v2(db, "bare_prod", 2, f, nullptr, Prod, nullptr, nullptr, nullptr) ||
        sqlite3_create_function_v2(db, "bare_text", 5, f, nullptr, TextOf, nullptr, nullptr, nullptr) ||
        sqlite3_create_function_v2(db, "bare_div", 2, f, nullptr, Div, nullptr, nullptr, nullptr) ||
        sqlite3_create_function_v2(db, "bare_round", 3, f, nullptr, Round, nullptr, nullptr, nullptr) ||
        sqlite3_create_function_v2(db, "bare_text", 4, f, nullptr, TextOf, nullptr, nullptr, nullptr))
        throw std::runtime_error(sqlite3_errmsg(db));
}

std::string BarePlainNumber(double v)
{
    // Negative zero also compares equal to 0 and prints as 0.
    if (v == 0)
        return "0";
    char buf[400];
    // Fixed format without a precision gives the shortest digits that read back as v, with no
    // exponent. Every double's fixed form fits in 400 characters.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

long long BareExactErrors()
{
    return g_errors;
}

bool BareAmountKey(sqlite3_value* qty, sqlite3_value* price, long long& out)
{
    return AmountKeyOf(qty, price, out);
}

bool BareExactProduct(sqlite3_value* x, sqlite3_value* y, long long& out)
{
    return ExactProduct(x, y, out);
}

long long BareRound(long long s, int from, int to)
{
    return RoundTo(s, from, to);
}

void BareExactError()
{
    ++g_errors;
}

long long BareDivide(long long s, sqlite3_value* d)
{
    long long q = 0;
    // A divisor without a form also gives 0, the same as a zero divisor; only the error count
    // tells the two cases apart.
    return Divide(s, d, q) ? q : 0;
}

std::string BareText(long long s, int scale, int maxDecimals, int minDecimals, const char* zero)
{
    return Text(s, scale, maxDecimals, minDecimals, zero);
}
