#pragma once

#include "engine/SampEngine.h"

namespace smp
{

// Classic playback: reads up to m output samples of a voice's sample at `step` frames per
// output sample from voice.pos on, with loop wrap and crossfade, reverse play and the fade
// over the last 48 output samples before an end. Writes left values to outL and, for a
// two-channel sample, right values to outR. Returns how many samples it wrote: fewer than m
// means the voice reached its end there.
int readClassic (Engine::Voice& voice, double step, float* outL, float* outR, int m) noexcept;

} // namespace smp
