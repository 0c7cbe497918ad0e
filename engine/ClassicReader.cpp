#include "engine/ClassicReader.h"

#include "engine/Hermite.h"
#include "engine/HermiteRun.h"
#include "engine/LoopWrap.h"

namespace smp
{

namespace
{
    // Reads both channels at play position x; reverse play mirrors x inside the play range.
    struct Reader
    {
        const float* left;
        const float* right;
        int frames;
        double mirror;   // start + end - 1 for reverse play
        double sign;     // -1 for reverse play, else 1

        void read (double x, float& l, float& r) const noexcept
        {
            const double at = mirror + sign * x;
            l = hermite (left, frames, at);
            r = right != nullptr ? hermite (right, frames, at) : l;
        }

        void readForward (double x, float& l, float& r) const noexcept
        {
            l = hermite (left, frames, x);
            r = right != nullptr ? hermite (right, frames, x) : l;
        }
    };

    // A chunk that meets no wrap, crossfade or end fade: positions first, then the reads.
    void readPlain (const Reader& rd, double& pos, double step, float* outL, float* outR, int m) noexcept
    {
        TapRun run;
        double p = pos;

        for (int i = 0; i < m; ++i)
        {
            setTap (run, i, rd.mirror + rd.sign * p);
            p += step;
        }

        pos = p;
        hermiteRunChecked (rd.left, rd.frames, run, m, outL);

        if (rd.right != nullptr)
            hermiteRunChecked (rd.right, rd.frames, run, m, outR);
    }
}

int readClassic (const PlayRegion& region, bool loopActive, double& pos, double step, float* outL, float* outR,
                 int m) noexcept
{
    const double limit = loopActive ? (double) region.loopEnd : (double) region.end;
    const double loopLength = (double) (region.loopEnd - region.loopStart);
    const double fadeLength = 48.0 * step;
    const bool stereo = region.right != nullptr;

    const bool reverse = region.reverse;
    Reader rd { region.left, region.right, region.frames,
                reverse ? (double) region.start + (double) region.end - 1.0 : 0.0, reverse ? -1.0 : 1.0 };

    // Most chunks meet no wrap, crossfade or end fade: those take the plain loop. The margin
    // of one frame covers the rounding of repeated additions.
    const double plainBelow = loopActive ? (region.xfade > 0 ? (double) (region.loopEnd - region.xfade) : limit)
                                         : limit - fadeLength;

    if (pos + step * (double) m + 1.0 < plainBelow)
    {
        readPlain (rd, pos, step, outL, outR, m);
        return m;
    }

    for (int i = 0; i < m; ++i)
    {
        if (pos >= limit)
        {
            if (! loopActive)
                return i;

            pos = wrapIntoLoop (pos, limit, loopLength);
        }

        float l, r;
        rd.read (pos, l, r);

        if (loopActive && region.xfade > 0 && pos > (double) (region.loopEnd - region.xfade))
        {
            // The last xfade frames before the loop end blend into those before the loop start.
            const float w = (float) ((pos - (double) (region.loopEnd - region.xfade)) / (double) region.xfade);
            float ol, orr;
            rd.readForward (pos - loopLength, ol, orr);
            l += (ol - l) * w;
            r += (orr - r) * w;
        }

        if (! loopActive && fadeLength > limit - pos)
        {
            const float g = (float) ((limit - pos) / fadeLength);
            l *= g;
            r *= g;
        }

        outL[i] = l;

        if (stereo)
            outR[i] = r;

        pos += step;
    }

    return m;
}

} // namespace smp
