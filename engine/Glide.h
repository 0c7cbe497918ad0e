#pragma once

#include <cmath>

namespace smp
{

// One control step of dt seconds of the pitch glide toward `note`: exponential with a time
// constant of 0.3 x the glide time, snapping when within 0.01 semitone. A glide of 1 ms or
// less (or one that is not a number) jumps.
inline float glideStep (float pitchNote, int note, float glideSeconds, float dt) noexcept
{
    const float target = (float) note;

    if (pitchNote == target)
        return pitchNote;

    if (! (glideSeconds > 0.001f) || ! std::isfinite (pitchNote))
        return target;

    pitchNote += (target - pitchNote) * (1.0f - std::exp (-dt / (0.3f * glideSeconds)));
    return std::abs (target - pitchNote) < 0.01f ? target : pitchNote;
}

} // namespace smp
