#pragma once

// The mapping words of a sample's file name: a note name (C3 = 60), a
// three-digit MIDI note number, a velocity number or dynamics word and a
// round-robin number, e.g. "Piano_C3_v2", "Kick 036", "Str_mf", "Snare_rr2".

#include <juce_core/juce_core.h>

namespace smp
{

struct NameTokens
{
    int note = -1;      // from a note name, -1 none
    int number = -1;    // from a three-digit MIDI number, -1 none
    int vel = -1;       // velocity 0..127 or dynamics level 1..8, -1 none
    int rr = 0;         // round-robin take 1..64, 0 none
};

// Every byte position is examined; the last match of each kind wins.
NameTokens scanName (const juce::String& name);

} // namespace smp
