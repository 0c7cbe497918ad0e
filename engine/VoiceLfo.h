#pragma once

#include "model/Choices.h"
#include "model/Names.h"
#include "model/SampData.h"

#include <algorithm>
#include <cmath>

namespace smp
{

// An LFO's rate in Hz: a synced choice makes one cycle last lfoBeats[sync] beats of the host tempo.
inline float lfoRate (const Lfo& lfo, double bpm) noexcept
{
    if (lfo.sync > 0)
    {
        const int sync = std::min (lfo.sync, 9);
        return (float) (bpm / 60.0) / Names::lfoBeats[sync];
    }

    return lfo.rate;
}

// Moves an LFO's phase on by one control step. Every wrap past 1 draws the next random target
// from `draw` (the engine's generator), keeping the previous one for the smooth shape.
template <typename Draw>
inline void advanceLfoPhase (float& phase, float& value, float& prev, float rateHz, float rateMod, float dt,
                             Draw&& draw) noexcept
{
    const float speed = rateMod == 0.0f ? 1.0f : std::exp2 (3.0f * rateMod);
    const float next = phase + speed * rateHz * dt;

    if (! std::isfinite (next))
        return;   // a rate that is not a number holds the phase instead of poisoning it

    phase = next;

    if (phase >= 1.0f)
    {
        phase -= std::floor (phase);
        prev = value;
        value = draw();
    }
}

// The LFO's output at phase p for each shape of Names::lfoShapes; any other number is smooth random.
inline float lfoShapeValue (int shape, float p, float value, float prev) noexcept
{
    switch (shape)
    {
        case lfoshape::sine:        return std::sin (6.283185307179586f * p);
        case lfoshape::triangle:    return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case lfoshape::sawUp:       return 2.0f * p - 1.0f;
        case lfoshape::sawDown:     return 1.0f - 2.0f * p;
        case lfoshape::square:      return p < 0.5f ? 1.0f : -1.0f;
        case lfoshape::randomSteps: return value;
        default:                    return prev + (value - prev) * p * p * (3.0f - 2.0f * p);   // Random Smooth
    }
}

} // namespace smp
