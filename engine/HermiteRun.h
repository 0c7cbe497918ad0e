#pragma once

// The 4-point Hermite read over a run of output samples whose frame indices and fractions are
// already known (see Hermite.h for the formula and the single read). The run is read four
// samples at a time: the four frames around each position are one unaligned load, transposed
// into the a, b, c, d vectors. Results equal the single read's exactly.

#include "engine/Hermite.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SMP_HERMITE_SSE 1
#endif

namespace smp
{

// A run of read positions: whole frame and fraction for each output sample.
struct TapRun
{
    static constexpr int capacity = 32;
    int index[capacity];
    float frac[capacity];
};

// True when every index of the run lies in 1 .. frames - 3, so no tap falls outside the
// sample. The positions of a run move one way, so its two ends decide.
inline bool tapsInside (const TapRun& run, int n, int frames) noexcept
{
    if (n <= 0)
        return true;

    const int first = run.index[0], last = run.index[n - 1];
    return first >= 1 && last >= 1 && first + 2 < frames && last + 2 < frames;
}

// Splits a read position into the run's entry i. Positions far outside any sample are held
// where they still read silence, so the whole frame always fits an int.
inline void setTap (TapRun& run, int i, double x) noexcept
{
    x = x < -4.0 ? -4.0 : (x > 1073741824.0 ? 1073741824.0 : x);
    const int whole = (int) (x + 4.0) - 4;   // floor: the shifted value is never negative
    run.index[i] = whole;
    run.frac[i] = (float) (x - (double) whole);
}

namespace detail
{
    inline float hermiteTaps (const float* p, float t) noexcept
    {
        const float a = p[-1], b = p[0], c = p[1], d = p[2];
        const float c1 = 0.5f * (c - a);
        const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
        const float c3 = 0.5f * (d - a) + 1.5f * (b - c);
        return ((c3 * t + c2) * t + c1) * t + b;
    }
}

// out[i] = read (y, run i), or out[i] += w[i] x read when weights are given. Only for runs whose
// taps are inside the sample (tapsInside).
inline void hermiteRun (const float* y, const TapRun& run, int n, float* out, const float* w = nullptr) noexcept
{
    int i = 0;

   #if SMP_HERMITE_SSE
    const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f);
    const __m128 twoHalf = _mm_set1_ps (2.5f), oneHalf = _mm_set1_ps (1.5f);

    for (; i + 4 <= n; i += 4)
    {
        __m128 a = _mm_loadu_ps (y + run.index[i] - 1);
        __m128 b = _mm_loadu_ps (y + run.index[i + 1] - 1);
        __m128 c = _mm_loadu_ps (y + run.index[i + 2] - 1);
        __m128 d = _mm_loadu_ps (y + run.index[i + 3] - 1);
        _MM_TRANSPOSE4_PS (a, b, c, d);

        const __m128 t = _mm_loadu_ps (run.frac + i);
        const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (c, a));
        const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (a, _mm_mul_ps (twoHalf, b)), _mm_mul_ps (two, c)),
                                      _mm_mul_ps (half, d));
        const __m128 c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (d, a)), _mm_mul_ps (oneHalf, _mm_sub_ps (b, c)));
        __m128 r = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, t), c2), t), c1), t), b);

        if (w != nullptr)
            r = _mm_add_ps (_mm_loadu_ps (out + i), _mm_mul_ps (_mm_loadu_ps (w + i), r));

        _mm_storeu_ps (out + i, r);
    }
   #endif

    for (; i < n; ++i)
    {
        const float r = detail::hermiteTaps (y + run.index[i], run.frac[i]);
        out[i] = w != nullptr ? out[i] + w[i] * r : r;
    }
}

// The same for runs that may reach past either end of the sample, where frames read as 0.
inline void hermiteRunChecked (const float* y, int frames, const TapRun& run, int n, float* out,
                               const float* w = nullptr) noexcept
{
    if (tapsInside (run, n, frames))
    {
        hermiteRun (y, run, n, out, w);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float r = hermite (y, frames, (double) run.index[i] + (double) run.frac[i]);
        out[i] = w != nullptr ? out[i] + w[i] * r : r;
    }
}

} // namespace smp
