#pragma once

#include "model/Choices.h"

namespace smp
{

// Where a voice reads its sample: the channels and the frames it plays, fixed at note-on
// from the zone's bounds. Both playback readers take it.
struct PlayRegion
{
    const float* left = nullptr;
    const float* right = nullptr;   // null for a one-channel sample
    int frames = 0;
    int start = 0;
    int end = 0;
    int loopStart = 0;
    int loopEnd = 0;
    int xfade = 0;
    int loopMode = loopmode::off;
    bool reverse = false;
};

// "Loop" always plays its loop, "Until release" only until the note is released.
inline bool loopPlays (const PlayRegion& region, bool released) noexcept
{
    return region.loopMode == loopmode::loop || (region.loopMode == loopmode::untilRelease && ! released);
}

} // namespace smp
