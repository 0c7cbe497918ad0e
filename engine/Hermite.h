/*
 * Interpolates between the two frames around x, taking the slopes from one further neighbour on
 * each side.
 */
#pragma once

#include <cmath>

namespace smp
{

// 4-point Hermite read at fractional position x; indices outside
// 0..frames-1 read as silence.
inline float hermite (const float* y, int frames, double x) noexcept
{
    const double fl = std::floor (x);
    const auto u = (long long) fl;
    const auto t = (float) (x - fl);

    auto at = [y, frames] (long long i) noexcept { return (i >= 0 && i < frames) ? y[i] : 0.0f; };

    float a, b, c, d;

    // With 10 frames, u from 1 to 7 reads directly; other positions need the bounds check.
    if (u >= 1 && u + 2 < frames)
    {
        a = y[u - 1]; b = y[u]; c = y[u + 1]; d = y[u + 2];
    }
    else
    {
        a = at (u - 1); b = at (u); c = at (u + 1); d = at (u + 2);
    }

    const float c1 = 0.5f * (c - a);
    const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float c3 = 0.5f * (d - a) + 1.5f * (b - c);
    // At t = 0 this gives b, and towards 1 it approaches c.
    return ((c3 * t + c2) * t + c1) * t + b;
}

} // namespace smp
