#pragma once

// The five built-in instruments, named by factoryNames, made from the
// built-in sounds. Their samples are generated here and held by the zones
// alone.

#include "model/SampData.h"

namespace smp
{

// Built-in instrument `index`, clamped to 0..4.
Instrument factoryInstrument (int index);

} // namespace smp
