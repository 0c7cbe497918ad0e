#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr double inf = std::numeric_limits<double>::infinity();

    juce::String zeros (int n) { return juce::String::repeatedString ("0", n); }
}

TEST (NumberText, ReadsNumbersOfAnyLengthWithoutOverflow)
{
    struct Case { juce::String text; double expected; };
    const Case cases[] {
        { "0.5", 0.5 },
        { "  -2.25e1", -22.5 },
        { "\t\n+7", 7.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "2.5E-3", 0.0025 },
        { "1.5x", 1.5 },
        { "1,5", 1.0 },           // never the decimal comma of a host's locale
        { "5e", 5.0 },            // an exponent without digits is not one
        { "5e+", 5.0 },
        { "0x10", 0.0 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "-", 0.0 },
        { ".", 0.0 },
        { "e5", 0.0 },
        { "n", 0.0 },
        { "1e308", 1.0e308 },
        { "1e400", inf },
        { "-1e400", -inf },
        { "1e-400", 0.0 },
        { "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
        // Exponents far beyond any integer type.
        { "1e99999999999999999999999999999999", inf },
        { "1e-99999999999999999999999999999999", 0.0 },
        { "-7e+2147483648", -inf },
        { "3e-2147483649", 0.0 },
        // Digits far beyond a double's precision or range.
        { "1" + zeros (400), inf },
        { "1" + zeros (300) + "e-300", 1.0 },
        { "0." + zeros (500) + "25e501", 2.5 },
        { "123456789012345678901234567890", 123456789012345678901234567890.0 },
        // Rounding sees digits beyond the ones kept: just above the halfway
        // point between 1 and the next double rounds up.
        { "1.00000000000000011102230246251565404236316680908203125" + zeros (900) + "1",
          1.0 + std::numeric_limits<double>::epsilon() },
        { "1.00000000000000011102230246251565404236316680908203125", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 60));
        const double value = smp::numberFromText (c.text);

        EXPECT_EQ (value, c.expected);   // correctly rounded: exactly the compiler's reading
    }
}

TEST (NumberText, NotANumberAndInfinityAsTheFrameworkSpellsThem)
{
    EXPECT_TRUE (std::isnan (smp::numberFromText ("nan")));
    EXPECT_TRUE (std::isnan (smp::numberFromText (" -NaN")));
    EXPECT_EQ (smp::numberFromText ("inf"), inf);
    EXPECT_EQ (smp::numberFromText ("-Infinity"), -inf);
    EXPECT_EQ (smp::numberFromText ("+INF"), inf);
    EXPECT_EQ (smp::numberFromText ("nope"), 0.0);
    EXPECT_EQ (smp::numberFromText ("info"), inf);

    // floatFromText refuses whatever is no finite float.
    float f = 3.0f;
    EXPECT_FALSE (smp::floatFromText ("1e39", f));
    EXPECT_FALSE (smp::floatFromText ("1e99999999999999999999", f));
    EXPECT_FALSE (smp::floatFromText ("-inf", f));
    EXPECT_FALSE (smp::floatFromText ("nan", f));
    EXPECT_EQ (f, 3.0f);
    EXPECT_TRUE (smp::floatFromText ("1e-99999999999999999999", f));
    EXPECT_EQ (f, 0.0f);
    EXPECT_TRUE (smp::floatFromText ("-12.5", f));
    EXPECT_EQ (f, -12.5f);
}
