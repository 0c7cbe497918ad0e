#pragma once

// Small helpers every effect type shares.

#include "model/RoundHalfEven.h"

#include <cmath>

namespace qd
{

constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float twoPiF = 6.283185307f;

using smp::roundHalfEven;

// Fractional part, kept strictly below 1 (a tiny negative input would
// otherwise round up to exactly 1).
inline float wrapUnit (float x) noexcept
{
    float f = x - std::floor (x);
    return f < 1.0f ? f : 0.0f;
}

// Raised-cosine grain window over a phase 0..1.
inline float grainWindow (float phase) noexcept
{
    return 0.5f - 0.5f * std::cos (twoPiF * phase);
}

// One-pole low-pass coefficient for a corner at `hz`.
inline float onePoleCoef (double hz, float sampleRate) noexcept
{
    return (float) std::exp (-twoPi * hz / (double) sampleRate);
}

} // namespace qd
