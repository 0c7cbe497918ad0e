#include "engine/StretchReader.h"

#include "engine/GrainSearch.h"
#include "engine/Hann.h"
#include "engine/Hermite.h"
#include "engine/LoopWrap.h"

#include <algorithm>
#include <cmath>

namespace smp
{

int stretchHop (float grainMs, double sampleRate) noexcept
{
    double frames = (double) grainMs * 0.001 * sampleRate;

    if (! (frames >= 64.0))
        frames = 64.0;

    frames = std::min (frames, 16777216.0);
    return std::max ((int) (frames * 0.5), 32);
}

double stretchSpeed (float layerSpeed, float speedMod, bool followTempo, double hostBpm, float sampleBpm) noexcept
{
    double speed = (double) layerSpeed * std::exp2 (2.0 * (double) speedMod);

    if (followTempo && sampleBpm > 1.0f)
        speed *= hostBpm / (double) sampleBpm;

    if (std::isnan (speed))
        return 1.0;

    return std::clamp (speed, 0.0, 8.0);
}

namespace
{
    template <bool Stereo>
    void readRun (Engine::Voice& v, const StretchMotion& mo, double mirror, double sign, float* outL, float* outR,
                  int from, int to, double limit, double loopLength, bool loopActive) noexcept
    {
        const float phaseStep = 0.5f / (float) mo.hop;
        const float* left = v.left;
        const float* right = v.right;
        const int frames = v.frames;

        for (int i = from; i < to; ++i)
        {
            float l = 0.0f, r = 0.0f;

            for (int g = 0; g < 2; ++g)
            {
                const float phase = v.grainPhase[(size_t) g];

                if (phase >= 1.0f)
                    continue;

                const float w = hannAt (phase);
                const double at = mirror + sign * v.grainPos[(size_t) g];
                l += w * hermite (left, frames, at);

                if constexpr (Stereo)
                    r += w * hermite (right, frames, at);

                v.grainPos[(size_t) g] += mo.step;
                v.grainPhase[(size_t) g] = phase + phaseStep;
            }

            outL[i] = l;

            if constexpr (Stereo)
                outR[i] = r;

            v.stretchPos += mo.advance;

            if (v.stretchPos >= limit)
            {
                if (loopActive)
                {
                    v.stretchPos = wrapIntoLoop (v.stretchPos, limit, loopLength);
                }
                else
                {
                    v.stretchPos = limit;
                    v.fastFade = true;
                }
            }
        }
    }
}

void readStretch (Engine::Voice& v, const StretchMotion& mo, float* outL, float* outR, int m) noexcept
{
    const bool loopActive = v.loopMode == 1 || (v.loopMode == 2 && ! v.released);
    const double limit = loopActive ? (double) v.loopEnd : (double) v.end;
    const double loopLength = (double) (v.loopEnd - v.loopStart);
    const double mirror = v.reverse ? (double) v.start + (double) v.end - 1.0 : 0.0;
    const double sign = v.reverse ? -1.0 : 1.0;
    const bool stereo = v.right != nullptr;

    int i = 0;

    while (i < m)
    {
        if (v.grainCountdown <= 0)
        {
            // The older grain becomes the newest, placed where it continues the one before.
            const int k = v.grainIndex ^ 1;
            const int previous = k ^ 1;
            v.grainIndex = k;

            double p = v.stretchPos;

            if (! v.reverse && v.grainPhase[(size_t) previous] < 1.0f)
                p = alignGrain (v.left, v.start, v.end, v.stretchPos, v.grainPos[(size_t) previous]);

            v.grainPos[(size_t) k] = p;
            v.grainPhase[(size_t) k] = 0.0f;
            v.grainCountdown = mo.hop;
        }

        const int run = std::min (m - i, v.grainCountdown);

        if (stereo)
            readRun<true> (v, mo, mirror, sign, outL, outR, i, i + run, limit, loopLength, loopActive);
        else
            readRun<false> (v, mo, mirror, sign, outL, outR, i, i + run, limit, loopLength, loopActive);

        v.grainCountdown -= run;
        i += run;
    }
}

} // namespace smp
