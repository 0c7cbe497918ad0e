#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace smp
{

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

bool floatFromText (const juce::String& text, float& result) noexcept
{
    const double value = text.getDoubleValue();

    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return false;

    result = (float) value;
    return true;
}

} // namespace smp
