#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SMP_SVF_SSE 1
#endif

namespace smp
{

// Trapezoidal state-variable filter: one stage per channel, two integrator states each.
//
// Per sample, with d = y - s2: band = a1 s1 + a2 d, low = s2 + a2 s1 + a3 d, then s1 = 2 band - s1,
// s2 = 2 low - s2. The update below is the same arithmetic rearranged so that each state only
// adds small terms to itself (exact at low corners) and the chain from one sample to the next
// is short:
//     s1' = (s1 - e1 s1) + b2 d,   s2' = (s2 - c3 s2) + (c3 y + b2 s1),
//     band = (s1 + s1') / 2,       low = (s2 + s2') / 2,
// with e1 = 2 (1 - a1) = 2 g (g + k) a1, b2 = 2 a2, c3 = 2 a3.
enum class SvfResponse { lowPass, highPass, bandPass, notch };

struct SvfCoefs
{
    SvfResponse response = SvfResponse::lowPass;
    int stages = 0;       // 0 = not filtering, else 1 or 2 identical stages in series
    float k = 2.0f;       // damping, 2 - 1.96 x resonance
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float e1 = 0.0f, b2 = 0.0f, c3 = 0.0f;
};

// The corner actually used: at least 20 Hz, at most 20 kHz and 0.45 of the sample rate.
inline float svfCorner (float fc, double sampleRate) noexcept
{
    if (! (fc >= 20.0f))
        return 20.0f;

    const float top = std::min ((float) (0.45 * sampleRate), 20000.0f);
    return fc < top ? fc : top;
}

// Coefficients for a corner (Hz) and a resonance 0..0.98 as the stage uses it.
inline SvfCoefs svfCoefs (SvfResponse response, int stages, float corner, float resonance, double sampleRate) noexcept
{
    SvfCoefs c;
    c.response = response;
    c.stages = stages;
    const float g = std::tan ((float) (3.14159265358979323846 / sampleRate) * corner);
    c.k = 2.0f - 1.96f * resonance;
    c.a1 = 1.0f / (1.0f + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.e1 = 2.0f * g * (g + c.k) * c.a1;
    c.b2 = 2.0f * c.a2;
    c.c3 = 2.0f * c.a3;
    return c;
}

// One sample through one stage; s1, s2 are the stage's states for this channel.
template <SvfResponse R>
inline float svfTick (float y, float& s1, float& s2, const SvfCoefs& c) noexcept
{
    const float d = y - s2;
    const float n1 = (s1 - c.e1 * s1) + c.b2 * d;
    const float n2 = (s2 - c.c3 * s2) + (c.c3 * y + c.b2 * s1);
    const float band = 0.5f * (s1 + n1);
    const float low = 0.5f * (s2 + n2);
    s1 = n1;
    s2 = n2;

    if constexpr (R == SvfResponse::lowPass)
        return low;
    else if constexpr (R == SvfResponse::highPass)
        return y - c.k * band - low;
    else if constexpr (R == SvfResponse::bandPass)
        return band;
    else
        return y - c.k * band;
}

// state[stage][channel][0..1]: the integrators of both stages and both channels.
using SvfState = float[2][2][2];

namespace detail
{
    template <SvfResponse R, int Stages>
    inline void svfRunMono (const SvfCoefs& c, SvfState& st, float* l, int n) noexcept
    {
        float a1 = st[0][0][0], a2 = st[0][0][1], b1 = st[1][0][0], b2 = st[1][0][1];

        for (int i = 0; i < n; ++i)
        {
            float y = svfTick<R> (l[i], a1, a2, c);

            if constexpr (Stages == 2)
                y = svfTick<R> (y, b1, b2, c);

            l[i] = y;
        }

        // One signal feeds both channels' filters, so their states stay equal.
        st[0][0][0] = st[0][1][0] = a1;
        st[0][0][1] = st[0][1][1] = a2;
        st[1][0][0] = st[1][1][0] = b1;
        st[1][0][1] = st[1][1][1] = b2;
    }

   #if SMP_SVF_SSE
    // Both channels of a stage side by side in one register: the same arithmetic as svfTick.
    template <SvfResponse R>
    inline __m128 svfTick2 (__m128 y, __m128& s1, __m128& s2, const SvfCoefs& c) noexcept
    {
        const __m128 e1 = _mm_set1_ps (c.e1), b2 = _mm_set1_ps (c.b2), c3 = _mm_set1_ps (c.c3);
        const __m128 half = _mm_set1_ps (0.5f);

        const __m128 d = _mm_sub_ps (y, s2);
        const __m128 n1 = _mm_add_ps (_mm_sub_ps (s1, _mm_mul_ps (e1, s1)), _mm_mul_ps (b2, d));
        const __m128 n2 = _mm_add_ps (_mm_sub_ps (s2, _mm_mul_ps (c3, s2)),
                                      _mm_add_ps (_mm_mul_ps (c3, y), _mm_mul_ps (b2, s1)));
        const __m128 band = _mm_mul_ps (half, _mm_add_ps (s1, n1));
        const __m128 low = _mm_mul_ps (half, _mm_add_ps (s2, n2));
        s1 = n1;
        s2 = n2;

        if constexpr (R == SvfResponse::lowPass)
            return low;
        else if constexpr (R == SvfResponse::highPass)
            return _mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (_mm_set1_ps (c.k), band)), low);
        else if constexpr (R == SvfResponse::bandPass)
            return band;
        else
            return _mm_sub_ps (y, _mm_mul_ps (_mm_set1_ps (c.k), band));
    }

    template <SvfResponse R, int Stages>
    inline void svfRunStereo (const SvfCoefs& c, SvfState& st, float* l, float* r, int n) noexcept
    {
        __m128 a1 = _mm_setr_ps (st[0][0][0], st[0][1][0], 0.0f, 0.0f);
        __m128 a2 = _mm_setr_ps (st[0][0][1], st[0][1][1], 0.0f, 0.0f);
        __m128 b1 = _mm_setr_ps (st[1][0][0], st[1][1][0], 0.0f, 0.0f);
        __m128 b2 = _mm_setr_ps (st[1][0][1], st[1][1][1], 0.0f, 0.0f);

        for (int i = 0; i < n; ++i)
        {
            __m128 y = _mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i));
            y = svfTick2<R> (y, a1, a2, c);

            if constexpr (Stages == 2)
                y = svfTick2<R> (y, b1, b2, c);

            _mm_store_ss (l + i, y);
            _mm_store_ss (r + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        alignas (16) float s[4];
        _mm_store_ps (s, a1); st[0][0][0] = s[0]; st[0][1][0] = s[1];
        _mm_store_ps (s, a2); st[0][0][1] = s[0]; st[0][1][1] = s[1];
        _mm_store_ps (s, b1); st[1][0][0] = s[0]; st[1][1][0] = s[1];
        _mm_store_ps (s, b2); st[1][0][1] = s[0]; st[1][1][1] = s[1];
    }
   #else
    template <SvfResponse R, int Stages>
    inline void svfRunStereo (const SvfCoefs& c, SvfState& st, float* l, float* r, int n) noexcept
    {
        float la = st[0][0][0], lb = st[0][0][1], ra = st[0][1][0], rb = st[0][1][1];
        float la2 = st[1][0][0], lb2 = st[1][0][1], ra2 = st[1][1][0], rb2 = st[1][1][1];

        for (int i = 0; i < n; ++i)
        {
            float yl = svfTick<R> (l[i], la, lb, c);
            float yr = svfTick<R> (r[i], ra, rb, c);

            if constexpr (Stages == 2)
            {
                yl = svfTick<R> (yl, la2, lb2, c);
                yr = svfTick<R> (yr, ra2, rb2, c);
            }

            l[i] = yl;
            r[i] = yr;
        }

        st[0][0][0] = la; st[0][0][1] = lb; st[0][1][0] = ra; st[0][1][1] = rb;
        st[1][0][0] = la2; st[1][0][1] = lb2; st[1][1][0] = ra2; st[1][1][1] = rb2;
    }
   #endif

    template <SvfResponse R>
    inline void svfRunResponse (const SvfCoefs& c, SvfState& st, float* l, float* r, int n, bool stereo) noexcept
    {
        if (c.stages == 2)
            stereo ? svfRunStereo<R, 2> (c, st, l, r, n) : svfRunMono<R, 2> (c, st, l, n);
        else
            stereo ? svfRunStereo<R, 1> (c, st, l, r, n) : svfRunMono<R, 1> (c, st, l, n);
    }
}

// Filters n samples in place. Without `stereo` only l is filtered (a one-channel source that
// both channels' filters would see alike) and the right states follow the left ones.
inline void svfRun (const SvfCoefs& c, SvfState& st, float* l, float* r, int n, bool stereo) noexcept
{
    if (c.stages <= 0)
        return;

    switch (c.response)
    {
        case SvfResponse::lowPass:  detail::svfRunResponse<SvfResponse::lowPass> (c, st, l, r, n, stereo); break;
        case SvfResponse::highPass: detail::svfRunResponse<SvfResponse::highPass> (c, st, l, r, n, stereo); break;
        case SvfResponse::bandPass: detail::svfRunResponse<SvfResponse::bandPass> (c, st, l, r, n, stereo); break;
        case SvfResponse::notch:    detail::svfRunResponse<SvfResponse::notch> (c, st, l, r, n, stereo); break;
    }
}

} // namespace smp
