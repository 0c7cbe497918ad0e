#include "engine/GrainSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SMP_SEARCH_SSE 1
#endif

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

   #if SMP_SEARCH_SSE
    inline float horizontalSum (__m128 v) noexcept
    {
        const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
    }
   #endif

    // Correlation and energy of one window (n a multiple of 8) against another.
    inline void correlate (const float* w, const float* other, int n, float& corr, float& energy) noexcept
    {
       #if SMP_SEARCH_SSE
        __m128 c0 = _mm_setzero_ps(), c1 = c0, e0 = c0, e1 = c0;

        for (int j = 0; j < n; j += 8)
        {
            const __m128 x0 = _mm_loadu_ps (w + j), x1 = _mm_loadu_ps (w + j + 4);
            c0 = _mm_add_ps (c0, _mm_mul_ps (x0, _mm_loadu_ps (other + j)));
            c1 = _mm_add_ps (c1, _mm_mul_ps (x1, _mm_loadu_ps (other + j + 4)));
            e0 = _mm_add_ps (e0, _mm_mul_ps (x0, x0));
            e1 = _mm_add_ps (e1, _mm_mul_ps (x1, x1));
        }

        corr = horizontalSum (_mm_add_ps (c0, c1));
        energy = horizontalSum (_mm_add_ps (e0, e1));
       #else
        float c = 0.0f, e = 0.0f;

        for (int j = 0; j < n; ++j)
        {
            c += w[j] * other[j];
            e += w[j] * w[j];
        }

        corr = c;
        energy = e;
       #endif
    }

    // Four neighbouring correlations at once: windows a, a + 2, a + 4, a + 6 against b
    // (n a multiple of 4); each load of b serves four products.
    inline void correlate4 (const float* a, const float* b, int n, float* out) noexcept
    {
       #if SMP_SEARCH_SSE
        __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;

        for (int j = 0; j < n; j += 4)
        {
            const __m128 bv = _mm_loadu_ps (b + j);
            s0 = _mm_add_ps (s0, _mm_mul_ps (_mm_loadu_ps (a + j), bv));
            s1 = _mm_add_ps (s1, _mm_mul_ps (_mm_loadu_ps (a + j + 2), bv));
            s2 = _mm_add_ps (s2, _mm_mul_ps (_mm_loadu_ps (a + j + 4), bv));
            s3 = _mm_add_ps (s3, _mm_mul_ps (_mm_loadu_ps (a + j + 6), bv));
        }

        _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
        _mm_storeu_ps (out, _mm_add_ps (_mm_add_ps (s0, s1), _mm_add_ps (s2, s3)));
       #else
        for (int k = 0; k < 4; ++k)
        {
            float sum = 0.0f;

            for (int j = 0; j < n; ++j)
                sum += a[j + 2 * k] * b[j];

            out[k] = sum;
        }
       #endif
    }

    // dst[k] = src[2k] for k < count.
    inline void gatherEven (const float* src, float* dst, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            dst[k] = src[2 * k];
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
    alignas (16) float ref[coarseTaps];
    alignas (16) float strided[candidateFrames + 8];
    gatherEven (next, ref, coarseTaps);

    // The unshifted candidate must be beaten by more than 1e-6.
    double best = 0.0;
    int bestShift = 0;
    {
        alignas (16) float own[coarseTaps];
        gatherEven (cand, own, coarseTaps);
        float c, e;
        correlate (own, ref, coarseTaps, c, e);
        best = score ((double) c, 1e-9 + (double) e) + 1e-6;
    }

    const int shifts = std::min ((r.hi - r.lo) / 4 + 1, maxCoarse);   // hi - lo is at most 960
    const int gathered = 2 * (shifts - 1) + coarseTaps;
    gatherEven (cand + r.lo, strided, gathered);

    for (int k = gathered; k < gathered + 8; ++k)
        strided[k] = 0.0f;

    float corr[maxCoarse + 3];

    for (int i = 0; i < shifts; i += 4)
        correlate4 (strided + 2 * i, ref, coarseTaps, corr + i);

    // Window energies by a running sum in double precision: shift i covers strided[2i .. 2i + 191].
    double energy = 0.0;

    for (int j = 0; j < coarseTaps; ++j)
        energy += (double) strided[j] * (double) strided[j];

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
        float c, e;
        correlate (cand + s, next, window, c, e);
        const double sc = score ((double) c, 1e-9 + (double) e);

        if (sc > bestFine)
        {
            bestFine = sc;
            fineShift = s;
        }
    }

    return (double) r.c + (double) fineShift + (newestGrainPos - std::floor (newestGrainPos));
}

} // namespace smp
