#include "engine/GrainSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace smp
{

namespace
{
    constexpr int window = 384;        // frames compared
    constexpr int coarseTaps = 192;    // every second frame of the window
    constexpr int reach = 480;         // largest shift either way
    constexpr int maxCoarse = 241;     // shifts of the coarse pass, every fourth
    constexpr int candidateFrames = 2 * (maxCoarse - 1) + coarseTaps;

    struct Range
    {
        int64_t c = 0, q = 0;
        int lo = 0, hi = 0;
    };

    // False when the grain is simply placed on the play position.
    bool searchRange (int start, int end, double playPos, double newestGrainPos, Range& r) noexcept
    {
        if (! (std::abs (playPos) < 4.0e18 && std::abs (newestGrainPos) < 4.0e18))
            return false;

        r.c = (int64_t) std::floor (playPos);
        r.q = (int64_t) std::floor (newestGrainPos);

        if (r.c < start || r.q < start || std::abs (r.q - r.c) < 2 || r.q + window >= end || r.c + window >= end)
            return false;

        r.lo = (int) std::max<int64_t> ((int64_t) start - r.c, -reach);
        r.hi = (int) std::min<int64_t> ((int64_t) end - (window + 1) - r.c, reach);
        return true;
    }

    // Eight independent partial sums, so the compiler can keep them in vector registers.
    inline float dot (const float* a, const float* b, int n) noexcept
    {
        float acc[8] {};
        int j = 0;

        for (; j + 8 <= n; j += 8)
            for (int k = 0; k < 8; ++k)
                acc[k] += a[j + k] * b[j + k];

        float sum = ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));

        for (; j < n; ++j)
            sum += a[j] * b[j];

        return sum;
    }

    // Four neighbouring correlations at once (a, a + 2, a + 4, a + 6 against b): each load of
    // b serves four products.
    inline void dot4Stride2 (const float* a, const float* b, int n, float* out) noexcept
    {
        float acc0[8] {}, acc1[8] {}, acc2[8] {}, acc3[8] {};

        for (int j = 0; j < n; j += 8)
        {
            for (int k = 0; k < 8; ++k)
            {
                const float bv = b[j + k];
                acc0[k] += a[j + k] * bv;
                acc1[k] += a[j + k + 2] * bv;
                acc2[k] += a[j + k + 4] * bv;
                acc3[k] += a[j + k + 6] * bv;
            }
        }

        auto fold = [] (const float* acc)
        {
            return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
        };

        out[0] = fold (acc0);
        out[1] = fold (acc1);
        out[2] = fold (acc2);
        out[3] = fold (acc3);
    }

    inline double score (double correlation, double energy) noexcept
    {
        return correlation / std::sqrt (energy);
    }
}

double alignGrain (const float* left, int start, int end, double playPos, double newestGrainPos) noexcept
{
    Range r;

    if (left == nullptr || ! searchRange (start, end, playPos, newestGrainPos, r))
        return playPos;

    const float* cand = left + r.c;
    const float* next = left + r.q;

    // Coarse pass over every second frame. The window of shift s starts at cand + s; the
    // strided frames are gathered once so that every correlation reads contiguous memory.
    alignas (32) float ref[coarseTaps];
    alignas (32) float strided[candidateFrames + 8];

    for (int j = 0; j < coarseTaps; ++j)
        ref[j] = next[2 * j];

    double best = 0.0;
    int bestShift = 0;
    {
        float own[coarseTaps];

        for (int j = 0; j < coarseTaps; ++j)
            own[j] = cand[2 * j];

        const double e = 1e-9 + (double) dot (own, own, coarseTaps);
        best = score ((double) dot (own, ref, coarseTaps), e) + 1e-6;
    }

    const int shifts = (r.hi - r.lo) / 4 + 1;
    const int gathered = 2 * (shifts - 1) + coarseTaps;

    for (int k = 0; k < gathered; ++k)
        strided[k] = cand[r.lo + 2 * k];

    for (int k = gathered; k < gathered + 8; ++k)
        strided[k] = 0.0f;

    // Window energies by running sums in double precision: shift i covers strided[2i .. 2i + 191].
    double energy = 0.0;

    for (int j = 0; j < coarseTaps; ++j)
        energy += (double) strided[j] * (double) strided[j];

    float corr[maxCoarse + 3];

    for (int i = 0; i < shifts; i += 4)
        dot4Stride2 (strided + 2 * i, ref, coarseTaps, corr + i);

    for (int i = 0; i < shifts; ++i)
    {
        if (i > 0)
        {
            const int out = 2 * (i - 1), in = 2 * (i - 1) + coarseTaps;
            energy += (double) strided[in] * strided[in] + (double) strided[in + 1] * strided[in + 1]
                      - (double) strided[out] * strided[out] - (double) strided[out + 1] * strided[out + 1];
        }

        const double s = score ((double) corr[i], 1e-9 + std::max (energy, 0.0));

        if (s > best)
        {
            best = s;
            bestShift = r.lo + 4 * i;
        }
    }

    // Fine pass: every frame around the coarse winner; the best fine score wins outright.
    const int from = std::max (bestShift - 3, r.lo), to = std::min (bestShift + 3, r.hi);
    double bestFine = -1e30;
    int fineShift = bestShift;

    for (int s = from; s <= to; ++s)
    {
        const float* w = cand + s;
        const double sc = score ((double) dot (w, next, window), 1e-9 + (double) dot (w, w, window));

        if (sc > bestFine)
        {
            bestFine = sc;
            fineShift = s;
        }
    }

    return (double) r.c + (double) fineShift + (newestGrainPos - std::floor (newestGrainPos));
}

double alignGrainReference (const float* left, int start, int end, double playPos, double newestGrainPos) noexcept
{
    Range r;

    if (left == nullptr || ! searchRange (start, end, playPos, newestGrainPos, r))
        return playPos;

    auto measure = [&] (int s, int stride)
    {
        double e = 1e-9, c = 0.0;

        for (int j = 0; j < window; j += stride)
        {
            const double x = left[r.c + s + j];
            e += x * x;
            c += x * left[r.q + j];
        }

        return c / std::sqrt (e);
    };

    int bestShift = 0;
    double best = measure (0, 2) + 1e-6;

    for (int s = r.lo; s <= r.hi; s += 4)
    {
        const double sc = measure (s, 2);

        if (sc > best)
        {
            best = sc;
            bestShift = s;
        }
    }

    double bestFine = -1e30;
    int fineShift = bestShift;

    for (int s = std::max (bestShift - 3, r.lo); s <= std::min (bestShift + 3, r.hi); ++s)
    {
        const double sc = measure (s, 1);

        if (sc > bestFine)
        {
            bestFine = sc;
            fineShift = s;
        }
    }

    return (double) r.c + (double) fineShift + (newestGrainPos - std::floor (newestGrainPos));
}

} // namespace smp
