#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"

#include <cmath>

// Bitcrusher: sample-and-hold at a lowered, optionally jittered rate, each
// held value rounded to 2^(16 - 13 x BITS) levels per unit, then a tone
// low-pass.

namespace qd
{

void SendFx::crusher (const float* inL, const float* inR, float* outL, float* outR, int n,
                      const float* p) noexcept
{
    const auto step = (float) (std::pow (1.0 - 0.97 * p[0], 2.5) * 48000.0 / (double) sampleRate);
    const auto levels = (float) std::pow (2.0, 16.0 - 13.0 * p[1]);
    const float a = onePoleCoef (600.0 * std::pow (2.0, 5.0 * p[2]), sampleRate);
    const float b = 1.0f - a;
    const float jitter = 0.7f * p[3];

    for (int i = 0; i < n; ++i)
    {
        // The generator moves every sample, taken or not.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        const float r = (float) rng * 2.3283064365386963e-10f;

        holdPhase += step * (1.0f + jitter * (2.0f * r - 1.0f));

        if (holdPhase >= 1.0f)
        {
            holdPhase -= std::floor (holdPhase);
            held[0] = std::round (inL[i] * levels) / levels;   // halves away from zero
            held[1] = std::round (inR[i] * levels) / levels;
        }

        toneLp[0] = held[0] * b + toneLp[0] * a;
        toneLp[1] = held[1] * b + toneLp[1] * a;
        outL[i] = toneLp[0];
        outR[i] = toneLp[1];
    }
}

} // namespace qd
