/*
 * Sweeps both channels through allpass chains sample by sample, one LFO phase driving both sides,
 * with LFO, feedback and filter state carried from block to block.
 */
#include "engine/SendFx.h"
#include "engine/fx/Allpass.h"
#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

// Six swept first-order allpasses per side with feedback; the send mix adds
// the dry signal, which makes the moving notches.

namespace qd
{

void SendFx::phaser (const float* inL, const float* inR, float* outL, float* outR, int n,
                     const float* p) noexcept
{
    const double sr = sampleRate;
    // An allpass chain has unity gain at every frequency, so this factor alone sets the loop gain:
    // 0.85 at p[2] = 1, still decaying.
    const float fb = 0.85f * p[2];
    const double inc = 0.05 * std::pow (2.0, 6.6 * p[0]) / sr;
    const float sweep = 2.2f * p[1];
    const double rightOffset = 0.25 * p[3];
    const auto maxHz = (float) (0.45 * sr);
    const auto piOverRate = (float) (3.14159265358979323846 / sr);

    for (int i = 0; i < n; ++i)
    {
        modPhase += inc;

        if (modPhase >= 1.0)
            modPhase -= 1.0;

        const float x[2] { inL[i], inR[i] };
        float y[2];

        for (int c = 0; c < 2; ++c)
        {
            float v = x[c] + modFb[(size_t) c] * fb;
            const double phase = modPhase + (c == 1 ? rightOffset : 0.0);
            // With p[1] = 1 the corner swings around 800 Hz, from about 174 to 3676 Hz. The cap
            // keeps the tangent below its pole at half the rate.
            const float hz = std::min (200.0f * std::exp2 (2.0f + sweep * std::sin ((float) (twoPi * phase))), maxHz);
            const float k = std::tan (piOverRate * hz);
            const float g = (k - 1.0f) / (k + 1.0f);

            for (int j = 0; j < 6; ++j)
                v = allpassStage (v, g, phaserIn[c][j], phaserOut[c][j]);

            modFb[(size_t) c] = v;
            y[c] = v;
        }

        outL[i] = y[0];
        outR[i] = y[1];
    }
}

} // namespace qd
