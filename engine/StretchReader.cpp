#include "engine/StretchReader.h"

#include "engine/GrainSearch.h"
#include "engine/Hann.h"
#include "engine/HermiteRun.h"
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
    // One grain over a run of output samples: its window and read positions first (with the
    // grain's own phase and position advancing per sample), then the weighted reads. A grain
    // that reaches phase 1 falls silent there and stays.
    void addGrain (Engine::Voice& v, int g, const StretchMotion& mo, double mirror, double sign,
                   float* outL, float* outR, int n) noexcept
    {
        float phase = v.grainPhase[(size_t) g];

        if (phase >= 1.0f)
            return;

        const float phaseStep = 0.5f / (float) mo.hop;
        double gp = v.grainPos[(size_t) g];
        TapRun run;
        float w[TapRun::capacity];
        int count = 0;

        while (count < n && phase < 1.0f)
        {
            w[count] = hannAt (phase);
            setTap (run, count, mirror + sign * gp);
            gp += mo.step;
            phase += phaseStep;
            ++count;
        }

        v.grainPhase[(size_t) g] = phase;
        v.grainPos[(size_t) g] = gp;

        hermiteRunChecked (v.left, v.frames, run, count, outL, w);

        if (v.right != nullptr)
            hermiteRunChecked (v.right, v.frames, run, count, outR, w);
    }

    void advancePlayPosition (Engine::Voice& v, double advance, int n, double limit, double loopLength,
                              bool loopActive) noexcept
    {
        double pos = v.stretchPos;

        for (int i = 0; i < n; ++i)
        {
            pos += advance;

            if (pos >= limit)
            {
                if (loopActive)
                {
                    pos = wrapIntoLoop (pos, limit, loopLength);
                }
                else
                {
                    pos = limit;
                    v.fastFade = true;
                }
            }
        }

        v.stretchPos = pos;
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

        std::fill (outL + i, outL + i + run, 0.0f);

        if (stereo)
            std::fill (outR + i, outR + i + run, 0.0f);

        addGrain (v, 0, mo, mirror, sign, outL + i, outR + i, run);
        addGrain (v, 1, mo, mirror, sign, outL + i, outR + i, run);
        advancePlayPosition (v, mo.advance, run, limit, loopLength, loopActive);

        v.grainCountdown -= run;
        i += run;
    }
}

} // namespace smp
