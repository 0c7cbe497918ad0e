#pragma once

namespace smp
{

// Multiplies a stereo span by a gain moving linearly from `from` to `to`;
// the last sample gets `to` exactly.
inline void applyGainRamp (float* left, float* right, int n, float from, float to) noexcept
{
    if (n <= 0)
        return;

    const float step = (to - from) / (float) n;

    for (int i = 0; i < n; ++i)
    {
        const float g = (i == n - 1) ? to : from + (float) (i + 1) * step;
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace smp
