#pragma once

// Reads SFZ text into regions: each region carries every opcode that applies
// to it, merged from its global, master and group headers.

#include <juce_core/juce_core.h>

#include <vector>

namespace smp
{

struct SfzRegion
{
    juce::StringPairArray opcodes { true };  // lower-case name -> value as written
    int group = 0;                           // 0-based group, 0 while fewer than two groups
};

// The most opcode entries the regions may hold together. An SFZ text repeats
// its header opcodes in every region, so a small file with many regions under
// a long header could otherwise grow without bound.
inline constexpr size_t maxSfzOpcodeEntries = 4u << 20;

// Fills the three outputs from the text (they are cleared first). False when
// the regions would hold more than maxSfzOpcodeEntries; the regions read up to
// then are kept.
bool parseSfz (const juce::String& text, std::vector<SfzRegion>& regions,
               juce::String& defaultPath, int& groupCount);

} // namespace smp
