/*
 * Runs one table through the editor's value formatters: a row holds a formatter, its input and the
 * exact text expected back, and one loop compares them. The failure message carries the input,
 * since all rows share a single assertion.
 */
#include "editor/Formatters.h"

#include <gtest/gtest.h>

namespace
{
    struct Case
    {
        juce::String (*fmt) (float);
        float x;
        const char* text;
    };

    // Many rows sit just beside a rounding edge. 0.0996 s is 99.6 ms and reads "100 ms", while
    // 0.0994 s keeps its decimal; 0.9996 s moves up to "1.00 s"; -0.04 dB rounds to zero and must
    // lose its minus sign.
    const Case cases[] {
        { smpui::dbText, -60.0f, "off" },      { smpui::dbText, -59.9f, "off" },
        { smpui::dbText, -6.0f, "-6.0 dB" },   { smpui::dbText, 0.0f, "0.0 dB" },
        { smpui::dbText, 2.5f, "+2.5 dB" },    { smpui::dbText, -0.04f, "0.0 dB" },
        { smpui::signedPct, 0.5f, "+50%" },    { smpui::signedPct, -0.25f, "-25%" },
        { smpui::signedPct, 0.0f, "0%" },      { smpui::signedPct, 0.004f, "0%" },
        { smpui::timeText, 0.002f, "2.0 ms" }, { smpui::timeText, 0.35f, "350 ms" },
        { smpui::timeText, 1.2f, "1.20 s" },   { smpui::timeText, 0.0994f, "99.4 ms" },
        { smpui::timeText, 0.0996f, "100 ms" }, { smpui::timeText, 0.9996f, "1.00 s" },
        { smpui::timeText, 0.3f, "300 ms" },   { smpui::timeText, 20.0f, "20.00 s" },
        { smpui::panText, 0.0f, "C" },         { smpui::panText, -0.35f, "L35" },
        { smpui::panText, 1.0f, "R100" },      { smpui::panText, 0.004f, "C" },
        { smpui::hzText, 440.0f, "440 Hz" },   { smpui::hzText, 4000.0f, "4.00 kHz" },
        { smpui::hzText, 12000.0f, "12.0 kHz" }, { smpui::hzText, 9999.6f, "10.00 kHz" },
        { smpui::hzText, 999.4f, "999 Hz" },   { smpui::hzText, 20000.0f, "20.0 kHz" },
    };
}

TEST (Formatters, GiveTheValueTexts)
{
    for (const auto& c : cases)
        EXPECT_EQ (c.fmt (c.x), juce::String (c.text)) << "value " << c.x;
}
