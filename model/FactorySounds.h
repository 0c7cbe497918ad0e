#pragma once

// The built-in sounds. The system ships no audio files: each sound is
// computed from its path, "factory:" + kind, optionally + ":" + MIDI note.
// Kinds: "pluck" and "pad" (pitched, note 60 when none is given), "loop"
// (a two-bar break at 120 BPM) and the drums "kick", "snare", "clap", "hat",
// "tom" and "rim"; any other kind gives the hat.

#include "model/SampData.h"

namespace smp
{

// A freshly generated and analysed sample; the same audio on every call.
SamplePtr factorySample (const juce::String& path);

} // namespace smp
