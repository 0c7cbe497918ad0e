#include "engine/DrumFx.h"
#include "engine/fx/Allpass.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <algorithm>
#include <cmath>

// The seven reverbs share one eight-line feedback network with a Householder
// mix, input diffusers and a pre-delay; each type sets its own size range,
// decay scale, diffusion and line modulation, and a few add an extra stage
// (the spring's allpass chain, the shimmer's octave feedback, the gate).

namespace qd
{

namespace
{

struct Voicing
{
    double sizeMin, sizeMax;
    double decayScale;
    float diffusion;
    double modRate;   // Hz
};

constexpr Voicing voicings[7] {
    { 0.2, 0.8, 2.5, 0.55f, 0.8 },    // Room
    { 0.7, 2.0, 10.0, 0.6f, 0.8 },    // Hall
    { 0.35, 1.0, 6.0, 0.72f, 0.8 },   // Plate
    { 0.3, 0.9, 4.0, 0.5f, 0.8 },     // Spring
    { 0.8, 2.2, 14.0, 0.6f, 0.8 },    // Shimmer
    { 0.5, 1.5, 6.0, 0.7f, 0.8 },     // Gated Verb
    { 1.2, 2.4, 30.0, 0.75f, 0.35 },  // Cloud
};

// Mutually prime-ish network line times, ms.
constexpr double lineMs[8] { 29.7, 37.1, 41.1, 43.7, 53.3, 59.9, 67.7, 73.1 };

// Input allpass lengths, ms: four left, then four right.
constexpr double diffuserMs[8] { 4.7, 3.6, 12.7, 9.3, 5.1, 3.3, 11.9, 8.7 };

struct Settings
{
    double sizeInput, decayInput, modDepth, preDelayMs, dampInput;
};

Settings settingsFor (int type, const float* p)
{
    switch (type)
    {
        case SendFx::room:      return { p[0], p[1], 0.15, 80.0 * p[3], p[2] };
        case SendFx::hall:      return { p[0], p[1], 0.6 * p[3], 12.0, p[2] };
        case SendFx::plate:     return { p[0], p[1], 0.5 * p[3], 0.0, p[2] };
        case SendFx::spring:    return { 0.2 + 0.3 * p[0], p[1], 0.15, 0.0, 0.35 + 0.5 * (1.0 - p[2]) };
        case SendFx::shimmer:   return { p[0], p[1], 0.3, 0.0, p[2] };
        case SendFx::gatedVerb: return { p[0], 0.75, 0.15, 0.0, p[2] };
        default:                return { p[0], p[1], 0.3 + 0.7 * p[3], 20.0, p[2] };   // Cloud
    }
}

} // namespace

void SendFx::reverb (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const auto& v = voicings[type];
    const auto s = settingsFor (type, p);
    const double sr = sampleRate;

    // Per-block coefficients.
    const double size = v.sizeMin + (v.sizeMax - v.sizeMin) * s.sizeInput;
    const double t60 = 0.15 + v.decayScale * s.decayInput * s.decayInput;
    const double decaySamples = t60 * sr;

    double base[8];
    float gain[8];

    for (int k = 0; k < 8; ++k)
    {
        base[k] = std::min (size * lineMs[k] * sr / 1000.0, (double) (fdn[(size_t) k].mask - 64));
        gain[k] = (float) std::pow (10.0, -3.0 * base[k] / decaySamples);   // -60 dB per T60
    }

    const float damp = (float) std::clamp (0.05 + 0.8 * s.dampInput, 0.0, 0.9);
    const double preSamples = std::max (1.0, s.preDelayMs * sr / 1000.0);
    const bool usePreDelay = s.preDelayMs > 0.0;

    int diffLen[8];

    for (int k = 0; k < 8; ++k)
        diffLen[k] = std::max (2, (int) (sr * diffuserMs[k] / 1000.0));

    const float g = v.diffusion;
    const double depth = s.modDepth * 0.0009 * sr;
    const double phaseInc = v.modRate / sr;

    const bool isSpring = type == spring;
    const float springCoef = 0.3f + 0.55f * p[3];

    const bool isShimmer = type == shimmer;
    const float shimmerAmount = 0.6f * p[3];
    const float grainWidth = (float) (0.06 * sr);

    const bool isGated = type == gatedVerb;
    const auto openCoef = (float) std::exp (-1.0 / (0.002 * sr));
    const auto closeCoef = (float) std::exp (-1.0 / (0.012 * sr));
    const auto holdSamples = (float) ((0.04 + 0.6 * p[1]) * sr);
    const float threshold = 0.005f + 0.4f * p[3] * p[3];

    const float keep = 1.0f - damp;

    for (int i = 0; i < n; ++i)
    {
        float x[2] { inL[i], inR[i] };

        if (isGated && std::abs (x[0]) + std::abs (x[1]) > threshold)
            gateHold = holdSamples;

        // The tail is fed back through a shifter whose delay shrinks by one
        // sample per sample, so each pass returns an octave higher. The
        // saturator keeps that loop from running away at long decays.
        if (isShimmer && shimmerAmount > 0.0f)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float taps = shift[(size_t) c].process (lastOut[(size_t) c], -1.0f / grainWidth, grainWidth);
                x[c] += saturate (shimmerAmount * taps);
            }
        }

        float u[2];

        for (int c = 0; c < 2; ++c)
        {
            float xc = x[c];
            auto& pre = preDelay[(size_t) c];
            pre.write (xc);

            if (usePreDelay)
                xc = pre.read (preSamples);

            if (isSpring)
            {
                // The dispersive chain gives the spring its chirp.
                for (int j = 0; j < 16; ++j)
                    xc = allpassStage (xc, -springCoef, springIn[c][j], springOut[c][j]);
            }

            for (int j = 0; j < 4; ++j)
            {
                auto& d = diffuser[(size_t) (4 * c + j)];
                const float dv = d.at (diffLen[4 * c + j]);
                const float w = xc - g * dv;
                d.write (w);
                xc = dv + g * w;
            }

            u[c] = xc;
        }

        revPhase += phaseInc;

        if (revPhase >= 1.0)
            revPhase -= 1.0;

        const auto angle = (float) (twoPi * revPhase);
        const float sn = std::sin (angle);
        const float co = std::cos (angle);

        float o[8];

        for (int k = 0; k < 8; ++k)
        {
            double d = base[k];

            if (k == 0)
                d += depth * sn;
            else if (k == 5)
                d += depth * co;

            const float r = fdn[(size_t) k].read (d);
            fdnLp[(size_t) k] = r * keep + fdnLp[(size_t) k] * damp;
            o[k] = fdnLp[(size_t) k] * gain[k];
        }

        const float q = 0.25f * (o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + o[6] + o[7]);

        for (int k = 0; k < 8; ++k)
            fdn[(size_t) k].write (o[k] - q + 0.5f * u[k & 1]);

        float yL = 0.45f * (o[0] - o[2] + o[4] - o[6]);
        float yR = 0.45f * (o[1] - o[3] + o[5] - o[7]);
        lastOut[0] = yL;
        lastOut[1] = yR;

        if (isGated)
        {
            float target = 0.0f, coef = closeCoef;

            if (gateHold > 0.0f)
            {
                gateHold -= 1.0f;
                target = 1.0f;
                coef = openCoef;
            }

            gateGain += (1.0f - coef) * (target - gateGain);
            yL *= 1.6f * gateGain;
            yR *= 1.6f * gateGain;
        }

        outL[i] = yL;
        outR[i] = yR;
    }
}

} // namespace qd
