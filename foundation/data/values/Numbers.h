#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <string>

// The one way the program reads numbers from texts and writes them back,
// all of it computed with the exact decimals of Decimal.

// The leading number of a text, as number boxes and grid cells read it:
// leading blanks, an optional sign, digits with at most one decimal point and
// an optional exponent ("1.0e+40", as the database writes large values);
// reading stops at the first other character. "12.5kg" is 12.5, "abc" and ""
// are 0, "-.5" is -0.5, "2e" is 2.
double ReadNumber(const QString& text);

// The most significant digits a number keeps exactly (a double holds 15).
constexpr int kExactDigits = 15;
// A value from a database row: Null, empty or unreadable text gives 0.
double ReadNumber(const QVariant& value);

// value rounded half away from zero to decimals places, taken from its
// shortest decimal form so that 2.675 rounds to 2.68 and 1.005 to 1.01.
double RoundHalfAway(double value, int decimals);

// value written in a format text of the program: "#0.0##" (one to three
// decimals), "#0.0#", "#0.00", "0", "#,##0.0#" (thousands grouped), with any
// prefix before the first '#' or '0' kept ("￥#,##0.0#"). Rounds half away
// from zero at the last place the format allows; never writes "-0".
QString FormatNumber(double value, const QString& format);
QString FormatNumber(const Decimal& value, const QString& format);

// A number format read once, for writing many values in it (FormatNumber).
class NumberFormat
{
  public:
    explicit NumberFormat(const QString& format);
    // The value in the format, as UTF-8 text.
    std::string write(const Decimal& value) const;
    // The most decimals the format shows.
    int decimals() const { return m_maxDecimals; }

  private:
    std::string m_prefix; // before the first '#' or '0'
    int m_minDecimals = 0;
    int m_maxDecimals = 0;
    int m_minIntDigits = 0;
    bool m_grouped = false;
};

// A figure of a report rounded once from its exact value to places: half
// away from zero; a figure that is not 0 but reads 0 there stays whole
// (0.00001), so that it never reads 0.
Decimal FigureAt(const Decimal& exact, int places);
// The significant digits a quotient too small for its places keeps.
constexpr int kSmallQuotientDigits = 3;
// x / y rounded once from its exact value to places: half away from zero; a
// quotient that reads 0 there while x is not 0 is rounded to
// digits significant digits instead (1 / 2001 at 3 places is 0.0005). None
// when y is 0 or the quotient is smaller than 10^-4000.
std::optional<Decimal> QuotientAt(const Decimal& x, const Decimal& y, int places,
                                  int digits = kSmallQuotientDigits);
// A figure made by FigureAt or QuotientAt in a form of at least its places:
// in the form ("12.0", "0.001"), or whole when it holds more places than the
// form shows ("0.0005", "0.00001"): it is never rounded a second time.
std::string FigureText(const Decimal& figure, const NumberFormat& form);
// A stock balance: the difference of the exact sums in and out (divided by
// perUnit, the pieces of a default unit, for the default units; 0 pieces
// make 0) rounded once to places (FigureAt, QuotientAt). The stock report
// writes it in its plain form ("9.75", "90", "-0.0001", "0"), the live
// balance of a goods item is the same figure.
Decimal BalanceOf(const Decimal& in, const Decimal& out, int places,
                  const std::optional<Decimal>& perUnit = std::nullopt);
std::string BalanceText(const Decimal& in, const Decimal& out, int places,
                        const std::optional<Decimal>& perUnit = std::nullopt);

// The most decimals a bill line's quantity or price keeps.
constexpr int kLineFigurePlaces = 6;
// A figure as a box of places decimals keeps it: rounded once, half away from
// zero, from its exact value to at most places decimals and at most
// kExactDigits significant digits (another tool's 0.30000000000000004 is 0.3,
// 1234567.8901234567 is 1234567.890123 and 98765432109876.54 is
// 98765432109876.5 at 6 places); a figure the box keeps is itself. A whole
// part of more than kExactDigits digits stays too large (FitOfNumber).
Decimal KeptFigure(const Decimal& exact, int places);
// A stored price as a bill line takes it and every road shows it:
// KeptFigure at kLineFigurePlaces where a line can keep that, else the
// stored price whole (a whole part of more than kExactDigits digits).
Decimal LinePrice(const Decimal& stored);

// A price as every road shows it (the bill's grid, the line detail, its
// export and print): in the price form where the form holds it exactly
// ("12" shows "12.0"), else whole ("2200.3333"), never rounded. A stored
// price is shown as the price a line keeps of it: PriceText(LinePrice(..)).
QString PriceText(const Decimal& price, const QString& format);

// The plain stored form of a value: at most decimals places, no trailing
// zeros, no grouping ("12.5", "3", "-0.125"); never "-0".
QString PlainNumber(double value, int decimals = 3);
QString PlainNumber(const Decimal& value, int decimals = 3);

// A stored figure as every window and grid shows it: the core's plain form
// of its shortest decimal form, whole ("0.0000001", "12",
// "1234567890123.456", never an exponent and never "-0"); read back it is
// the same double. An infinity or NaN shows as "inf", "-inf" or "nan".
QString WholeNumber(double value);

// Exact decimal sums: each value is rounded half away from zero to places
// decimals (from its shortest decimal form, so 1.005 counts as 1.01 at two
// places) and added exactly (Decimal); a thousand lines of 0.1 add up to
// exactly 100. The sum has no upper limit: no sum of finite values wraps or
// loses a digit.
class DecimalSum
{
  public:
    explicit DecimalSum(int places = 3) : m_places(places < 0 ? 0 : places) {}
    void add(double value);
    void add(const Decimal& value);
    // The sum as the nearest double.
    double value() const;
    // The exact sum in plain decimal form with exactly places decimals
    // ("-12.500", "0.000"); never "-0".
    QString text() const;
    // The sum as a whole count of 10^-places; exact while it fits in 127 bits
    // (more than 10^38), held at the nearest end of that range beyond it.
    __int128 units() const;

  private:
    int m_places;
    Decimal m_sum;
};

// A bill's amount, the one rule every window, report, view and print
// follows: each line's amount is the exact product of its quantity and price
// rounded half away from zero once to kLineAmountPlaces (as the bill window
// shows it); the bill's amount is the exact sum of those line amounts rounded
// half away from zero to kBillAmountPlaces.
constexpr int kLineAmountPlaces = 3;
constexpr int kBillAmountPlaces = 2;
Decimal LineAmount(const Decimal& qty, const Decimal& price);
class BillAmount
{
  public:
    void addLine(const Decimal& qty, const Decimal& price) { m_lines += LineAmount(qty, price); }
    // A line amount as the window shows it (kLineAmountPlaces at most).
    void addLineAmount(const Decimal& amount) { m_lines += amount.rounded(kLineAmountPlaces); }
    Decimal total() const { return m_lines.rounded(kBillAmountPlaces); }

  private:
    Decimal m_lines;
};

// Whether a number box can keep the number a text holds, the one gate of
// every number box and number cell. The text must spell one number: blanks,
// an optional sign, digits with at most one point, an optional exponent
// (digits must follow its e), and after a plain number at most a unit of
// letters ("12.5kg" keeps 12.5); full-width digits read as the digits they
// are. A text without a number ("", "NaN", "inf"), with a second number,
// point, comma or sign ("1,5", "1.2.", "1-2", "0x10"), a mark after it
// ("12.5%", "12$") or anything after an exponent ("12e5e", "1e3kg") spells
// none. One number has one judgement however it is spelt: a stored number (a
// database REAL) holds at most kExactDigits significant digits of its value,
// written whole (a whole number's trailing zeros count: "1e20" and its
// 21-digit spelling are both too large), and only values a double can carry
// back exactly, and the box shows at most places decimals when the value is
// read again ("1e-400" has too many). A whole part of more than kExactDigits
// digits is too large when the number has at most kExactDigits digits of
// its own ("1e308", "1e309", "100000000000000000000"), else it has too many
// digits ("1234567890123456").
// NotFinite is no text's fit: it names a stored infinity or NaN another
// tool wrote, which no save takes.
enum class NumberFit { Kept, TooManyDigits, TooLarge, TooManyPlaces, NotANumber, NotFinite };
NumberFit FitOfNumber(const QString& text, int places);
// The refusal of a text a box cannot keep, in the box's word ("数量"):
// "数量位数过多,最多15位有效数字!", "数量数值过大,整数部分最多15位!",
// "数量小数位数过多,最多6位小数!" (places),
// "数量必须是数字!", "数量不是有效数字!" (NotFinite); empty for a kept text.
QString NumberRefusal(const QString& word, NumberFit fit, int places);

// The character a typed key gives a number box: a full-width form (what a
// Chinese input method types: "１", "．", "－") as the character it widens,
// the ideographic space as a space, any other code as it is.
int NumberKey(int code);
