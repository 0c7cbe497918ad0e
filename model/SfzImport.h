#pragma once

// Turns an SFZ file into a new instrument: key and velocity ranges, root,
// tuning and transposition, volume, pan, start and end, loops and round robin,
// and per layer the amplitude envelope and one-shot mode. Two to eight groups
// become layers; otherwise everything lands on layer A.

#include "model/SampData.h"
#include "model/SfzParser.h"

namespace smp
{

// True with `target` replaced by the new instrument; false with `error` set
// and `target` untouched. The loader is asked once for each region that names
// a sample, in file order, with a full path (relative sample paths resolve
// against the file's folder); a zone whose sample comes back empty is dropped.
bool importSfz (const juce::File& sfz, Instrument& target, const SampleLoader& loader, juce::String& error);

} // namespace smp
