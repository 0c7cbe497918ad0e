#pragma once

// Writes an instrument as SFZ text: one group per used layer, one region per
// zone, so that it opens in any SFZ player. The samples are expected to have
// been copied beside the file already; `renames` maps their own paths to the copies.

#include "model/SampData.h"

namespace smp
{

// The SFZ text with LF line ends (written with CR LF).
juce::String sfzText (const Instrument& inst, const juce::File& sfzFile, const juce::StringPairArray& renames);

// True when the file now holds the text. A failed write leaves the old file as it was.
bool writeSfz (const Instrument& inst, const juce::File& sfzFile, const juce::StringPairArray& renames);

} // namespace smp
