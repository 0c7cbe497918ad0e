#pragma once

#include "engine/PlayRegion.h"

namespace smp
{

// Classic playback: reads up to m output samples of the region at `step` frames per output
// sample from `pos` on (moving it on), with loop wrap and crossfade while `looping`, reverse
// play and the fade over the last 48 output samples before an end. Writes left values to outL
// and, for a two-channel sample, right values to outR. Returns how many samples it wrote:
// fewer than m means the region's end came there.
int readClassic (const PlayRegion& region, bool looping, double& pos, double step, float* outL, float* outR,
                 int m) noexcept;

} // namespace smp
