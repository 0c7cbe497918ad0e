#pragma once

#include "model/SampData.h"

namespace smp
{

// The positions a voice actually plays for a zone, after the zone's fields
// have been brought inside the sample. Nothing is written back to the zone.
struct ZoneBounds
{
    int start = 0;      // first frame played
    int end = 1;        // exclusive, always above start
    int loopStart = 0;
    int loopEnd = 0;    // exclusive
    int xfade = 0;      // crossfade frames, 0 when not looping
    bool looping = false;
};

// oneShotLayer: the zone's layer plays one-shot, which never loops.
ZoneBounds zoneBounds (const Zone& zone, int frames, bool oneShotLayer) noexcept;

} // namespace smp
