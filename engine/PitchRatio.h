#pragma once

#include <algorithm>
#include <cmath>

namespace smp
{

// Playback ratio for a pitch in semitones: at most six octaves up; anything below eight
// octaves down stays there. A pitch that is not a number plays at the recorded pitch.
inline float pitchRatio (float semitones) noexcept
{
    if (std::isnan (semitones))
        return 1.0f;

    if (semitones < -96.0f)
        return 0.00390625f;

    return std::exp2 (std::min (semitones, 72.0f) / 12.0f);
}

} // namespace smp
