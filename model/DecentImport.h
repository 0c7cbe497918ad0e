#pragma once

// Reads a Decent Sampler preset (".dspreset"): the "sample" elements of each
// "group" under "groups" become zones. An attribute a sample lacks is taken
// from its group, then from "groups". Two to eight groups become layers;
// otherwise everything lands on layer A.

#include "model/SampData.h"

namespace smp
{

// True with `target` replaced by the new instrument; false with `error` set
// and `target` untouched. Relative sample paths resolve against the preset's
// folder; a zone whose sample the loader does not give is dropped.
bool importDecent (const juce::File& preset, Instrument& target, const SampleLoader& loader, juce::String& error);

} // namespace smp
