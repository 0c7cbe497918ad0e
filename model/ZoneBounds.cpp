/*
 * Clamps a zone's positions in dependency order: the play range first, then the loop inside it,
 * then the crossfade.
 */
#include "model/ZoneBounds.h"

#include <algorithm>

namespace smp
{

ZoneBounds zoneBounds (const Zone& zone, int frames, bool oneShotLayer) noexcept
{
    ZoneBounds b;
    b.start = std::clamp (zone.start, 0, std::max (0, frames - 1));
    b.end = (zone.start < zone.end && zone.end <= frames) ? zone.end : frames;
    b.end = std::max (b.end, b.start + 1);

    b.loopStart = std::clamp (zone.ls, b.start, b.end - 1);
    b.loopEnd = std::clamp (zone.le, b.loopStart, b.end);

    const int loopLength = b.loopEnd - b.loopStart;
    b.looping = zone.loop != loopmode::off && loopLength > 7 && ! zone.rev && ! oneShotLayer;

    // The fade needs frames before the loop: start 60 and loop 100 to 1000 allow at most 40.
    if (b.looping)
        b.xfade = std::clamp (zone.xfade, 0, std::min (loopLength / 2, b.loopStart - b.start));

    return b;
}

} // namespace smp
