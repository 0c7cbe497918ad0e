#include "engine/SendFx.h"
#include "engine/fx/Allpass.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <algorithm>
#include <cmath>

// The seven reverbs share one eight-line feedback network with a Householder
// mix, input diffusers and a pre-delay; each type sets its own size range,
// decay scale, diffusion and line modulation, and a few add an extra stage
// (the spring's allpass chain, the shimmer's octave feedback, the gate). The
// per-sample loop is built once for each extra stage, so no sample asks which
// type it belongs to.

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

// What the reverb works out once per block.
struct ReverbBlock
{
    double base[8];        // network line delays, samples
    float gain[8];         // network line gains for the decay
    float damp, keep;      // damping low-pass: state x damp + input x keep
    double preSamples;
    bool usePreDelay;
    int diffLen[8];        // diffuser lengths, four left then four right
    float g;               // diffusion
    double depth;          // line modulation depth, samples
    double phaseInc;
    float springCoef;
    float shimmerAmount;
    float grainWidth;
    float openCoef, closeCoef, holdSamples, threshold;   // gate
};

ReverbBlock reverbBlock (const SendFx& fx, int type, const float* p) noexcept
{
    const auto& v = voicings[type];
    const auto s = settingsFor (type, p);
    const double sr = fx.sampleRate;
    ReverbBlock k;

    const double size = v.sizeMin + (v.sizeMax - v.sizeMin) * s.sizeInput;
    const double t60 = 0.15 + v.decayScale * s.decayInput * s.decayInput;
    const double decaySamples = t60 * sr;

    for (int j = 0; j < 8; ++j)
    {
        k.base[j] = std::min (size * lineMs[j] * sr / 1000.0, (double) (fx.fdn[(size_t) j].mask - 64));
        k.gain[j] = (float) std::pow (10.0, -3.0 * k.base[j] / decaySamples);   // -60 dB per T60
    }

    k.damp = (float) std::clamp (0.05 + 0.8 * s.dampInput, 0.0, 0.9);
    k.keep = 1.0f - k.damp;
    k.preSamples = std::max (1.0, s.preDelayMs * sr / 1000.0);
    k.usePreDelay = s.preDelayMs > 0.0;

    for (int j = 0; j < 8; ++j)
        k.diffLen[j] = std::max (2, (int) (sr * diffuserMs[j] / 1000.0));

    k.g = v.diffusion;
    k.depth = s.modDepth * 0.0009 * sr;
    k.phaseInc = v.modRate / sr;

    k.springCoef = 0.3f + 0.55f * p[3];
    k.shimmerAmount = 0.6f * p[3];
    k.grainWidth = (float) (0.06 * sr);

    k.openCoef = (float) std::exp (-1.0 / (0.002 * sr));
    k.closeCoef = (float) std::exp (-1.0 / (0.012 * sr));
    k.holdSamples = (float) ((0.04 + 0.6 * p[1]) * sr);
    k.threshold = 0.005f + 0.4f * p[3] * p[3];
    return k;
}

// The extra stage a type adds to the shared network.
enum class Extra { none, spring, shimmer, gate };

// Pre-delay, the spring's dispersive chain and the diffusers of one channel.
template <Extra extra>
inline float inputStage (SendFx& fx, const ReverbBlock& k, int c, float xc) noexcept
{
    auto& pre = fx.preDelay[(size_t) c];
    pre.write (xc);

    if (k.usePreDelay)
        xc = pre.read (k.preSamples);

    if constexpr (extra == Extra::spring)
    {
        // The dispersive chain gives the spring its chirp.
        for (int j = 0; j < 16; ++j)
            xc = allpassStage (xc, -k.springCoef, fx.springIn[c][j], fx.springOut[c][j]);
    }

    for (int j = 0; j < 4; ++j)
    {
        auto& d = fx.diffuser[(size_t) (4 * c + j)];
        const float dv = d.at (k.diffLen[4 * c + j]);
        const float w = xc - k.g * dv;
        d.write (w);
        xc = dv + k.g * w;
    }

    return xc;
}

// The eight modulated, damped lines with their Householder feedback; u is the diffused input.
inline void network (SendFx& fx, const ReverbBlock& k, const float* u, float& yL, float& yR) noexcept
{
    fx.revPhase += k.phaseInc;

    if (fx.revPhase >= 1.0)
        fx.revPhase -= 1.0;

    const auto angle = (float) (twoPi * fx.revPhase);
    const float sn = std::sin (angle);
    const float co = std::cos (angle);

    float o[8];

    for (int j = 0; j < 8; ++j)
    {
        double d = k.base[j];

        if (j == 0)
            d += k.depth * sn;
        else if (j == 5)
            d += k.depth * co;

        const float r = fx.fdn[(size_t) j].read (d);
        fx.fdnLp[(size_t) j] = r * k.keep + fx.fdnLp[(size_t) j] * k.damp;
        o[j] = fx.fdnLp[(size_t) j] * k.gain[j];
    }

    const float q = 0.25f * (o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + o[6] + o[7]);

    for (int j = 0; j < 8; ++j)
        fx.fdn[(size_t) j].write (o[j] - q + 0.5f * u[j & 1]);

    yL = 0.45f * (o[0] - o[2] + o[4] - o[6]);
    yR = 0.45f * (o[1] - o[3] + o[5] - o[7]);
}

template <Extra extra>
void runReverb (SendFx& fx, const ReverbBlock& k, const float* inL, const float* inR, float* outL, float* outR,
                int n) noexcept
{
    const float shiftStep = -1.0f / k.grainWidth;

    for (int i = 0; i < n; ++i)
    {
        float x[2] { inL[i], inR[i] };

        if constexpr (extra == Extra::gate)
            if (std::abs (x[0]) + std::abs (x[1]) > k.threshold)
                fx.gateHold = k.holdSamples;

        // The tail is fed back through a shifter whose delay shrinks by one
        // sample per sample, so each pass returns an octave higher. The
        // saturator keeps that loop from running away at long decays.
        if constexpr (extra == Extra::shimmer)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                const float taps = fx.shift[c].process (fx.lastOut[c], shiftStep, k.grainWidth);
                x[c] += saturate (k.shimmerAmount * taps);
            }
        }

        const float u[2] { inputStage<extra> (fx, k, 0, x[0]), inputStage<extra> (fx, k, 1, x[1]) };

        float yL, yR;
        network (fx, k, u, yL, yR);
        fx.lastOut[0] = yL;
        fx.lastOut[1] = yR;

        if constexpr (extra == Extra::gate)
        {
            float target = 0.0f, coef = k.closeCoef;

            if (fx.gateHold > 0.0f)
            {
                fx.gateHold -= 1.0f;
                target = 1.0f;
                coef = k.openCoef;
            }

            fx.gateGain += (1.0f - coef) * (target - fx.gateGain);
            yL *= 1.6f * fx.gateGain;
            yR *= 1.6f * fx.gateGain;
        }

        outL[i] = yL;
        outR[i] = yR;
    }
}

} // namespace

void SendFx::reverb (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                     const float* p) noexcept
{
    const auto k = reverbBlock (*this, type, p);

    if (type == spring)
        runReverb<Extra::spring> (*this, k, inL, inR, outL, outR, n);
    else if (type == shimmer && k.shimmerAmount > 0.0f)
        runReverb<Extra::shimmer> (*this, k, inL, inR, outL, outR, n);
    else if (type == gatedVerb)
        runReverb<Extra::gate> (*this, k, inL, inR, outL, outR, n);
    else
        runReverb<Extra::none> (*this, k, inL, inR, outL, outR, n);
}

} // namespace qd
