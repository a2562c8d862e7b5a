// The scaled form of the exact figures gives the digits of the digit core,
// and leaves every value it cannot hold to it.
#include "ScaledNumber.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>

// Doubles at the edges of the scaled form: the shortest form of each that
// fits reads as the digit core reads it; the others do not fit.
TEST(ScaledNumberTest, ReadsADoubleAsItsShortestFormOrNotAtAll)
{
    const struct {
        double value;
        bool fits;
    } cases[] = {
        {0.0, true},
        {-0.0, true},
        {1, true},
        {-1, true},
        {0.1, true},
        {-12.345, true},
        {2.675, true},
        {1.005, true},
        {1e-7, true},
        {-1.5e-7, true},
        {1e-15, true},
        {123456789012345.0, true},    // 15 digits
        {99999999999999.9, true},     // 15 digits with a decimal
        {0.123456789012345, true},    // 15 decimals
        {1e15, false},                // 16 digits as a whole number
        {1234567890123456.0, false},  // 16 digits
        {12345678901234567.0, false}, // 17 digits
        {0.1234567890123456, false},  // 16 digits
        {0.1 + 0.2, false},           // 0.30000000000000004
        {1e-16, false},
        {1e22, false},
        {1e300, false},
        {5e-324, false},
        {std::numeric_limits<double>::max(), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<ScaledNumber> s = ScaledNumber::FromDouble(c.value);
        ASSERT_EQ(s.has_value(), c.fits);
        if (s) {
            EXPECT_EQ(s->toDecimal().toStdString(), Decimal::FromDouble(c.value)->toStdString());
        }
    }
    EXPECT_FALSE(ScaledNumber::FromDouble(-0.0)->negative);
}

// A running sum stays exact where the word ends: an add whose sum passes
// 2^128, and a term of more places that would lift the sum past the word when
// brought to its scale, both go on in the digit core, and so does every term
// after them.
TEST(ScaledNumberTest, ExactSumGoesOnInDigitsWhereTheWordEnds)
{
    using U128 = ScaledNumber::U128;
    const U128 top = ~U128(0); // 2^128 - 1
    const std::string topDigits = "340282366920938463463374607431768211455";
    const auto exact = [](const std::string& text) { return *Decimal::FromText(std::string_view(text)); };

    // An add that overflows: (2^128 - 1) + (2^128 - 1) + 1.
    ExactSum add;
    add.add(ScaledNumber{top, 0, false});
    add.add(ScaledNumber{top, 0, false});
    add.add(ScaledNumber::FromInteger(1));
    EXPECT_EQ(add.total(), exact("680564733841876926926749214863536422911"));

    // Negative terms past the word too, and back below it.
    ExactSum negative;
    negative.add(ScaledNumber{top, 0, true});
    negative.add(ScaledNumber{top, 0, true});
    negative.add(ScaledNumber{top, 0, false});
    EXPECT_EQ(negative.total(), exact("-" + topDigits));

    // A rescale that overflows: 10^37 at scale 0 and 0.001 need 10^40 units
    // of 0.001, beyond the word, though neither term nor sum is large.
    ExactSum rescale;
    rescale.add(ScaledNumber{U128(1) * 10000000000000000000ULL * 1000000000000000000ULL, 0, false});
    rescale.add(ScaledNumber{1, 3, false});
    rescale.add(ScaledNumber{5, 4, true});
    EXPECT_EQ(rescale.total(), exact("10000000000000000000000000000000000000.0005"));

    // The other way round: the sum holds many places, the term is large.
    ExactSum places;
    places.add(ScaledNumber{1, 20, false});
    places.add(ScaledNumber{top, 0, false});
    EXPECT_EQ(places.total(), exact(topDigits + ".00000000000000000001"));
}
