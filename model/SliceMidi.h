#pragma once

// A standard MIDI file that plays the zones of one layer one after another,
// lowest key first, each for exactly the length of its sample region at the
// given tempo: a loop sliced onto ascending keys plays back slice after slice.

#include "model/SampData.h"

namespace smp
{

// The file's bytes: format 1, one track, 960 ticks per quarter note, a tempo
// event at tick 0. Empty when the layer has no zone with a present sample.
juce::MemoryBlock sliceMidiBytes (const Instrument& inst, int layer, double bpm);

// False, leaving the target alone, when the layer has no usable zone or the
// file could not be written.
bool exportSliceMidi (const Instrument& inst, int layer, double bpm, const juce::File& target);

} // namespace smp
