#include "ExcelExportCells.h"

#include "Numbers.h"

#include <QChar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ExcelCells
{

namespace
{

inline char32_t CodeOf(QChar c)
{
    return c.unicode();
}
inline char32_t CodeOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Whether the characters p[0..n) (UTF-16 or UTF-8: only ASCII characters
// count) are a number a cell holds as written: an optional '-', digits with
// at most one point, within the bounds above. A single line break at the
// very end is let pass ("12\n" is 12); n is then one shorter.
template <class Char> bool NumericShape(const Char* p, qsizetype& n, int& decimals)
{
    if (n > 0 && CodeOf(p[n - 1]) == '\n')
        --n;
    const auto digit = [p](qsizetype i) { return CodeOf(p[i]) >= '0' && CodeOf(p[i]) <= '9'; };
    qsizetype i = 0;
    if (i < n && CodeOf(p[i]) == '-')
        ++i;
    const qsizetype intStart = i;
    if (i >= n || !digit(i))
        return false;
    if (CodeOf(p[i]) == '0') {
        ++i;
    } else {
        while (i < n && digit(i))
            ++i;
        if (i - intStart > kMaxWholeDigits)
            return false;
    }
    const qsizetype intEnd = i;
    qsizetype fracStart = i;
    if (i < n) {
        if (CodeOf(p[i]) != '.')
            return false;
        fracStart = ++i;
        while (i < n && digit(i))
            ++i;
        if (i == fracStart || i - fracStart > kMaxDecimals || i != n)
            return false;
    }
    decimals = int(i - fracStart);
    // The zeros before the first significant digit hold no digit of the value.
    qsizetype significant = (intEnd - intStart) + decimals;
    for (qsizetype k = intStart; significant > 1 && k < n; ++k) {
        if (k == intEnd)
            continue; // the point
        if (CodeOf(p[k]) != '0')
            break;
        --significant;
    }
    return significant <= kExactDigits;
}

} // namespace

bool ReadNumericText(std::string_view text, double& number, int& decimals)
{
    qsizetype n = qsizetype(text.size());
    if (!NumericShape(text.data(), n, decimals))
        return false;
    const char* const end = text.data() + n;
    const std::from_chars_result read = std::from_chars(text.data(), end, number);
    return read.ec == std::errc() && read.ptr == end;
}

int RealDecimals(double value)
{
    if (!std::isfinite(value))
        return -1;
    if (value == 0)
        return 0;
    // A whole number is shown without decimals (its shortest form is its
    // digits up to the last that is not 0); a cell holds it up to 11 digits.
    if (value == std::trunc(value))
        return std::fabs(value) < 1e11 ? 0 : -1;
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    // "d.ddde+XX": the digits, then the power of ten of the first.
    const char* const e = static_cast<const char*>(std::memchr(text, 'e', size_t(written.ptr - text)));
    if (!e)
        return -1;
    const int digits = e - text > 1 ? int(e - text) - 1 : 1;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    const int whole = exponent >= 0 ? exponent + 1 : 0;
    const int decimals = std::max(0, digits - 1 - exponent);
    if (digits > kExactDigits || whole > kMaxWholeDigits || decimals > kMaxDecimals)
        return -1;
    return decimals;
}

bool KeepsItsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time.
        if (n - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
            code == 0xFFFF)
            return false;
        i += more + 1;
    }
    return true;
}

bool HoldsIdentifiers(const QString& field)
{
    static const QStringList numbers = {QStringLiteral("taxNumber"), QStringLiteral("bankAccount"),
                                        QStringLiteral("tel"), QStringLiteral("fax")};
    return field.endsWith(QLatin1String("code"), Qt::CaseInsensitive) ||
           field.endsWith(QLatin1String("No")) || numbers.contains(field, Qt::CaseInsensitive);
}

std::vector<bool> IdentifierColumns(const QStringList& fields)
{
    std::vector<bool> text;
    for (const QString& field : fields)
        text.push_back(HoldsIdentifiers(field));
    return text;
}

} // namespace ExcelCells
