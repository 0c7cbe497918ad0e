#pragma once

// Lays a set of samples onto a layer without asking: one drum per key (kit)
// or spread over the keyboard with velocity layers and round-robin takes
// (chromatic), from what the file names, metadata and analysis tell.

#include "model/SampData.h"

#include <vector>

namespace smp
{

// One usable sample and what the mapper learnt about it.
struct AutoMapItem
{
    SamplePtr sample;
    int note = -1;      // MIDI note it sounds at its recorded pitch, -1 none
    int vel = -1;       // velocity number or dynamics level, -1 none
    int rr = 0;         // round-robin take, 0 none
    float tune = 0.0f;  // cents
};

// The item for one sample with frames: the note from its name, else its
// three-digit number, else its metadata root, else its detected pitch.
AutoMapItem autoMapItem (const SamplePtr& sample);

// Appends zones for `samples` to `instrument` on (about) `layer`, from
// `startKey` when it is 0 or more. Returns the layer used, or -1 when no
// sample had audio. Existing zones, other layers and the rest are untouched.
int autoMap (Instrument& instrument, int layer, const std::vector<SamplePtr>& samples, int startKey);

} // namespace smp
