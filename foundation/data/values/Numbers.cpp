#include "Numbers.h"

#include <algorithm>
#include <cmath>

namespace
{

double FiniteOrZero(double v)
{
    return std::isfinite(v) && v != 0.0 ? v : 0.0;
}

Decimal DecimalOf(double value)
{
    return Decimal::FromDouble(value).value_or(Decimal());
}

} // namespace

double ReadNumber(const QString& text)
{
    return FiniteOrZero(Decimal::Leading(QStringView(text)).toDouble());
}

double ReadNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return FiniteOrZero(value.toDouble());
    default:
        return ReadNumber(value.toString());
    }
}

double RoundHalfAway(double value, int decimals)
{
    return FiniteOrZero(DecimalOf(value).rounded(qMax(0, decimals)).toDouble());
}

QString FormatNumber(double value, const QString& format)
{
    return FormatNumber(DecimalOf(value), format);
}

QString FormatNumber(const Decimal& value, const QString& format)
{
    return QString::fromStdString(NumberFormat(format).write(value));
}

NumberFormat::NumberFormat(const QString& format)
{
    // Prefix up to the first digit placeholder.
    qsizetype first = 0;
    while (first < format.size() && format[first] != QLatin1Char('#') && format[first] != QLatin1Char('0'))
        ++first;
    m_prefix = format.left(first).toStdString();
    const QString pattern = format.mid(first);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    m_grouped = intPattern.contains(QLatin1Char(','));
    for (const QChar c : fracPattern) {
        if (c == QLatin1Char('0')) {
            ++m_minDecimals;
            ++m_maxDecimals;
        } else if (c == QLatin1Char('#')) {
            ++m_maxDecimals;
        } else {
            break;
        }
    }
    m_minIntDigits = int(intPattern.count(QLatin1Char('0')));
}

std::string NumberFormat::write(const Decimal& value) const
{
    const Decimal rounded = value.rounded(m_maxDecimals);
    const std::string text = rounded.abs().fixed(m_maxDecimals);
    const size_t point = text.find('.');
    const size_t intEnd = point == std::string::npos ? text.size() : point;
    size_t fracEnd = text.size();
    // Trailing zeros down to the least decimals, leading zeros down to the
    // least whole digits (one stays unless there are decimals to show).
    while (point != std::string::npos && fracEnd - point - 1 > size_t(m_minDecimals) &&
           text[fracEnd - 1] == '0')
        --fracEnd;
    size_t intStart = 0;
    while (intEnd - intStart > 1 && text[intStart] == '0' && intEnd - intStart > size_t(m_minIntDigits))
        ++intStart;
    const bool fraction = point != std::string::npos && fracEnd > point + 1;
    if (m_minIntDigits == 0 && intEnd - intStart == 1 && text[intStart] == '0' && fraction)
        ++intStart;
    std::string out;
    out.reserve(text.size() + m_prefix.size() + text.size() / 3 + 2);
    if (rounded.isNegative())
        out += '-';
    out += m_prefix;
    for (size_t i = intStart; i < intEnd; ++i) {
        out += text[i];
        const size_t left = intEnd - i - 1;
        if (m_grouped && left > 0 && left % 3 == 0)
            out += ',';
    }
    if (fraction)
        out.append(text, point, fracEnd - point);
    return out;
}

Decimal FigureAt(const Decimal& exact, int places)
{
    const Decimal rounded = exact.rounded(places);
    return rounded.isZero() ? exact : rounded;
}

namespace
{
// The most places a quotient too small for its places is carried to.
constexpr int kMaxSmallQuotientPlaces = 4000;
} // namespace

std::optional<Decimal> QuotientAt(const Decimal& x, const Decimal& y, int places, int digits)
{
    std::optional<Decimal> q = Decimal::Divide(x, y, places);
    if (!q || !q->isZero() || x.isZero())
        return q;
    // The place of the quotient's first digit, found by dividing to ever
    // more places, then the quotient rounded once to its significant digits.
    for (int wider = places + 32; wider <= kMaxSmallQuotientPlaces; wider *= 2) {
        const std::optional<Decimal> near = Decimal::Divide(x, y, wider);
        if (!near || near->isZero())
            continue;
        const std::string text = near->abs().toStdString();
        const size_t first = text.find_first_not_of("0.");
        if (first == std::string::npos)
            return near;
        return Decimal::Divide(x, y, int(first - 1) + std::max(digits, 1) - 1);
    }
    return std::nullopt;
}

std::string FigureText(const Decimal& figure, const NumberFormat& form)
{
    return figure.places() > form.decimals() ? figure.toStdString() : form.write(figure);
}

Decimal BalanceOf(const Decimal& in, const Decimal& out, int places, const std::optional<Decimal>& perUnit)
{
    const Decimal difference = in - out;
    if (!perUnit)
        return FigureAt(difference, places);
    return QuotientAt(difference, *perUnit, places).value_or(Decimal());
}

std::string BalanceText(const Decimal& in, const Decimal& out, int places,
                        const std::optional<Decimal>& perUnit)
{
    return BalanceOf(in, out, places, perUnit).toStdString();
}

namespace
{
int WholeDigitsOf(const Decimal& value);
} // namespace

Decimal KeptFigure(const Decimal& exact, int places)
{
    // One rounding at the coarser of the two limits: the places, or the
    // place of the last of kExactDigits digits from the first whole digit
    // (a fraction below 1 has at most places digits of its own).
    const int whole = WholeDigitsOf(exact);
    return exact.rounded(std::min(places, kExactDigits - whole));
}

Decimal LinePrice(const Decimal& stored)
{
    const Decimal kept = KeptFigure(stored, kLineFigurePlaces);
    return WholeDigitsOf(kept) > kExactDigits ? stored : kept;
}

QString PriceText(const Decimal& price, const QString& format)
{
    return QString::fromStdString(FigureText(price, NumberFormat(format)));
}

QString PlainNumber(double value, int decimals)
{
    return PlainNumber(DecimalOf(value), decimals);
}

QString PlainNumber(const Decimal& value, int decimals)
{
    return value.rounded(qMax(0, decimals)).toString();
}

QString WholeNumber(double value)
{
    if (const std::optional<Decimal> d = Decimal::FromDouble(value))
        return d->toString();
    return QString::number(value);
}

void DecimalSum::add(double value)
{
    if (const std::optional<Decimal> d = Decimal::FromDouble(value))
        add(*d);
}

void DecimalSum::add(const Decimal& value)
{
    m_sum += value.rounded(m_places);
}

QString DecimalSum::text() const
{
    return QString::fromStdString(m_sum.fixed(m_places));
}

double DecimalSum::value() const
{
    return m_sum.toDouble() + 0.0;
}

__int128 DecimalSum::units() const
{
    constexpr __int128 kMax = ~(__int128(1) << 127);
    const std::string digits = m_sum.abs().fixed(m_places);
    __int128 count = 0;
    for (const char c : digits) {
        if (c == '.')
            continue;
        const int d = c - '0';
        if (count > (kMax - d) / 10)
            return m_sum.isNegative() ? -kMax : kMax;
        count = count * 10 + d;
    }
    return m_sum.isNegative() ? -count : count;
}

int NumberKey(int code)
{
    if (code >= 0xFF01 && code <= 0xFF5E)
        return code - 0xFF01 + '!';
    return code == 0x3000 ? ' ' : code;
}

Decimal LineAmount(const Decimal& qty, const Decimal& price)
{
    return (qty * price).rounded(kLineAmountPlaces);
}

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// How a text spells a number, read by the gate's rule: blanks, an optional
// sign, digits with at most one point, an optional exponent (a letter e right
// after the digits starts one, and digits must follow it), then at most a unit
// of letters after a plain number, and blanks.
struct Spelling {
    bool number = false;     // the text spells one number as above
    bool zero = true;        // every digit is 0
    long long magnitude = 0; // the place of the first digit that is not 0 (1 for 1..9, 0 for .1..)
};

Spelling Spell(const QString& text, const std::string& t)
{
    Spelling s;
    const size_t n = t.size();
    size_t i = 0;
    const auto blanks = [&] {
        while (i < n && (t[i] == ' ' || t[i] == '\t'))
            ++i;
    };
    blanks();
    if (i < n && (t[i] == '-' || t[i] == '+'))
        ++i;
    bool digits = false;
    bool point = false;
    long long whole = 0;        // digits before the point from the first that is not 0
    long long leadingZeros = 0; // zeros after the point before the first digit that is not 0
    for (; i < n && (IsDigit(t[i]) || (t[i] == '.' && !point)); ++i) {
        if (t[i] == '.') {
            point = true;
            continue;
        }
        digits = true;
        if (t[i] != '0')
            s.zero = false;
        if (!point && !s.zero)
            ++whole;
        else if (point && s.zero)
            ++leadingZeros;
    }
    if (!digits)
        return s;
    long long exponent = 0;
    bool exponentForm = false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (t[i] == '-' || t[i] == '+'))
            negative = t[i++] == '-';
        if (i >= n || !IsDigit(t[i]))
            return s;
        for (; i < n && IsDigit(t[i]); ++i)
            exponent = std::min<long long>(exponent * 10 + (t[i] - '0'), 1000000);
        exponent = negative ? -exponent : exponent;
        exponentForm = true;
    }
    blanks();
    // A unit of letters ("12.5kg", "3 箱") after a plain number only: after an
    // exponent it would be read as part of it ("1e3kg").
    if (!exponentForm) {
        while (i < n && text[qsizetype(i)].isLetter())
            ++i;
        blanks();
    }
    s.number = i == n;
    s.magnitude = (whole > 0 ? whole : -leadingZeros) + exponent;
    return s;
}

// The digits a value is written with in its plain form, from the first that
// is not 0, however it was spelt: a whole number's trailing zeros count, as a
// box shows them (1e20 and 100000000000000000000 have 21), a fraction's
// leading zeros do not (0.00120 has 2).
int SignificantDigitsOf(const Decimal& value)
{
    const std::string plain = value.abs().toStdString();
    const size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
    if (whole != "0")
        return int(whole.size() + fraction.size());
    return int(fraction.size() - std::min(fraction.find_first_not_of('0'), fraction.size()));
}

// The digits of a value's whole part (0 for a value below 1).
int WholeDigitsOf(const Decimal& value)
{
    const std::string plain = value.abs().toStdString();
    const size_t whole = std::min(plain.find('.'), plain.size());
    return plain.compare(0, whole, "0") == 0 ? 0 : int(whole);
}

// The digits of a value from its first to its last that is not 0: 1e308
// has 1, 1234500 has 5.
int OwnDigitsOf(const Decimal& value)
{
    std::string digits = value.abs().toStdString();
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    return int(digits.find_last_not_of('0') - first + 1);
}

} // namespace

NumberFit FitOfNumber(const QString& text, int places)
{
    // One number has one judgement however it is spelt: its digits and
    // places are those of its value ("1e20" and its 21 digits are one
    // number), and after it comes at most a unit of letters ("12.5kg"),
    // never a sign, point, comma, digit or other mark ("12.5%", "1.2.",
    // "12e5e", "1e3kg").
    const std::string t = NumberAscii(text);
    const Spelling spelling = Spell(text, t);
    if (!spelling.number)
        return NumberFit::NotANumber;
    size_t end = 0;
    const std::optional<Decimal> start = Decimal::Start(t, end);
    if (!start) {
        // Beyond what a text holds (10^±1000): too small for the places
        // shown, or too large for a stored number.
        if (spelling.zero)
            return NumberFit::Kept;
        return spelling.magnitude <= 0 ? NumberFit::TooManyPlaces : NumberFit::TooLarge;
    }
    const Decimal& typed = *start;
    // A whole part longer than a stored number keeps: too many digits of
    // its own ("1234567890123456"), or too large a value ("1e308").
    if (WholeDigitsOf(typed) > kExactDigits)
        return OwnDigitsOf(typed) > kExactDigits ? NumberFit::TooManyDigits : NumberFit::TooLarge;
    if (SignificantDigitsOf(typed) > kExactDigits)
        return NumberFit::TooManyDigits;
    if (typed.places() > places)
        return NumberFit::TooManyPlaces;
    // What a REAL column stores is the double nearest the value; read back
    // through its shortest form it must be the value typed (1e309 is none).
    const std::optional<Decimal> stored = Decimal::FromDouble(typed.toDouble());
    if (!stored || *stored != typed)
        return NumberFit::TooManyDigits;
    return NumberFit::Kept;
}

QString NumberRefusal(const QString& word, NumberFit fit, int places)
{
    switch (fit) {
    case NumberFit::TooManyDigits:
        return word + QStringLiteral("位数过多,最多15位有效数字!");
    case NumberFit::TooLarge:
        return word + QStringLiteral("数值过大,整数部分最多15位!");
    case NumberFit::TooManyPlaces:
        return word + QStringLiteral("小数位数过多,最多%1位小数!").arg(places);
    case NumberFit::NotANumber:
        return word + QStringLiteral("必须是数字!");
    case NumberFit::NotFinite:
        return word + QStringLiteral("不是有效数字!");
    case NumberFit::Kept:
        break;
    }
    return {};
}
