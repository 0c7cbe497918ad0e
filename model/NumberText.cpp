#include "model/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace smp
{

namespace
{
    // Decimal exponents are held within this, far past any double's range
    // and far from overflowing.
    constexpr juce::int64 saturated = (juce::int64) 1 << 40;

    juce::int64 bounded (juce::int64 v) noexcept { return std::clamp (v, -saturated, saturated); }
}

juce::String generalNumber (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);

    if (result.ec != std::errc())
        return "0";

    return juce::String (text, (size_t) (result.ptr - text));
}

int intFromText (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // One past the largest magnitude keeps the negative limit reachable.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;

    for (;;)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            break;

        magnitude = juce::jmin (limit, magnitude * 10 + (juce::int64) (c - '0'));
        ++p;
    }

    if (negative)
        return (int) -magnitude;

    return (int) juce::jmin (magnitude, limit - 1);
}

double numberFromText (const juce::String& text) noexcept
{
    constexpr double infinity = std::numeric_limits<double>::infinity();

    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    const auto is = [] (juce::juce_wchar c, char lower) { return c == (juce::juce_wchar) lower || c == (juce::juce_wchar) (lower - 32); };

    if (is (p[0], 'n'))
        return is (p[1], 'a') && is (p[2], 'n') ? std::numeric_limits<double>::quiet_NaN() : 0.0;

    if (is (p[0], 'i'))
        return is (p[1], 'n') && is (p[2], 'f') ? (negative ? -infinity : infinity) : 0.0;

    // The value is digits x 10^exponent. Enough digits are kept to round any
    // double correctly; of the rest only whether one was not zero matters.
    constexpr int keep = 800;
    char digits[keep + 32];
    int kept = 0;
    bool anyDigit = false, dropped = false, point = false;
    juce::int64 exponent = 0;

    for (;; ++p)
    {
        const auto c = *p;

        if (c == '.' && ! point)
        {
            point = true;
            continue;
        }

        if (c < '0' || c > '9')
            break;

        anyDigit = true;

        if (kept == 0 && c == '0')
        {
            if (point)
                exponent = bounded (exponent - 1);

            continue;
        }

        if (kept < keep)
        {
            digits[kept++] = (char) c;

            if (point)
                exponent = bounded (exponent - 1);
        }
        else
        {
            dropped = dropped || c != '0';

            if (! point)
                exponent = bounded (exponent + 1);
        }
    }

    if (! anyDigit)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        bool negativeExponent = false;

        if (*q == '-' || *q == '+')
        {
            negativeExponent = *q == '-';
            ++q;
        }

        juce::int64 written = 0;

        for (; *q >= '0' && *q <= '9'; ++q)
            written = std::min (saturated, written * 10 + (juce::int64) (*q - '0'));

        exponent = bounded (exponent + (negativeExponent ? -written : written));
    }

    if (kept == 0)
        return negative ? -0.0 : 0.0;

    // A digit past the last kept one stands for everything dropped, so that
    // rounding sees the value lies above the kept digits.
    if (dropped)
    {
        digits[kept++] = '1';
        exponent = bounded (exponent - 1);
    }

    // Far outside the range of a double the answer is known without parsing.
    const auto magnitude = exponent + kept - 1;

    if (magnitude > 400)
        return negative ? -infinity : infinity;

    if (magnitude < -400)
        return negative ? -0.0 : 0.0;

    auto* end = digits + kept;
    *end++ = 'e';
    end = std::to_chars (end, digits + sizeof (digits), exponent).ptr;

    double value = 0.0;
    const auto parsed = std::from_chars (digits, end, value);

    if (parsed.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? infinity : 0.0;

    return negative ? -value : value;
}

bool floatFromText (const juce::String& text, float& result) noexcept
{
    const double value = numberFromText (text);

    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return false;

    result = (float) value;
    return true;
}

} // namespace smp
