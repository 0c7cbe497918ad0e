/*
 * Feeds a stereo signal through one effect slot in consecutive blocks and measures what comes out.
 * A test builds the rig from a type and four settings, may then change the tempo or block size,
 * and runs an impulse or an input of its own. The rig does not clear the slot between runs, so a
 * second run starts from whatever state the first one left.
 */
#pragma once

// Drives one effect slot alone, block by block, as the engine would.

#include "engine/SendFx.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvin_test
{

struct Stereo
{
    std::vector<float> l, r;

    explicit Stereo (size_t n = 0) : l (n, 0.0f), r (n, 0.0f) {}
    size_t size() const { return l.size(); }
};

// Deterministic white noise in -amp..amp.
struct Noise
{
    uint32_t state = 0x9e3779b9u;

    float next (float amp = 1.0f)
    {
        // The state must not be zero, because shifting and xoring zero gives zero again and the
        // noise would stick at -amp.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return amp * ((float) state * 4.656612873e-10f - 1.0f);
    }
};

struct FxRig
{
    std::unique_ptr<qd::SendFx> fx = std::make_unique<qd::SendFx>();
    int type;
    std::array<float, 4> p;
    double bpm = 120.0;
    int block = 256;

    FxRig (int t, std::array<float, 4> settings, double rate = 48000.0) : type (t), p (settings)
    {
        fx->prepare (rate);
        fx->currentType = t;
    }

    // Runs the whole input through the slot in blocks and returns its output.
    Stereo run (const Stereo& in)
    {
        Stereo out (in.size());

        for (size_t at = 0; at < in.size(); at += (size_t) block)
        {
            // The last block is cut to what is left: 600 frames at the default size run as 256,
            // 256 and 88.
            const int n = (int) std::min ((size_t) block, in.size() - at);
            fx->process (in.l.data() + at, in.r.data() + at, out.l.data() + at, out.r.data() + at, n,
                         type, p.data(), bpm);
        }

        return out;
    }
};

inline Stereo impulse (size_t length, size_t at = 0, float value = 1.0f)
{
    Stereo s (length);
    s.l[at] = value;
    s.r[at] = value;
    return s;
}

inline double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;

    // The range is half open and clipped to the vector, so a `to` past the end is fine and an
    // empty range gives 0.
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        e += (double) x[i] * x[i];

    return e;
}

inline double sum (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;

    for (size_t i = from; i < std::min (to, x.size()); ++i)
        e += x[i];

    return e;
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;

    for (size_t i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));

    return m;
}

} // namespace morvin_test
