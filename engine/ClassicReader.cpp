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

int readClassic (Engine::Voice& v, double step, float* outL, float* outR, int m) noexcept
{
    const bool loopActive = v.loopMode == 1 || (v.loopMode == 2 && ! v.released);
    const double limit = loopActive ? (double) v.loopEnd : (double) v.end;
    const double loopLength = (double) (v.loopEnd - v.loopStart);
    const double fadeLength = 48.0 * step;
    const bool stereo = v.right != nullptr;

    Reader rd { v.left, v.right, v.frames, v.reverse ? (double) v.start + (double) v.end - 1.0 : 0.0,
                v.reverse ? -1.0 : 1.0 };

    // Most chunks meet no wrap, crossfade or end fade: those take the plain loop. The margin
    // of one frame covers the rounding of repeated additions.
    const double plainBelow = loopActive ? (v.xfade > 0 ? (double) (v.loopEnd - v.xfade) : limit)
                                         : limit - fadeLength;

    if (v.pos + step * (double) m + 1.0 < plainBelow)
    {
        readPlain (rd, v.pos, step, outL, outR, m);
        return m;
    }

    for (int i = 0; i < m; ++i)
    {
        if (v.pos >= limit)
        {
            if (! loopActive)
                return i;

            v.pos = wrapIntoLoop (v.pos, limit, loopLength);
        }

        float l, r;
        rd.read (v.pos, l, r);

        if (loopActive && v.xfade > 0 && v.pos > (double) (v.loopEnd - v.xfade))
        {
            // The last xfade frames before the loop end blend into those before the loop start.
            const float w = (float) ((v.pos - (double) (v.loopEnd - v.xfade)) / (double) v.xfade);
            float ol, orr;
            rd.readForward (v.pos - loopLength, ol, orr);
            l += (ol - l) * w;
            r += (orr - r) * w;
        }

        if (! loopActive && fadeLength > limit - v.pos)
        {
            const float g = (float) ((limit - v.pos) / fadeLength);
            l *= g;
            r *= g;
        }

        outL[i] = l;

        if (stereo)
            outR[i] = r;

        v.pos += step;
    }

    return m;
}

} // namespace smp
