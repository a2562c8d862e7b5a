/*
 * Keeps exact decimal numbers as a sign, a magnitude and a scale, with value = magnitude ×
 * 10^-scale. The magnitude sits in a 128-bit word while it fits (no more than kWordDigits digits),
 * and otherwise in a digit string. Each operation first tries the word with overflow checks, then
 * falls back to schoolbook arithmetic on digit strings. assign turns the result back into the
 * shortest form. Scan reads text into sign, digits and scale; ReadStart bounds the result, and
 * FromText, Leading and Start decide how much trailing text is allowed. NumberChar maps full-width
 * characters to ASCII before any reading. ReadStored sorts a QVariant into an empty, numeric or
 * unreadable reading.
 */
#include "Decimal.h"

#include "WordPowers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

struct Decimal::Digits {
    bool negative = false;
    std::string digits; // most significant first, no leading zero; "0" for zero
    // The scale may be negative: digits "12" with scale -3 is 12000.
    int scale = 0;
};

namespace
{

using U128 = unsigned __int128;

using WordPowers::kPow10;
using WordPowers::kWordDigits;
// A text holds a number only up to these bounds, far beyond any double
// (5e-324 to 1.8e308), so that no text makes a figure take unbounded time.
constexpr long long kMaxExponent = 1000;
// Scan refuses a text with more significant digits than this, so no text makes the digit string
// grow without bound.
constexpr int kMaxDigits = 1000;

// v × 10^n; false when the product does not fit the word.
bool TimesPow10(U128 v, long long n, U128& out)
{
    // Zero, or a power of 0, needs no table. A negative n, or one beyond the table, reports
    // failure, and callers then use the digit-string path.
    if (v == 0 || n == 0) {
        out = v;
        return true;
    }
    if (n < 0 || n > kWordDigits)
        return false;
    return !__builtin_mul_overflow(v, kPow10[size_t(n)], &out);
}

// Writes v in decimal, left-padded with zeros to width; v = 42 with width 5 gives "00042".
// Twenty-four bytes hold the 20 digits of the largest 64-bit value.
void AppendNumber(std::string& out, std::uint64_t v, int width)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const int n = int(r.ptr - buf);
    if (width > n)
        out.append(size_t(width - n), '0');
    out.append(buf, size_t(n));
}

// The decimal digits of v ("0" for 0), in chunks of 19 digits so that only
// one 128-bit division is made per chunk.
std::string DigitsOf(U128 v)
{
    constexpr std::uint64_t kChunk = 10000000000000000000ULL; // 10^19
    // Because 2^128 is below 10^39, at most two divisions bring v under 2^64, so two low chunks
    // suffice.
    std::uint64_t low[2];
    int n = 0;
    while (v > std::numeric_limits<std::uint64_t>::max()) {
        low[n++] = std::uint64_t(v % kChunk);
        v /= kChunk;
    }
    std::string out;
    AppendNumber(out, std::uint64_t(v), 0);
    while (n > 0)
        AppendNumber(out, low[--n], 19);
    return out;
}

// The number of digits of v > 0.
int DigitCount(U128 v)
{
    // The loop counts up through the powers of ten; it stops at kWordDigits + 1, which is where
    // the table ends.
    int n = 1;
    while (n <= kWordDigits && v >= kPow10[size_t(n)])
        ++n;
    return n;
}

// The word a digit string of at most 38 digits holds.
U128 WordOf(std::string_view digits)
{
    U128 v = 0;
    for (const char c : digits)
        v = v * 10 + unsigned(c - '0');
    return v;
}

void StripLeadingZeros(std::string& d)
{
    size_t i = 0;
    // At least one character is always kept: "007" becomes "7", while "000" and "" become "0".
    while (i + 1 < d.size() && d[i] == '0')
        ++i;
    d.erase(0, i);
    if (d.empty())
        d = "0";
}

int CompareDigits(std::string_view a, std::string_view b)
{
    // Both strings are assumed to have no leading zeros, so the longer one is the larger.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string AddDigits(std::string_view a, std::string_view b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    std::string out(a.size(), '0');
    int carry = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const size_t ia = a.size() - 1 - k;
        // Missing digits of the shorter b count as 0; a final carry adds a digit, so "95" + "7"
        // gives "102".
        int d = (a[ia] - '0') + carry + (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        carry = d >= 10 ? 1 : 0;
        if (carry)
            d -= 10;
        out[ia] = char('0' + d);
    }
    if (carry)
        out.insert(out.begin(), '1');
    return out;
}

// a - b for a >= b.
std::string SubtractDigits(std::string_view a, std::string_view b)
{
    std::string out(a);
    int borrow = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        const size_t i = out.size() - 1 - k;
        // This needs a >= b; the result is stripped, so "100" - "99" gives "1".
        int d = (out[i] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = d < 0 ? 1 : 0;
        if (borrow)
            d += 10;
        out[i] = char('0' + d);
    }
    StripLeadingZeros(out);
    return out;
}

std::string MultiplyDigits(std::string_view a, std::string_view b)
{
    std::vector<std::uint64_t> acc(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned da = unsigned(a[a.size() - 1 - i] - '0');
        if (da == 0)
            continue;
        for (size_t j = 0; j < b.size(); ++j)
            acc[i + j] += da * unsigned(b[b.size() - 1 - j] - '0');
    }
    std::string out(acc.size(), '0');
    std::uint64_t carry = 0;
    for (size_t k = 0; k < acc.size(); ++k) {
        const std::uint64_t v = acc[k] + carry;
        out[out.size() - 1 - k] = char('0' + int(v % 10));
        carry = v / 10;
    }
    StripLeadingZeros(out);
    return out;
}

// The quotient and remainder of n / d (d not zero), digit by digit.
void DivideDigits(std::string_view n, std::string_view d, std::string& quotient, std::string& remainder)
{
    quotient.clear();
    remainder = "0";
    for (const char c : n) {
        // The remainder never starts with a zero, so CompareDigits can compare by length. Each
        // quotient digit comes from at most nine subtractions. For 157 / 12 the remainders run 1,
        // 15→3, 37→1, giving quotient "13" and remainder "1".
        if (remainder == "0")
            remainder.assign(1, c);
        else
            remainder.push_back(c);
        int digit = 0;
        while (CompareDigits(remainder, d) >= 0) {
            remainder = SubtractDigits(remainder, d);
            ++digit;
        }
        quotient.push_back(char('0' + digit));
    }
    StripLeadingZeros(quotient);
}

// A number read from text: its sign, its digits without leading zeros (as a
// word while they fit) and its scale.
struct Scanned {
    bool number = false; // any digit at all
    bool negative = false;
    U128 word = 0;
    std::string digits; // used once the digits no longer fit the word
    // Counts every significant digit read, including those already moved into digits, so the
    // kMaxDigits check sees the full length.
    int wordDigits = 0;
    // Digits after the point minus the exponent: "0.05" gives word 5 and scale 2.
    long long scale = 0;
    size_t end = 0; // the first character not read
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads the number at the start of text (after blanks). An exponent is taken
// only with digits after it. The exponent's digits are read with
// std::from_chars over exactly the characters written.
Scanned Scan(std::string_view text)
{
    Scanned s;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        s.negative = text[i] == '-';
        ++i;
    }
    bool point = false;
    long long fraction = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            s.number = true;
            if (point)
                ++fraction;
            // Leading zeros after the point still raise fraction, so they shift the scale without
            // adding digits.
            if (s.wordDigits == 0 && c == '0')
                continue; // a leading zero holds no digit of the value
            // Once the word holds kWordDigits digits, it is written out as text and the next
            // digits are appended to that text.
            if (s.digits.empty() && s.wordDigits < kWordDigits) {
                s.word = s.word * 10 + unsigned(c - '0');
            } else {
                if (s.digits.empty())
                    s.digits = DigitsOf(s.word);
                s.digits.push_back(c);
            }
            ++s.wordDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // With no digit at all, end stays 0, even past a sign or a point.
    if (!s.number)
        return s;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '-' || text[j] == '+')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        const char* first = text.data() + j;
        const char* last = text.data() + n;
        long long value = 0;
        std::from_chars_result r{first, std::errc()};
        // Digits only: from_chars would take a second sign ("1e--5").
        if (j < n && text[j] >= '0' && text[j] <= '9')
            r = std::from_chars(first, last, value);
        // "1e" and "1e+" read no exponent digits, so end stays on the 'e' and the exponent is 0.
        if (r.ptr != first) {
            if (r.ec == std::errc::result_out_of_range || value > kMaxExponent)
                value = kMaxExponent + 1;
            exponent = negativeExponent ? -value : value;
            i = size_t(r.ptr - text.data());
        }
    }
    s.scale = fraction - exponent;
    s.end = i;
    // end is still set here, so a caller learns how far the text was read even when it is refused.
    if (s.wordDigits > kMaxDigits)
        s.number = false;
    return s;
}

} // namespace

namespace
{

char NumberChar(char16_t c)
{
    // ASCII passes as it is. U+FF01 to U+FF5E map onto '!' to '~', so a full-width "１２" reads as
    // "12".
    if (c < 128)
        return char(c);
    if (c >= u'\uFF01' && c <= u'\uFF5E')
        return char(c - u'\uFF01' + u'!'); // a full-width form: the character it widens
    if (c == u'\u3000')
        return ' '; // the ideographic space
    // '\x7f' matches no character the scanner takes, so reading stops there.
    return '\x7f';
}

} // namespace

std::string NumberAscii(QStringView text)
{
    // One output char per UTF-16 unit keeps positions aligned with the text.
    std::string out(size_t(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        out[size_t(i)] = NumberChar(text[i].unicode());
    return out;
}

Decimal::Decimal(qint64 whole)
{
    const bool negative = whole < 0;
    // Negating the minimum qint64 directly would overflow, so the value is negated after adding 1
    // and the 1 is added back in 128 bits: -9223372036854775808 gives 9223372036854775807 + 1.
    const U128 magnitude = negative ? U128(-(whole + 1)) + 1 : U128(whole);
    setSmall(negative, magnitude, 0);
}

Decimal Decimal::FromScaled(bool negative, U128 magnitude, int scale)
{
    Decimal d;
    d.setSmall(negative, magnitude, scale);
    return d;
}

void Decimal::setSmall(bool negative, U128 magnitude, int scale)
{
    m_big = false;
    m_digits.clear();
    m_mag = magnitude;
    // Zero is always kept non-negative with scale 0, so -0 and 0.00 get the same form.
    m_scale = magnitude == 0 ? 0 : scale;
    m_neg = negative && magnitude != 0;
}

// Takes any magnitude: leading zeros go, trailing zeros move into the
// scale, and what fits the word goes back into it.
void Decimal::assign(bool negative, std::string digits, int scale)
{
    StripLeadingZeros(digits);
    if (digits == "0") {
        setSmall(false, 0, 0);
        return;
    }
    size_t trailing = 0;
    // Trailing zeros move into the scale and at least one digit stays: "12300" with scale 4
    // becomes "123" with scale 2, which is 1.23.
    while (trailing + 1 < digits.size() && digits[digits.size() - 1 - trailing] == '0')
        ++trailing;
    digits.resize(digits.size() - trailing);
    scale -= int(trailing);
    // So the string form only ever holds more digits than the word may take.
    if (digits.size() <= size_t(kWordDigits)) {
        setSmall(negative, WordOf(digits), scale);
        return;
    }
    m_big = true;
    m_mag = 0;
    m_neg = negative;
    m_scale = scale;
    m_digits = std::move(digits);
}

Decimal::Digits Decimal::digits() const
{
    return {m_neg, m_big ? m_digits : DigitsOf(m_mag), m_scale};
}

std::optional<Decimal> Decimal::ReadStart(std::string_view text, size_t& end)
{
    const Scanned s = Scan(text);
    end = s.end;
    // Scales beyond ±kMaxExponent are refused, but end is still set from the scan.
    if (!s.number || s.scale > kMaxExponent || s.scale < -kMaxExponent)
        return std::nullopt;
    Decimal d;
    if (s.digits.empty())
        d.setSmall(s.negative, s.word, int(s.scale));
    else
        d.assign(s.negative, s.digits, int(s.scale));
    return d;
}

std::optional<Decimal> Decimal::FromText(std::string_view text)
{
    size_t end = 0;
    std::optional<Decimal> d = ReadStart(text, end);
    // Blanks after the number are allowed. Anything else left over refuses the whole text, and
    // empty text gives no number.
    while (end < text.size() && IsBlank(text[end]))
        ++end;
    if (end != text.size())
        return std::nullopt;
    return d;
}

std::optional<Decimal> Decimal::FromText(QStringView text)
{
    return FromText(std::string_view(NumberAscii(text)));
}

Decimal Decimal::Leading(std::string_view text)
{
    size_t end = 0;
    // Only the leading number counts: "12abc" gives 12, and text with no number gives a default
    // Decimal.
    return ReadStart(text, end).value_or(Decimal());
}

Decimal Decimal::Leading(QStringView text)
{
    return Leading(std::string_view(NumberAscii(text)));
}

std::optional<Decimal> Decimal::Start(std::string_view text, size_t& end)
{
    return ReadStart(text, end);
}

std::optional<Decimal> Decimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    Decimal d;
    if (value == 0)
        return d;
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // A value with a few decimals: when n / 10^k (n below 10^15, so at most
    // 15 digits) gives exactly this double, n × 10^-k is its shortest form,
    // as no other decimal of at most 15 digits gives the same double.
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // 0.1 fails at k = 0, but at k = 1 it gives 1.0, and 1.0 / 10 equals 0.1, so it is stored as
    // magnitude 1 with scale 1.
    for (int k = 0; k < 7; ++k) {
        const double scaled = magnitude * kScale[k];
        // Larger values cannot be n / 10^k with n below 10^15, so the search stops.
        if (scaled >= 1e15)
            break;
        if (scaled == std::floor(scaled) && scaled / kScale[k] == magnitude) {
            d.setSmall(negative, U128(std::uint64_t(scaled)), k);
            return d;
        }
    }
    // The shortest digits that read back as the same double, in exponent
    // form: the plain form would write a large whole number with all the
    // digits of its binary value (99999999999999904 for 99999999999999900).
    char buf[40];
    // The shortest round-trip digits of 1.2345678901234567e20 scan as word 12345678901234567 with
    // 16 fraction digits and exponent 20, so the scale is -4.
    const auto written = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const Scanned s = Scan(std::string_view(buf, size_t(written.ptr - buf)));
    d.setSmall(negative, s.word, int(s.scale)); // at most 17 digits
    return d;
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    // Negating zero keeps it non-negative, as setSmall requires.
    d.m_neg = !isZero() && !m_neg;
    return d;
}

Decimal Decimal::abs() const
{
    Decimal d = *this;
    d.m_neg = false;
    return d;
}

Decimal& Decimal::operator+=(const Decimal& other)
{
    // An addend of zero returns the other side unchanged, keeping its scale.
    if (other.isZero())
        return *this;
    if (isZero()) {
        *this = other;
        return *this;
    }
    if (!m_big && !other.m_big) {
        // Both sides are brought to the larger scale: 1.5 (15, scale 1) plus 2 becomes 15 + 20 =
        // 35 with scale 1.
        const int s = std::max(m_scale, other.m_scale);
        U128 a = 0;
        U128 b = 0;
        if (TimesPow10(m_mag, s - m_scale, a) && TimesPow10(other.m_mag, s - other.m_scale, b)) {
            if (m_neg == other.m_neg) {
                U128 sum = 0;
                if (!__builtin_add_overflow(a, b, &sum)) {
                    setSmall(m_neg, sum, s);
                    return *this;
                }
            } else {
                // With opposite signs, the larger magnitude's sign wins; equal magnitudes give
                // zero, which setSmall makes non-negative.
                if (a >= b)
                    setSmall(m_neg, a - b, s);
                else
                    setSmall(other.m_neg, b - a, s);
                return *this;
            }
        }
    }
    // Reached when a side is in string form, a power is past the table, or the sum overflows.
    // Appended zeros bring both strings to the same scale.
    Digits x = digits();
    Digits y = other.digits();
    const int s = std::max(x.scale, y.scale);
    x.digits.append(size_t(s - x.scale), '0');
    y.digits.append(size_t(s - y.scale), '0');
    if (x.negative == y.negative) {
        assign(x.negative, AddDigits(x.digits, y.digits), s);
    } else if (CompareDigits(x.digits, y.digits) >= 0) {
        assign(x.negative, SubtractDigits(x.digits, y.digits), s);
    } else {
        assign(y.negative, SubtractDigits(y.digits, x.digits), s);
    }
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& other)
{
    return *this += -other;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    Decimal out;
    if (a.isZero() || b.isZero())
        return out;
    const bool negative = a.m_neg != b.m_neg;
    // The scales add: 1.5 × 0.2 is 15 × 2 = 30 with scale 2. The word path keeps that trailing
    // zero.
    const int scale = a.m_scale + b.m_scale;
    if (!a.m_big && !b.m_big) {
        Decimal::U128 product = 0;
        if (!__builtin_mul_overflow(a.m_mag, b.m_mag, &product)) {
            out.setSmall(negative, product, scale);
            return out;
        }
    }
    out.assign(negative, MultiplyDigits(a.digits().digits, b.digits().digits), scale);
    return out;
}

int Decimal::compare(const Decimal& other) const
{
    // Differing signs decide the order at once; with equal signs, two zeros are equal.
    if (sign() != other.sign())
        return sign() < other.sign() ? -1 : 1;
    if (isZero())
        return 0;
    int magnitude = 0;
    bool done = false;
    if (!m_big && !other.m_big) {
        const int s = std::max(m_scale, other.m_scale);
        U128 a = 0;
        U128 b = 0;
        if (TimesPow10(m_mag, s - m_scale, a) && TimesPow10(other.m_mag, s - other.m_scale, b)) {
            magnitude = a == b ? 0 : (a < b ? -1 : 1);
            done = true;
        }
    }
    if (!done) {
        Digits x = digits();
        Digits y = other.digits();
        // The place of the first digit decides, then the digits.
        const long long px = (long long)x.digits.size() - x.scale;
        const long long py = (long long)y.digits.size() - y.scale;
        if (px != py) {
            magnitude = px < py ? -1 : 1;
        } else {
            const int s = std::max(x.scale, y.scale);
            x.digits.append(size_t(s - x.scale), '0');
            y.digits.append(size_t(s - y.scale), '0');
            magnitude = CompareDigits(x.digits, y.digits);
        }
    }
    // Magnitudes are compared first; for negatives the order flips.
    return m_neg ? -magnitude : magnitude;
}

Decimal Decimal::rounded(int places) const
{
    // Numbers with no more decimals than asked are returned as they are. A negative places value
    // rounds to tens, hundreds and so on.
    if (m_scale <= places)
        return *this;
    const long long drop = (long long)m_scale - places;
    Decimal out;
    if (!m_big) {
        if (drop > kWordDigits)
            return out; // below half a unit of the place kept
        const U128 unit = kPow10[size_t(drop)];
        U128 kept = m_mag / unit;
        const U128 rest = m_mag % unit;
        // A rest of at least half a unit rounds away from zero: 1.25 (125) to one place keeps 12
        // with rest 5 of 10, giving 1.3, and -1.25 gives -1.3.
        if (rest >= unit - rest)
            ++kept;
        out.setSmall(m_neg, kept, places);
        return out;
    }
    // cut is the number of digits kept. Since drop > 0 here, m_digits[cut] exists; a cut of 0
    // keeps "0" and lets the first digit decide.
    const long long cut = (long long)m_digits.size() - drop;
    if (cut < 0)
        return out;
    std::string kept = cut == 0 ? std::string("0") : m_digits.substr(0, size_t(cut));
    if (m_digits[size_t(cut)] >= '5')
        kept = AddDigits(kept, "1");
    out.assign(m_neg, std::move(kept), places);
    return out;
}

Decimal Decimal::roundedSignificant(int digits) const
{
    if (isZero())
        return *this;
    // At least one digit is kept. 123.456 (6 digits, scale 3) to 4 digits rounds at scale 1,
    // giving 123.5.
    digits = std::max(1, digits);
    const int count = m_big ? int(m_digits.size()) : DigitCount(m_mag);
    if (count <= digits)
        return *this;
    return rounded(m_scale - (count - digits));
}

std::optional<Decimal> Decimal::Divide(const Decimal& a, const Decimal& b, int places)
{
    if (b.isZero())
        return std::nullopt;
    Decimal out;
    if (a.isZero())
        return out;
    const bool negative = a.m_neg != b.m_neg;
    // a / b at places = a.mag × 10^(b.scale - a.scale + places) / b.mag.
    const long long shift = (long long)b.m_scale - a.m_scale + places;
    if (!a.m_big && !b.m_big) {
        U128 n = a.m_mag;
        U128 d = b.m_mag;
        // A negative shift scales the divisor instead, so neither side ever needs division by a
        // power of ten.
        if (shift >= 0 ? TimesPow10(n, shift, n) : TimesPow10(d, -shift, d)) {
            U128 q = n / d;
            const U128 r = n % d;
            if (r >= d - r)
                ++q;
            out.setSmall(negative, q, places);
            return out;
        }
    }
    std::string n = a.digits().digits;
    std::string d = b.digits().digits;
    if (shift >= 0)
        n.append(size_t(shift), '0');
    else
        d.append(size_t(-shift), '0');
    std::string q;
    std::string r;
    DivideDigits(n, d, q, r);
    // The remainder is below d, so d - r is defined; the half-way test is the same one the word
    // path uses.
    if (CompareDigits(r, SubtractDigits(d, r)) >= 0)
        q = AddDigits(q, "1");
    out.assign(negative, std::move(q), places);
    return out;
}

int Decimal::places() const
{
    // Counts decimals without trailing zeros: 1.500 (1500, scale 3) gives 1. A zero or whole
    // number gives 0.
    if (isZero() || m_scale <= 0)
        return 0;
    int trailing = 0;
    if (m_big) {
        while (trailing < m_scale && m_digits[m_digits.size() - 1 - size_t(trailing)] == '0')
            ++trailing;
    } else {
        U128 v = m_mag;
        while (trailing < m_scale && v % 10 == 0) {
            v /= 10;
            ++trailing;
        }
    }
    return m_scale - trailing;
}

std::string Decimal::toStdString() const
{
    if (isZero())
        return "0";
    std::string d = m_big ? m_digits : DigitsOf(m_mag);
    long long s = m_scale;
    // Only zeros in the fraction are dropped. A negative scale appends zeros (12 with scale -3
    // gives "12000"), and a scale at least the digit count gives "0." then zeros, so 5 with scale
    // 3 is "0.005".
    while (s > 0 && d.size() > 1 && d.back() == '0') {
        d.pop_back();
        --s;
    }
    std::string out = m_neg ? "-" : "";
    if (s <= 0) {
        out += d;
        out.append(size_t(-s), '0');
    } else if ((long long)d.size() > s) {
        out.append(d, 0, d.size() - size_t(s));
        out += '.';
        out.append(d, d.size() - size_t(s), std::string::npos);
    } else {
        out += "0.";
        out.append(size_t(s) - d.size(), '0');
        out += d;
    }
    return out;
}

std::string Decimal::fixed(int places) const
{
    // Negative places count as 0. A value rounded to zero loses its sign in setSmall, so it prints
    // "0.00" and not "-0.00".
    places = std::max(0, places);
    const Decimal r = rounded(places);
    std::string d = r.m_big ? r.m_digits : DigitsOf(r.m_mag);
    if (r.m_scale < places)
        d.append(size_t(places - r.m_scale), '0');
    // Fills leading zeros so a digit stays before the point: 0.05 at 3 places becomes "50", then
    // "0050", then "0.050".
    if (d.size() <= size_t(places))
        d.insert(0, size_t(places) + 1 - d.size(), '0');
    std::string out = r.m_neg ? "-" : "";
    out.append(d, 0, d.size() - size_t(places));
    if (places > 0) {
        out += '.';
        out.append(d, d.size() - size_t(places), std::string::npos);
    }
    return out;
}

double Decimal::toDouble() const
{
    if (isZero())
        return 0.0;
    // The digits and the negated scale are written as "digits e exponent" so that from_chars does
    // the rounding to the nearest double.
    std::string text = m_big ? m_digits : DigitsOf(m_mag);
    const size_t digitCount = text.size();
    text += 'e';
    text += std::to_string(-(long long)m_scale);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range means overflow when the first digit's place is positive, giving infinity,
        // and underflow otherwise, giving 0.
        const bool huge = (long long)digitCount - m_scale > 0;
        v = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return m_neg ? -v : v;
}

std::string NumberAscii(std::string_view utf8)
{
    // Text that is all ASCII is returned as it is. Otherwise the output has one char per UTF-16
    // unit of the decoded text, not one per byte.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return std::string(utf8);
    return NumberAscii(QStringView(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
}

StoredReading ReadStoredText(std::string_view ascii)
{
    StoredReading out;
    // Empty or all-blank text gives the default reading.
    if (std::all_of(ascii.begin(), ascii.end(), IsBlank))
        return out;
    size_t end = 0;
    // Start reads only the leading number, so "12kg" reads as 12; text not starting with a number
    // is Unreadable.
    if (const std::optional<Decimal> d = Decimal::Start(ascii, end)) {
        out.kind = StoredReading::Number;
        out.value = *d;
    } else {
        out.kind = StoredReading::Unreadable;
    }
    return out;
}

StoredReading ReadStoredText(QStringView text)
{
    // Read again and again (a grid's sort): one buffer for the characters.
    thread_local std::string ascii;
    ascii.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        ascii[size_t(i)] = NumberChar(text[i].unicode());
    return ReadStoredText(std::string_view(ascii));
}

StoredReading ReadStored(const QVariant& value)
{
    StoredReading out;
    if (!value.isValid() || value.isNull())
        return out;
    out.kind = StoredReading::Number;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    // A bool reads as 0 or 1.
    case QMetaType::Bool:
        out.value = Decimal(value.toLongLong());
        return out;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        // Unsigned values go through their decimal text, so values above the qint64 range stay
        // exact.
        out.value = Decimal::Leading(std::string_view(std::to_string(value.toULongLong())));
        return out;
    case QMetaType::Double:
    case QMetaType::Float:
        if (const std::optional<Decimal> d = Decimal::FromDouble(value.toDouble()))
            out.value = *d;
        else
            out.kind = StoredReading::Unreadable;
        return out;
    default:
        // Every other type is read from its string form.
        return ReadStoredText(QStringView(value.toString()));
    }
}

Decimal ReadDecimal(const QVariant& value)
{
    return ReadStored(value).value;
}

std::optional<qint64> Decimal::toInt64() const
{
    // Any decimal left refuses: 2.50 has one place and fails, while 3.00 gives 3.
    if (places() > 0)
        return std::nullopt;
    const std::string text = toStdString();
    qint64 v = 0;
    // Values outside qint64, such as 10^20, fail the conversion and give no result.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

qint64 ReadId(QStringView text)
{
    const std::optional<Decimal> d = Decimal::FromText(text);
    // The whole text must be a whole number in range: " 42 " gives 42, while "42.5", "42x" and
    // empty text give 0.
    return d ? d->toInt64().value_or(0) : 0;
}
