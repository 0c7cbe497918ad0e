#pragma once

#include "model/SampData.h"

#include <algorithm>
#include <cmath>

namespace smp
{

// Envelope stages; an envelope that is off holds 0 (and an amplitude envelope off ends its voice).
namespace envstage
{
    enum : int { off = 0, attack, decay, sustain, release };
}

struct EnvState
{
    int stage = envstage::off;
    float level = 0.0f;
};

// Times in seconds and the sustain level of one envelope, as a control step uses them.
struct EnvelopeTimes
{
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};

// Advances an envelope by one control step of dt seconds. The attack is linear, decay and
// release are exponential. With endsWhenSilent (the amplitude envelope) a decay that settles
// on a silent sustain level ends the envelope, which ends the voice. The floors come first in
// std::max so that a time that is not a number takes the floor.
inline void advanceEnvelope (EnvState& env, const EnvelopeTimes& t, float dt, bool endsWhenSilent) noexcept
{
    switch (env.stage)
    {
        case envstage::attack:
            env.level += dt / std::max (0.0004f, t.attack);

            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = envstage::decay;
            }
            break;

        case envstage::decay:
            env.level = t.sustain + (env.level - t.sustain) * std::exp (-5.0f * dt / std::max (0.003f, t.decay));

            if (std::abs (env.level - t.sustain) < 0.0006f)
            {
                env.level = t.sustain;
                env.stage = (! endsWhenSilent || t.sustain > 0.0006f) ? envstage::sustain : envstage::off;
            }
            break;

        case envstage::sustain:
            env.level = t.sustain;
            break;

        case envstage::release:
            env.level *= std::exp (-6.9f * dt / std::max (0.003f, t.release));

            if (env.level < 0.0004f)
            {
                env.level = 0.0f;
                env.stage = envstage::off;
            }
            break;

        default:
            env.level = 0.0f;
            break;
    }
}

// A sustain level that is not a number counts as silence, so the level stays a number.
inline float finiteLevel (float s) noexcept
{
    return s >= 0.0f ? std::min (s, 1.0f) : 0.0f;
}

inline EnvelopeTimes envelopeTimes (const Env& e) noexcept
{
    return { e.a, e.d, finiteLevel (e.s), e.r };
}

// The amplitude envelope with the global attack and release controls (-1..1): +1 adds 4 s of
// attack and 8 s of release, -1 makes them instant. A one-shot voice holds full level.
inline EnvelopeTimes amplitudeTimes (const Env& e, float attackControl, float releaseControl, bool oneShot) noexcept
{
    const float c = attackControl, r = releaseControl;
    EnvelopeTimes t;
    t.attack = c >= 0.0f ? e.a + 4.0f * c * c : e.a * (1.0f + c);
    t.decay = e.d;
    t.sustain = oneShot ? 1.0f : finiteLevel (e.s);
    t.release = r >= 0.0f ? e.r + 8.0f * r * r : e.r * (1.0f + r);
    return t;
}

} // namespace smp
