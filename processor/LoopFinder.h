#pragma once

// Finds seamless loop points in a mono region by matching the stretch of
// audio before a candidate loop start with the stretch before the loop end.

#include <vector>

namespace smp
{

struct LoopPoints
{
    int start = 0;   // relative to the region's first frame
    int end = 0;     // exclusive
    int xfade = 0;
};

// False when the region is too short (under 4096 frames or 0.15 s) or no
// candidate fits.
bool findLoopPoints (const std::vector<float>& region, double sampleRate, LoopPoints& result);

} // namespace smp
