#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <cmath>

// Overdrive and Wavefolder. Both cut the lows first, shape, then low-pass.
// The offset that "BIAS" or "SYMMETRY" adds is taken off again, so silence
// stays silence.

namespace qd
{

namespace
{

struct Shape
{
    float a;        // tone low-pass coefficient
    float c;        // low-cut coefficient
    float gain;
    float offset;
    float comp;     // what the offset gives at silence
};

template <bool fold>
void runShaper (float* lowCut, float* toneLp, const Shape& k, const float* const* in, float* const* out,
                int n) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        float low = lowCut[ch];
        float tone = toneLp[ch];

        for (int i = 0; i < n; ++i)
        {
            const float x = in[ch][i];
            low = x * (1.0f - k.c) + low * k.c;
            const float h = x - low;
            const float shaped = fold ? std::sin (h * k.gain + k.offset) : saturate (h * k.gain + k.offset);
            const float y = shaped - k.comp;
            tone = y * (1.0f - k.a) + tone * k.a;
            out[ch][i] = 0.6f * tone;
        }

        lowCut[ch] = low;
        toneLp[ch] = tone;
    }
}

} // namespace

void SendFx::shaper (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const bool fold = type == wavefolder;

    Shape k;
    k.a = onePoleCoef (500.0 * std::pow (2.0, 5.3 * p[1]), sampleRate);
    k.c = onePoleCoef (20.0 + 800.0 * p[3] * p[3], sampleRate);
    k.gain = fold ? (1.0f + 10.0f * p[0]) * 1.5707963267948966f : 1.0f + 40.0f * p[0];
    k.offset = fold ? 2.0f * (p[2] - 0.5f) : 1.2f * (p[2] - 0.5f);
    k.comp = fold ? std::sin (k.offset) : saturate (k.offset);

    const float* in[2] { inL, inR };
    float* out[2] { outL, outR };

    if (fold)
        runShaper<true> (lowCut.data(), toneLp.data(), k, in, out, n);
    else
        runShaper<false> (lowCut.data(), toneLp.data(), k, in, out, n);
}

} // namespace qd
