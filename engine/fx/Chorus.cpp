#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <cmath>

// Chorus and Flanger: a swept read from the long lines with saturated
// feedback. The chorus adds a second voice sweeping the other way.

namespace qd
{

namespace
{

struct Sweep
{
    float fb;             // feedback
    double depth;         // sweep depth, samples
    double base;          // shortest delay, samples
    double inc;           // LFO phase per sample
    double rightOffset;   // the right side's LFO lead, cycles
};

template <bool secondVoice>
void runSweep (SendFx& fx, const Sweep& k, const float* inL, const float* inR, float* outL, float* outR,
               int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        fx.modPhase += k.inc;

        if (fx.modPhase >= 1.0)
            fx.modPhase -= 1.0;

        const float x[2] { inL[i], inR[i] };
        float y[2];

        for (int c = 0; c < 2; ++c)
        {
            const double phase = fx.modPhase + (c == 1 ? k.rightOffset : 0.0);
            const double m = 0.5 + 0.5 * (double) std::sin ((float) (twoPi * phase));
            auto& line = fx.dly[(size_t) c];

            line.write (x[c] + fx.modFb[(size_t) c] * k.fb);
            const float r1 = line.read (k.depth * m + k.base + 1.0);
            fx.modFb[(size_t) c] = saturate (r1);

            if constexpr (secondVoice)
            {
                const float r2 = line.read (1.6 * k.base + k.depth * (1.0 - m) + 1.0);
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

} // namespace

void SendFx::chorus (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const double sr = sampleRate;
    const bool isChorus = type == chorusType;

    Sweep k;
    k.fb = (isChorus ? 0.6f : 0.92f) * p[2];
    k.depth = (isChorus ? 0.008 : 0.006) * p[1] * sr;
    k.base = (isChorus ? 0.012 : 0.0004) * sr;
    k.inc = 0.05 * std::pow (2.0, 6.6 * p[0]) / sr;
    k.rightOffset = 0.5 * p[3];

    if (isChorus)
        runSweep<true> (*this, k, inL, inR, outL, outR, n);
    else
        runSweep<false> (*this, k, inL, inR, outL, outR, n);
}

} // namespace qd
