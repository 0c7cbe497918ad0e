/*
 * Turns raw values into short display texts, picking unit and decimals by size, with fixedText()
 * doing the decimal formatting for the others.
 */
#include "editor/Formatters.h"

namespace smpui
{

juce::String fixedText (double x, int decimals)
{
    auto s = juce::String (x, decimals);

    // "-0.0" holds nothing but these characters and loses its sign; "-0.5" does not match and
    // keeps it.
    if (s.startsWithChar ('-') && s.containsOnly ("-0."))
        s = s.substring (1);

    return s;
}

juce::String dbText (float x)
{
    if (x <= -59.9f)
        return "off";

    return (x > 0.0f ? "+" : "") + fixedText (x, 1) + " dB";
}

juce::String signedPct (float x)
{
    // Rounding comes before the sign test, so 0.004 gives "0%" rather than "+0%".
    const int n = juce::roundToInt (x * 100.0f);
    return (n > 0 ? "+" : "") + juce::String (n) + "%";
}

juce::String timeText (float x)
{
    if (x < 0.0995f)
        return fixedText (x * 1000.0, 1) + " ms";

    // The limit sits half a millisecond below one second, so 0.9996 reads "1.00 s" instead of
    // "1000 ms".
    if (x < 0.9995f)
        return juce::String (juce::roundToInt (x * 1000.0f)) + " ms";

    return fixedText (x, 2) + " s";
}

juce::String panText (float x)
{
    const int n = juce::roundToInt (x * 100.0f);

    if (n == 0)
        return "C";

    return n < 0 ? "L" + juce::String (-n) : "R" + juce::String (n);
}

juce::String hzText (float x)
{
    if (x >= 1000.0f)
        return fixedText (x / 1000.0, x >= 10000.0f ? 1 : 2) + " kHz";

    return juce::String (juce::roundToInt (x)) + " Hz";
}

} // namespace smpui
