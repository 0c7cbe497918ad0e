#pragma once

// Cuts one zone into slices, one per key: at the sample's onsets or into
// equal parts.

#include "model/SampData.h"

namespace smp
{

// Replaces zone `zoneIndex` by its slices on keys from `startKey` up.
// count < 1 cuts at the sample's hits, else into `count` equal parts.
// Returns the number of slices made, 0 when nothing changed.
int sliceZone (Instrument& instrument, int zoneIndex, int count, int startKey);

} // namespace smp
