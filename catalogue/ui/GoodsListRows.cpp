/*
 * Turns the goods list query's rows into grid rows. Only the two stock-limit fields are rewritten,
 * and only when their stored text is not yet plain, which IsPlainFigure decides.
 */
#include "GoodsListRows.h"

#include "Decimal.h"

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Examples: "12.5", "0", "0.5" and "-3" pass; "012", "-0", "1.50", "1.", ".5", "1e3", "+1" and an
// empty text fail.
bool IsPlainFigure(std::string_view text)
{
    size_t i = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        ++i;
    const size_t whole = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const size_t wholeDigits = i - whole;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0'))
        return false;
    if (i == text.size())
        return !(negative && wholeDigits == 1 && text[whole] == '0');
    if (text[i] != '.')
        return false;
    const size_t fraction = ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i == text.size() && i > fraction && text.back() != '0';
}

std::shared_ptr<FlexGridRows> ReadGoodsListRows(RowReader& reader, int upqtyField, int downqtyField)
{
    // Captures the two field indexes by value. It returns true with out set to the Decimal's text;
    // it returns false for other fields, for plain texts and for texts FromText cannot read.
    const auto plain = [=](int field, std::string_view stored, std::string& out) {
        if ((field != upqtyField && field != downqtyField) || IsPlainFigure(stored))
            return false;
        const std::optional<Decimal> figure = Decimal::FromText(stored);
        if (!figure)
            return false;
        out = figure->toStdString();
        return true;
    };
    return std::make_shared<FlexGridRows>(FlexGridRows::Read(reader, plain));
}
