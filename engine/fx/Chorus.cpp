#include "engine/DrumFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <cmath>

// Chorus and Flanger: a swept read from the long lines with saturated
// feedback. The chorus adds a second voice sweeping the other way.

namespace qd
{

void SendFx::chorus (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const double sr = sampleRate;
    const bool isChorus = type == chorusType;

    const float fb = (isChorus ? 0.6f : 0.92f) * p[2];
    const double depth = (isChorus ? 0.008 : 0.006) * p[1] * sr;
    const double base = (isChorus ? 0.012 : 0.0004) * sr;
    const double inc = 0.05 * std::pow (2.0, 6.6 * p[0]) / sr;
    const double rightOffset = 0.5 * p[3];

    for (int i = 0; i < n; ++i)
    {
        modPhase += inc;

        if (modPhase >= 1.0)
            modPhase -= 1.0;

        const float x[2] { inL[i], inR[i] };
        float y[2];

        for (int c = 0; c < 2; ++c)
        {
            const double phase = modPhase + (c == 1 ? rightOffset : 0.0);
            const double m = 0.5 + 0.5 * (double) std::sin ((float) (twoPi * phase));
            auto& line = dly[(size_t) c];

            line.write (x[c] + modFb[(size_t) c] * fb);
            const float r1 = line.read (depth * m + base + 1.0);
            modFb[(size_t) c] = saturate (r1);

            if (isChorus)
            {
                const float r2 = line.read (1.6 * base + depth * (1.0 - m) + 1.0);
                y[c] = 0.7f * (r1 + r2);
            }
            else
            {
                y[c] = r1;
            }
        }

        outL[i] = y[0];
        outR[i] = y[1];
    }
}

} // namespace qd
