#pragma once

// What a host state block restores besides the parameters: the instrument
// (none when the block held no readable one, which leaves the instrument and
// its history alone), the current layer and the open file.

#include "model/SampData.h"

#include <juce_core/juce_core.h>

namespace smp
{

struct RestoredState
{
    InstrumentPtr instrument;
    int layer = 0;
    juce::String file;
};

} // namespace smp
