#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <algorithm>
#include <cmath>

// Four tuned feedback combs on a chord; the left input feeds the root and the
// third comb, the right input the other two. Saturation in each loop keeps a
// long ring bounded.

namespace qd
{

void SendFx::resonator (const float* inL, const float* inR, float* outL, float* outR, int n,
                        const float* p) noexcept
{
    const int note = roundHalfEven (p[0] * 48.0) + 28;
    const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const int chord = std::clamp (roundHalfEven (p[2] * 5.0), 0, 5);

    double period[4];

    for (int k = 0; k < 4; ++k)
    {
        const double t = (double) sampleRate / (f0 * chords[chord][k]);
        period[k] = t < 2.0 ? 2.0 : std::min (t, (double) (comb[(size_t) k].mask - 4));
    }

    const float fb = 0.8f + 0.195f * p[1];
    const float d = std::clamp (0.85f * p[3], 0.0f, 0.9f);

    for (int i = 0; i < n; ++i)
    {
        float y[4];

        for (int k = 0; k < 4; ++k)
        {
            auto& line = comb[(size_t) k];
            const float x = (k % 2 == 0) ? inL[i] : inR[i];
            const float r = line.read (period[k]);
            combLp[(size_t) k] = r * (1.0f - d) + combLp[(size_t) k] * d;
            y[k] = combLp[(size_t) k];
            line.write (saturate (y[k] * fb + x));
        }

        outL[i] = 0.35f * (y[0] + y[2]);
        outR[i] = 0.35f * (y[1] + y[3]);
    }
}

} // namespace qd
