#include "engine/DrumFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <cmath>

// Overdrive and Wavefolder. Both cut the lows first, shape, then low-pass.
// The offset that "BIAS" or "SYMMETRY" adds is taken off again, so silence
// stays silence.

namespace qd
{

void SendFx::shaper (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const float a = onePoleCoef (500.0 * std::pow (2.0, 5.3 * p[1]), sampleRate);
    const float c = onePoleCoef (20.0 + 800.0 * p[3] * p[3], sampleRate);
    const bool fold = type == wavefolder;

    const float gain = fold ? (1.0f + 10.0f * p[0]) * 1.5707963267948966f : 1.0f + 40.0f * p[0];
    const float offset = fold ? 2.0f * (p[2] - 0.5f) : 1.2f * (p[2] - 0.5f);
    const float comp = fold ? std::sin (offset) : saturate (offset);

    const float* in[2] { inL, inR };
    float* out[2] { outL, outR };

    for (int ch = 0; ch < 2; ++ch)
    {
        float low = lowCut[(size_t) ch];
        float tone = toneLp[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            const float x = in[ch][i];
            low = x * (1.0f - c) + low * c;
            const float h = x - low;
            const float y = (fold ? std::sin (h * gain + offset) : saturate (h * gain + offset)) - comp;
            tone = y * (1.0f - a) + tone * a;
            out[ch][i] = 0.6f * tone;
        }

        lowCut[(size_t) ch] = low;
        toneLp[(size_t) ch] = tone;
    }
}

} // namespace qd
