#pragma once

#include <cmath>

namespace smp
{

// Trapezoidal state-variable filter: one stage per channel, two integrator states each.
enum class SvfResponse { lowPass, highPass, bandPass, notch };

struct SvfCoefs
{
    SvfResponse response = SvfResponse::lowPass;
    int stages = 0;       // 0 = not filtering, else 1 or 2 identical stages in series
    float k = 2.0f;       // damping, 2 - 1.96 x resonance
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};

// The corner actually used: at least 20 Hz, at most 20 kHz and 0.45 of the sample rate.
inline float svfCorner (float fc, double sampleRate) noexcept
{
    if (! (fc >= 20.0f))
        return 20.0f;

    return std::fmin (fc, std::fmin ((float) (0.45 * sampleRate), 20000.0f));
}

// Coefficients for a corner (Hz) and a resonance 0..0.98 as the stage uses it.
inline SvfCoefs svfCoefs (SvfResponse response, int stages, float corner, float resonance, double sampleRate) noexcept
{
    SvfCoefs c;
    c.response = response;
    c.stages = stages;
    const float g = (float) std::tan (3.14159265358979323846 * (double) corner / sampleRate);
    c.k = 2.0f - 1.96f * resonance;
    c.a1 = 1.0f / (1.0f + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

// One sample through one stage; s1, s2 are the stage's states for this channel.
template <SvfResponse R>
inline float svfTick (float y, float& s1, float& s2, const SvfCoefs& c) noexcept
{
    const float d = y - s2;
    const float band = c.a1 * s1 + c.a2 * d;
    const float low = s2 + c.a2 * s1 + c.a3 * d;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;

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
    template <SvfResponse R, int Stages, bool Stereo>
    inline void svfRunBlock (const SvfCoefs& c, SvfState& st, float* l, float* r, int n) noexcept
    {
        float l1a = st[0][0][0], l1b = st[0][0][1], r1a = st[0][1][0], r1b = st[0][1][1];
        float l2a = st[1][0][0], l2b = st[1][0][1], r2a = st[1][1][0], r2b = st[1][1][1];

        for (int i = 0; i < n; ++i)
        {
            float yl = svfTick<R> (l[i], l1a, l1b, c);

            if constexpr (Stages == 2)
                yl = svfTick<R> (yl, l2a, l2b, c);

            l[i] = yl;

            if constexpr (Stereo)
            {
                float yr = svfTick<R> (r[i], r1a, r1b, c);

                if constexpr (Stages == 2)
                    yr = svfTick<R> (yr, r2a, r2b, c);

                r[i] = yr;
            }
        }

        st[0][0][0] = l1a; st[0][0][1] = l1b;
        st[1][0][0] = l2a; st[1][0][1] = l2b;

        if constexpr (Stereo)
        {
            st[0][1][0] = r1a; st[0][1][1] = r1b;
            st[1][1][0] = r2a; st[1][1][1] = r2b;
        }
        else
        {
            // One signal feeds both channels' filters, so their states stay equal.
            st[0][1][0] = l1a; st[0][1][1] = l1b;
            st[1][1][0] = l2a; st[1][1][1] = l2b;
        }
    }

    template <SvfResponse R>
    inline void svfRunResponse (const SvfCoefs& c, SvfState& st, float* l, float* r, int n, bool stereo) noexcept
    {
        if (c.stages == 2)
            stereo ? svfRunBlock<R, 2, true> (c, st, l, r, n) : svfRunBlock<R, 2, false> (c, st, l, r, n);
        else
            stereo ? svfRunBlock<R, 1, true> (c, st, l, r, n) : svfRunBlock<R, 1, false> (c, st, l, r, n);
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
