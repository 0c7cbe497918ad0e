#pragma once

#include "engine/PlayRegion.h"

#include <array>

namespace smp
{

// Stretch playback: two Hann grains, each 2 x hop output samples long and started every hop
// samples, read the sample at `step` (the pitch) while the play position moves at `advance`
// frames per output sample (the speed), so that pitch and duration are independent.
struct StretchMotion
{
    int hop = 32;          // output samples between grain starts
    double step = 1.0;     // frames per output sample inside a grain
    double advance = 1.0;  // frames per output sample of the play position
};

// The play position and the two grains, carried from chunk to chunk.
struct StretchState
{
    double stretchPos = 0.0;                    // play position, frames
    std::array<double, 2> grainPos {};          // read position of each grain
    std::array<float, 2> grainPhase { 1.0f, 1.0f };   // 0..1 through its window, 1 silent
    int grainCountdown = 0;                     // output samples until the next grain starts
    int grainIndex = 0;                         // the newest grain
};

// Half a grain in output samples for a grain length in milliseconds: at least 32.
int stretchHop (float grainMs, double sampleRate) noexcept;

// The play speed: the layer's speed, the "Stretch Speed" rows (x 2 to the power 2 x sum) and,
// when following the tempo, host tempo over the sample's tempo; limited to 0..8. A speed that
// is not a number plays as recorded.
double stretchSpeed (float layerSpeed, float speedMod, bool followTempo, double hostBpm, float sampleBpm) noexcept;

// Renders m output samples of the region into outL (and outR for a two-channel sample). Without
// `looping` the play position stops at the region's end; the result is then true, and the voice
// should fade out fast.
bool readStretch (const PlayRegion& region, bool looping, StretchState& state, const StretchMotion& motion,
                  float* outL, float* outR, int m) noexcept;

} // namespace smp
