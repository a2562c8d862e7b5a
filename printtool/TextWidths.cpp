// Numbers told from other texts, and widths bounded without laying out.

#include "TextWidths.h"

namespace printtool
{

namespace
{

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

bool IsNumberText(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return false;
    // A leading sign is skipped, and the next character must be a digit, so "-", "+5" followed by
    // letters, or ",5" fail. For example, "-1,234.5%" passes the sign, then digits and commas up
    // to the point, then one fraction digit and the percent sign, which ends exactly at n.
    qsizetype i = text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+') ? 1 : 0;
    if (i >= n || !IsDigit(text.at(i)))
        return false;
    while (i < n && (IsDigit(text.at(i)) || text.at(i) == QLatin1Char(',')))
        ++i;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(text.at(i)))
            ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('%'))
        ++i;
    return i == n;
}

double CharWidths::numberWidth(const QString& t) const
{
    double w = 0;
    for (const QChar ch : t)
        w += ch.unicode() < 128 ? advance[ch.unicode()] : fullWidth;
    return w * 1.01;
}

double CharWidths::wordWidth(const QString& t) const
{
    double widest = 0;
    double width = 0;
    int chars = 0;
    bool ascii = true;
    const qsizetype end = std::min<qsizetype>(t.size(), kWordScan);
    // The loop runs one step past end with a space, so the last word is closed too. A word that
    // holds any non-ASCII character, or that runs past kWordChars characters, is dropped. Text
    // past kWordScan is not read.
    for (qsizetype i = 0; i <= end; ++i) {
        const QChar ch = i < end ? t.at(i) : QLatin1Char(' ');
        if (ch.isSpace()) {
            if (ascii && chars <= kWordChars)
                widest = std::max(widest, width);
            width = 0;
            chars = 0;
            ascii = true;
        } else if (ch.unicode() < 128) {
            width += advance[ch.unicode()];
            ++chars;
        } else {
            ascii = false;
        }
    }
    // When no word qualifies, the result is 0.
    return widest * 1.01;
}

} // namespace printtool
