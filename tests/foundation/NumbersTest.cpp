#include "Numbers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(Numbers, ReadNumberTakesTheLeadingNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5kg", 12.5},
        {"abc", 0},
        {"", 0},
        {"  -3", -3},
        {"-.5", -0.5},
        {"1.2.3", 1.2},
        {"+7x", 7},
        {".", 0},
        // The database writes large values in exponent form.
        {"1.0e+40", 1e40},
        {"1.23456789012346e+15", 1.23456789012346e+15},
        {"5E-3kg", 0.005},
        {"2e", 2},
        {"3e+", 3},
        {"e5", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_DOUBLE_EQ(ReadNumber(QVariant()), 0);
    EXPECT_DOUBLE_EQ(ReadNumber(QVariant(QStringLiteral("3.25"))), 3.25);
}

TEST(Numbers, SumsAndProductsCarryNoBinaryNoise)
{
    DecimalSum sum(3);
    for (int i = 0; i < 1000; ++i)
        sum.add(0.1);
    EXPECT_EQ(sum.value(), 100.0);
}

// Each value counts rounded half away from zero at the sum's places, and the
// count never wraps: bill totals far beyond 64 bits of thousandths stay exact.
TEST(Numbers, DecimalSumsRoundEachValueAndNeverWrap)
{
    const struct {
        int places;
        std::vector<double> values;
        std::string text;
        double value;
    } cases[] = {
        {2, {1.005}, "1.01", 1.01},
        {3, {1.0005}, "1.001", 1.001},
        {2, {-1.005}, "-1.01", -1.01},
        {2, {2.675, 0.005}, "2.69", 2.69},
        {0, {2.5, -0.5}, "2", 2},
        {2, {0.004, -0.004}, "0.00", 0},
        {2, {-0.001}, "0.00", 0},
        {3, {99999999999999900.0}, "99999999999999900.000", 99999999999999900.0},
        {3, {1e16, 1e16}, "20000000000000000.000", 2e16},
        {3, {9.3e15, 9.3e15}, "18600000000000000.000", 1.86e16},
        {3, {-9.3e15, -9.3e15}, "-18600000000000000.000", -1.86e16},
        {6, {1e30, 1e30}, "2000000000000000000000000000000.000000", 2e30},
        {6, {1e35, 1e35, -1e35}, "100000000000000000000000000000000000.000000", 1e35},
        {3, {1e300, -1e300, 0.5}, "0.500", 0.5},
        {2, {1e200, 1e200}, "2" + std::string(200, '0') + ".00", 2e200},
        {3, {9e50, 9e50}, "18" + std::string(50, '0') + ".000", 1.8e51},
        // Past the machine word, with a carry out of the top digit.
        {3, {0.001, 9e50, 9e50}, "18" + std::string(50, '0') + ".001", 1.8e51},
        {3, {12.345, 1e-201}, "12.345", 12.345},
    };
    for (const auto& c : cases) {
        DecimalSum sum(c.places);
        for (double v : c.values)
            sum.add(v);
        EXPECT_EQ(sum.text(), QString::fromStdString(c.text)) << c.text;
        EXPECT_EQ(sum.value(), c.value) << c.text;
    }
}

TEST(Numbers, DecimalSumUnitsAreTheExactCount)
{
    DecimalSum sum(3);
    for (int i = 0; i < 20; ++i)
        sum.add(999999999999999.0 * 100);
    EXPECT_TRUE(sum.units() == __int128(99999999999999900) * 20 * 1000);
    EXPECT_GT(sum.value(), 0);
    EXPECT_EQ(FormatNumber(sum.value(), QStringLiteral("#,##0.00")),
              QStringLiteral("1,999,999,999,999,998,000.00"));
}

// A product is rounded once, by its first dropped digit: the digits after it
// never carry into it (1.0449 to 2 places is 1.04, not 1.045 then 1.05).
TEST(Numbers, ProductsRoundOnceByTheFirstDroppedDigit)
{
    const struct {
        double a, b;
        int decimals;
        double product;
    } cases[] = {
        {3, 12.5, 3, 37.5},
        {0.1, 0.2, 3, 0.02},
        {1.005, 1, 2, 1.01},
        {-2.5, 0.3, 0, -1.0},
        {1.0449, 1, 2, 1.04},
        {-1.0449, 1, 2, -1.04},
        {1.23, 1.15, 2, 1.41},
        {9.9949, 1, 2, 9.99},
        {2.4449, 1, 0, 2.0},
        {0.995, 1, 2, 1.0},
        {1.2345, 2, 2, 2.47},
        {0.0449, 0.5, 2, 0.02},
        // Every place of a factor counts: the ninth and beyond.
        {0.000000005, 100000000, 2, 0.5},
        {0.0000000005, 1000000000, 2, 0.5},
        {1.5, 0.003, 3, 0.005},
        {-1.5, 0.003, 3, -0.005},
        {100000, 1e-05, 3, 1},
    };
    for (const auto& c : cases) {
        const Decimal product = *Decimal::FromDouble(c.a) * *Decimal::FromDouble(c.b);
        EXPECT_EQ(product.rounded(c.decimals).toDouble(), c.product)
            << c.a << " x " << c.b << " to " << c.decimals;
        if (c.decimals == kLineAmountPlaces) {
            EXPECT_EQ(LineAmount(*Decimal::FromDouble(c.a), *Decimal::FromDouble(c.b)).toDouble(), c.product);
        }
    }
}

// A number box keeps a number when a stored double gives it back as typed
// and it has no more places than the box shows; a text that spells no one
// number is refused, and so is anything else.
TEST(Numbers, ABoxKeepsOnlyWhatAStoredNumberGivesBack)
{
    const std::string tiny = "0." + std::string(200, '0') + "1";
    const struct {
        std::string text;
        NumberFit fit;
    } cases[] = {
        {"123456789012345", NumberFit::Kept},
        {"0.000001", NumberFit::Kept},
        {"-12.5", NumberFit::Kept},
        {"1e5", NumberFit::Kept},
        {"0", NumberFit::Kept},
        {" 12.5 ", NumberFit::Kept},
        {"12.5kg", NumberFit::Kept},
        {"2e", NumberFit::NotANumber},
        {"１２", NumberFit::Kept},
        {"－１２．５", NumberFit::Kept},
        {"\u3000１２\u3000", NumberFit::Kept},
        {"", NumberFit::NotANumber},
        {"   ", NumberFit::NotANumber},
        {"NaN", NumberFit::NotANumber},
        {"inf", NumberFit::NotANumber},
        {"-inf", NumberFit::NotANumber},
        {"abc1", NumberFit::NotANumber},
        {"-", NumberFit::NotANumber},
        {".", NumberFit::NotANumber},
        {"0x10", NumberFit::NotANumber},
        {"1,5", NumberFit::NotANumber},
        {"1，5", NumberFit::NotANumber},
        {"1.2.3", NumberFit::NotANumber},
        {"1-2", NumberFit::NotANumber},
        {"1e+", NumberFit::NotANumber},
        {"12 34", NumberFit::NotANumber},
        {"12.5kg3", NumberFit::NotANumber},
        {"1e309", NumberFit::TooLarge},
        {"1e308", NumberFit::TooLarge},
        {"-1e308", NumberFit::TooLarge},
        {"1234567890123456", NumberFit::TooManyDigits},
        {"12345678901234567890", NumberFit::TooManyDigits},
        {"1e400", NumberFit::TooLarge},
        {"1e-400", NumberFit::TooManyPlaces},
        {"1e1001", NumberFit::TooLarge},
        {"-1e-1001", NumberFit::TooManyPlaces},
        {"0.0000001", NumberFit::TooManyPlaces},
        {tiny, NumberFit::TooManyPlaces},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitOfNumber(QString::fromStdString(c.text), 6), c.fit) << c.text;
    // After the number comes at most a unit of letters, and none after an
    // exponent: a mark, a second point or an exponent's tail spells no number.
    for (const char* text :
         {"12.5%", "12$", "12e5e", "1e3kg", "1e3 kg", "1.2.", "12e", "12E+", "12.5kg%", "1.2.kg"})
        EXPECT_EQ(FitOfNumber(QString::fromUtf8(text), 6), NumberFit::NotANumber) << text;
    for (const char* text : {"12.", "12.5 公斤", "3箱", "12.5ｋｇ", "12 each", "0e5000"})
        EXPECT_EQ(FitOfNumber(QString::fromUtf8(text), 6), NumberFit::Kept) << text;
    // One number, one judgement: each spelling of a number is judged as the
    // others, by its value's digits and places.
    const std::string zeros20(20, '0');
    const struct {
        std::vector<std::string> spellings;
        NumberFit fit;
    } numbers[] = {
        {{"1e20", "1" + zeros20, "100000000000000000000.000", "0.1e21", "１ｅ２０"}, NumberFit::TooLarge},
        {{"1e14", "100000000000000", "0.001e17"}, NumberFit::Kept},
        {{"1e15", "1000000000000000", "10e14"}, NumberFit::TooLarge},
        {{"12345678901234.5e1", "123456789012345", "1.23456789012345E+14"}, NumberFit::Kept},
        {{"123456789012345e10", "1234567890123450000000000", "1.23456789012345E+24"}, NumberFit::TooLarge},
        {{"1234567890123456e5", "123456789012345600000", "1.234567890123456e20"}, NumberFit::TooManyDigits},
        {{"1e-20", "0.00000000000000000001", "100e-22"}, NumberFit::TooManyPlaces},
        {{"1e-400", "0." + std::string(399, '0') + "1"}, NumberFit::TooManyPlaces},
        {{"1e309", "1" + std::string(309, '0')}, NumberFit::TooLarge},
        {{"1e308", "1" + std::string(308, '0'), "10e307"}, NumberFit::TooLarge},
        {{"999999999999999", "9.99999999999999e14"}, NumberFit::Kept},
        {{"1e-7", "0.0000001", "-0.0000001"}, NumberFit::TooManyPlaces},
        {{"1.5e3", "1500", "1500.000000000"}, NumberFit::Kept},
    };
    for (const auto& number : numbers)
        for (const std::string& text : number.spellings)
            EXPECT_EQ(FitOfNumber(QString::fromStdString(text), 6), number.fit) << text;
    // Full-width digits read as the digits they are.
    EXPECT_EQ(ReadNumber(QStringLiteral("－１２．５")), -12.5);
    EXPECT_EQ(ReadNumber(QStringLiteral("１２３ｋｇ")), 123);
}

namespace
{
Decimal D(const char* text)
{
    return *Decimal::FromText(std::string_view(text));
}
} // namespace

// A figure is rounded once from its exact value: a sum, a balance or a
// quotient to its places, one that would read 0 there whole (a quotient to
// its first 3 significant digits); the form writes it without rounding it
// again. A price shows in its form only where the form holds it whole.
TEST(Numbers, FiguresAreRoundedOnceFromTheirExactValues)
{
    const NumberFormat pieces(QStringLiteral("#0.0##"));
    const struct {
        const char* in;
        const char* out;
        const char* perUnit; // nullptr: a balance in pieces or weight
        int places;
        const char* balance;
    } balances[] = {
        {"2.0004", "2.0003", nullptr, 3, "0.0001"},
        {"2.0003", "2.0004", nullptr, 3, "-0.0001"},
        {"2.0006", "1.0004", nullptr, 3, "1"},
        {"12", "2.25", nullptr, 3, "9.75"},
        {"5", "5", nullptr, 3, "0"},
        {"5.004", "5.001", nullptr, 2, "0.003"},
        {"0.0005", "0", nullptr, 3, "0.001"},
        {"1", "0", "2001", 3, "0.0005"},
        {"1", "0", "2003", 3, "0.000499"},
        {"2.0004", "2.0003", "1", 3, "0.0001"},
        {"24.0006", "12", "12", 3, "1"},
        {"1", "0", "0", 3, "0"},
    };
    for (const auto& b : balances) {
        const std::optional<Decimal> perUnit = b.perUnit ? std::optional(D(b.perUnit)) : std::nullopt;
        EXPECT_EQ(BalanceText(D(b.in), D(b.out), b.places, perUnit), std::string(b.balance))
            << b.in << " - " << b.out;
    }
    const struct {
        const char* x;
        const char* y;
        const char* shown;
    } quotients[] = {
        {"1", "2001", "0.0005"},      {"0.0004999", "1", "0.0005"},
        {"0.0004995", "1", "0.0005"}, {"0.0004994", "1", "0.000499"},
        {"0.0005", "1", "0.001"},     {"0.00049999", "1", "0.0005"},
        {"1", "3", "0.333"},          {"12", "1", "12.0"},
        {"-1", "2001", "-0.0005"},    {"0", "5", "0.0"},
    };
    for (const auto& q : quotients) {
        const std::optional<Decimal> figure = QuotientAt(D(q.x), D(q.y), 3);
        ASSERT_TRUE(figure) << q.x;
        EXPECT_EQ(FigureText(*figure, pieces), q.shown) << q.x << " / " << q.y;
    }
    EXPECT_EQ(BalanceText(D("1e-400"), Decimal(), 3), "0." + std::string(399, '0') + "1");
    EXPECT_FALSE(QuotientAt(D("1"), D("0"), 3));
    EXPECT_EQ(FigureText(FigureAt(D("0.00001"), 3), pieces), "0.00001");
    EXPECT_EQ(FigureText(FigureAt(D("1.0005"), 3), pieces), "1.001");
    for (const auto& [price, shown] :
         std::vector<std::pair<const char*, const char*>>{{"2200.3333", "2200.3333"},
                                                          {"68.0625", "68.0625"},
                                                          {"12", "12.0"},
                                                          {"2.346", "2.346"},
                                                          {"-0.5", "-0.5"}})
        EXPECT_EQ(PriceText(D(price), QStringLiteral("#0.0##")).toStdString(), shown) << price;
}

// A number too large for a box says so, whatever its spelling; one of too
// many digits of its own says that.
TEST(Numbers, TooLargeNumbersAreRefusedAsTooLarge)
{
    EXPECT_EQ(NumberRefusal(QStringLiteral("数量"), FitOfNumber(QStringLiteral("1e309"), 6), 6),
              QStringLiteral("数量数值过大,整数部分最多15位!"));
    EXPECT_EQ(NumberRefusal(QStringLiteral("价格"), FitOfNumber(QStringLiteral("1e308"), 6), 6),
              QStringLiteral("价格数值过大,整数部分最多15位!"));
    EXPECT_EQ(NumberRefusal(QStringLiteral("数量"), FitOfNumber(QStringLiteral("1234567890123456"), 6), 6),
              QStringLiteral("数量位数过多,最多15位有效数字!"));
}

// A stored price another tool wrote is the price a line keeps of it: rounded
// once from its exact value to 6 places and 15 significant digits, never
// twice (1234567890.1234567 is not 1234567890.123457 rounded again); one no
// line can keep (a whole part of more than 15 digits) stays whole. Every road
// shows that price, in its form where the form holds it.
TEST(Numbers, AStoredPriceIsThePriceALineKeepsOfIt)
{
    const struct {
        const char* stored;
        const char* kept;
        const char* shown; // "#0.0##"
        bool keeps = true; // a line keeps it
    } cases[] = {
        {"0.30000000000000004", "0.3", "0.3"},
        {"-0.30000000000000004", "-0.3", "-0.3"},
        {"1234567.8901234567", "1234567.890123", "1234567.890123"},
        {"98765432109876.54", "98765432109876.5", "98765432109876.5"},
        {"1234567890.1234567", "1234567890.12346", "1234567890.12346"},
        {"1.234567891", "1.234568", "1.234568"},
        {"99.999999", "99.999999", "99.999999"},
        {"99.9999995", "100", "100.0"},
        {"0.0000004", "0", "0.0"},
        {"0.0000005", "0.000001", "0.000001"},
        {"2200.3333", "2200.3333", "2200.3333"},
        {"12", "12", "12.0"},
        {"123456789012345", "123456789012345", "123456789012345.0"},
        {"999999999999999.4", "999999999999999", "999999999999999.0"},
        // No line keeps these: shown whole, as stored.
        {"999999999999999.7", "999999999999999.7", "999999999999999.7", false},
        {"9007199254740993", "9007199254740993", "9007199254740993.0", false},
        {"1e20", "100000000000000000000", "100000000000000000000.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LinePrice(D(c.stored)).toStdString(), c.kept);
        EXPECT_EQ(PriceText(LinePrice(D(c.stored)), QStringLiteral("#0.0##")).toStdString(), c.shown);
        // What a line keeps, a box of 6 places keeps; the rest is too large.
        const Decimal kept = KeptFigure(D(c.stored), kLineFigurePlaces);
        const NumberFit fit = FitOfNumber(QString::fromStdString(kept.toStdString()), kLineFigurePlaces);
        EXPECT_EQ(fit, c.keeps ? NumberFit::Kept : NumberFit::TooLarge);
    }
    // Rounded to fewer places where the digits run out first.
    EXPECT_EQ(KeptFigure(D("12345678901.123456789"), 2).toStdString(), "12345678901.12");
    EXPECT_EQ(KeptFigure(D("12345678901.123456789"), 6).toStdString(), "12345678901.1235");
}
