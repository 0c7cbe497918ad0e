#pragma once

// Value texts of the editor's value boxes and knobs.

#include <juce_core/juce_core.h>

namespace smpui
{

juce::String dbText (float x);      // "off", "-6.0 dB", "0.0 dB", "+2.5 dB"
juce::String signedPct (float x);   // "+50%", "-25%", "0%"
juce::String timeText (float x);    // seconds: "2.0 ms", "350 ms", "1.20 s"
juce::String panText (float x);     // "C", "L35", "R100"
juce::String hzText (float x);      // "440 Hz", "4.00 kHz", "12.0 kHz"

// x with a fixed number of decimals; a value that rounds to zero never shows a minus sign.
juce::String fixedText (double x, int decimals);

} // namespace smpui
