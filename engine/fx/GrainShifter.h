#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/FxMath.h"

namespace qd
{

// Two half-overlapping grains read from a short line whose read delay moves
// by `step` x width every sample: a step of -1/width shortens the delay by one
// sample per sample and so plays an octave up.
struct GrainShifter
{
    DelayLine line;
    float phase = 0.0f;

    float process (float x, float step, float width) noexcept
    {
        line.write (x);
        phase = wrapUnit (phase + step);

        const float a = phase;
        float b = phase + 0.5f;

        if (b >= 1.0f)
            b -= 1.0f;

        return grainWindow (a) * line.read (1.0 + (double) (width * a))
             + grainWindow (b) * line.read (1.0 + (double) (width * b));
    }
};

} // namespace qd
