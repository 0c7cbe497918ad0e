/*
 * Turns settings into a grain hop and a play speed, then renders a region as overlapping windowed
 * grains. readStretch cuts the block into runs at grain starts, restarts the older grain near the
 * play position, clears each run, lets both grains add to it and then moves the play position.
 * StretchState carries positions, phases and the countdown between calls, so each playback needs
 * its own.
 */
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

    // The negated test also turns a NaN into 64. At 48000 Hz, 50 ms gives 2400 frames and a hop of
    // 1200.
    if (! (frames >= 64.0))
        frames = 64.0;

    // Cuts an infinite length before the conversion to int.
    frames = std::min (frames, 16777216.0);
    return std::max ((int) (frames * 0.5), 32);
}

double stretchSpeed (float layerSpeed, float speedMod, bool followTempo, double hostBpm, float sampleBpm) noexcept
{
    double speed = (double) layerSpeed * std::exp2 (2.0 * (double) speedMod);

    if (followTempo && sampleBpm > 1.0f)
        speed *= hostBpm / (double) sampleBpm;

    // Tested before the clamp, which would let a NaN through.
    if (std::isnan (speed))
        return 1.0;

    return std::clamp (speed, 0.0, 8.0);
}

namespace
{
    // One grain over a run of output samples: its window and read positions first (with the
    // grain's own phase and position advancing per sample), then the weighted reads. A grain
    // that reaches phase 1 falls silent there and stays.
    void addGrain (const PlayRegion& region, StretchState& st, int g, const StretchMotion& mo, double mirror,
                   double sign, float* outL, float* outR, int n) noexcept
    {
        float phase = st.grainPhase[(size_t) g];

        if (phase >= 1.0f)
            return;

        // With a steady hop a grain is at phase 0.5 when the next one starts, so their Hann
        // windows sum to one.
        const float phaseStep = 0.5f / (float) mo.hop;
        double gp = st.grainPos[(size_t) g];
        TapRun run;
        float w[TapRun::capacity];
        int count = 0;

        // n must not exceed TapRun::capacity, the size of w.
        while (count < n && phase < 1.0f)
        {
            w[count] = hannAt (phase);
            // Stored positions run forwards even in reverse; only the tap is mirrored. For start
            // 100 and end 200 the mirror is 299, so position 100 reads frame 199.
            setTap (run, count, mirror + sign * gp);
            gp += mo.step;
            phase += phaseStep;
            ++count;
        }

        st.grainPhase[(size_t) g] = phase;
        st.grainPos[(size_t) g] = gp;

        hermiteRunChecked (region.left, region.frames, run, count, outL, w);

        if (region.right != nullptr)
            hermiteRunChecked (region.right, region.frames, run, count, outR, w);
    }

    // Moves the play position on by n output samples; returns true when it met the end.
    bool advancePlayPosition (double& stretchPos, double advance, int n, double limit, double loopLength,
                              bool loopActive) noexcept
    {
        double pos = stretchPos;
        bool ended = false;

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
                    // Held at the limit, so later calls report the end again.
                    pos = limit;
                    ended = true;
                }
            }
        }

        stretchPos = pos;
        return ended;
    }
}

bool readStretch (const PlayRegion& region, bool loopActive, StretchState& st, const StretchMotion& mo,
                  float* outL, float* outR, int m) noexcept
{
    const double limit = loopActive ? (double) region.loopEnd : (double) region.end;
    const double loopLength = (double) (region.loopEnd - region.loopStart);
    const double mirror = region.reverse ? (double) region.start + (double) region.end - 1.0 : 0.0;
    const double sign = region.reverse ? -1.0 : 1.0;
    const bool stereo = region.right != nullptr;
    bool ended = false;

    int i = 0;

    while (i < m)
    {
        if (st.grainCountdown <= 0)
        {
            // The older grain becomes the newest, placed where it continues the one before.
            const int k = st.grainIndex ^ 1;
            const int previous = k ^ 1;
            st.grainIndex = k;

            double p = st.stretchPos;

            // Aligns only with a grain that still sounds; otherwise the new one starts at the play
            // position. stretchPos itself is left alone, so alignment shifts do not add up in the
            // timing.
            if (! region.reverse && st.grainPhase[(size_t) previous] < 1.0f)
                p = alignGrain (region.left, region.start, region.end, st.stretchPos, st.grainPos[(size_t) previous]);

            st.grainPos[(size_t) k] = p;
            st.grainPhase[(size_t) k] = 0.0f;
            st.grainCountdown = mo.hop;
        }

        // With m 64, a countdown of 20 and a hop of 32, the runs are 20, 32 and 12. The hop must
        // be above 0 or the loop would not advance.
        const int run = std::min (m - i, st.grainCountdown);

        std::fill (outL + i, outL + i + run, 0.0f);

        if (stereo)
            std::fill (outR + i, outR + i + run, 0.0f);

        addGrain (region, st, 0, mo, mirror, sign, outL + i, outR + i, run);
        addGrain (region, st, 1, mo, mirror, sign, outL + i, outR + i, run);

        if (advancePlayPosition (st.stretchPos, mo.advance, run, limit, loopLength, loopActive))
            ended = true;

        st.grainCountdown -= run;
        i += run;
    }

    return ended;
}

} // namespace smp
