#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"

#include <cmath>

// Ring modulator: the bus times a sine carrier whose pitch a slow LFO swings;
// the right carrier can lead by up to a quarter cycle.

namespace qd
{

void SendFx::ringMod (const float* inL, const float* inR, float* outL, float* outR, int n,
                      const float* p) noexcept
{
    const double sr = sampleRate;
    const double carrierBase = 20.0 * std::pow (2.0, 8.0 * p[0]);
    const float a = onePoleCoef (300.0 * std::pow (2.0, 6.0 * p[2]), sampleRate);
    const float b = 1.0f - a;
    const double lfoInc = 2.0 / sr;
    const double swing = 2.0 * p[1];
    const auto stereo = (float) (p[3] * 3.14159265358979323846 / 2.0);

    for (int i = 0; i < n; ++i)
    {
        modPhase += lfoInc;

        if (modPhase >= 1.0)
            modPhase -= 1.0;

        const double f = carrierBase * std::exp2 (swing * std::sin (twoPi * modPhase));
        ringPhase += f / sr;

        if (ringPhase >= 1.0)
            ringPhase -= std::floor (ringPhase);   // the carrier may pass the rate at low rates

        const auto angle = (float) (twoPi * ringPhase);
        const float cL = std::sin (angle);
        const float cR = std::sin (angle + stereo);

        toneLp[0] = cL * inL[i] * b + toneLp[0] * a;
        toneLp[1] = cR * inR[i] * b + toneLp[1] * a;
        outL[i] = toneLp[0];
        outR[i] = toneLp[1];
    }
}

} // namespace qd
