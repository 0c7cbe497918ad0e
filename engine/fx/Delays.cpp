#include "engine/SendFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <algorithm>
#include <cmath>

// Seven tempo-synced delays on the two long lines. The time follows the host
// tempo and glides over 50 ms when it changes; the tone low-pass acts on the
// repeats, never on the first echo. Each type has its own loop below; what
// they share is worked out once per block.

namespace qd
{

namespace
{

// What every delay type reads once per block.
struct DelayBlock
{
    double target = 0.0;   // delay time the glide moves to, samples
    double glide = 0.0;    // share of the remaining way the time moves each sample
    float fb = 0.0f;       // feedback
    float a = 0.0f;        // tone low-pass: state x a + input x b
    float b = 1.0f;
    float w = 1.0f;        // width stage of Ping-Pong and Reverse Delay: 0.5 mono, 1 full separation
};

// Moves the smoothed time one sample towards its target and returns it.
inline double glideTime (SendFx& fx, const DelayBlock& k) noexcept
{
    fx.dlyTime += (k.target - fx.dlyTime) * k.glide;
    return fx.dlyTime;
}

inline float tone (float& state, float x, const DelayBlock& k) noexcept
{
    state = x * k.b + state * k.a;
    return state;
}

void runStereoDelay (SendFx& fx, const DelayBlock& k, const float* inL, const float* inR, float* outL, float* outR,
                  int n, const float* p) noexcept
{
    // Read positions stay in double: a single-precision factor would put long
    // right-side echoes a fraction of a sample off the frame.
    const double offset = 1.0 - 0.3 * (double) p[3];
    auto& lineL = fx.dly[0];
    auto& lineR = fx.dly[1];

    for (int i = 0; i < n; ++i)
    {
        const double time = glideTime (fx, k);
        const float rL = lineL.read (time);
        const float rR = lineR.read (time * offset);
        lineL.write (tone (fx.dlyTone[0], rL, k) * k.fb + inL[i]);
        lineR.write (tone (fx.dlyTone[1], rR, k) * k.fb + inR[i]);
        outL[i] = rL;
        outR[i] = rR;
    }
}

// In on the left, across to the right one delay later, back to the left
// scaled by the feedback.
void runPingPong (SendFx& fx, const DelayBlock& k, const float* inL, const float* inR, float* outL, float* outR,
               int n) noexcept
{
    auto& lineL = fx.dly[0];
    auto& lineR = fx.dly[1];

    for (int i = 0; i < n; ++i)
    {
        const double time = glideTime (fx, k);
        const float rL = lineL.read (time);
        const float rR = lineR.read (time);
        lineL.write (tone (fx.dlyTone[0], rR, k) * k.fb + 0.5f * (inL[i] + inR[i]));
        lineR.write (tone (fx.dlyTone[1], rL, k));
        outL[i] = k.w * rL + (1.0f - k.w) * rR;
        outR[i] = k.w * rR + (1.0f - k.w) * rL;
    }
}

// Tape Echo and Dub Echo: a wobbling read, a high-pass and saturation in the
// feedback, and saturation on everything written.
struct EchoShape
{
    float h;        // feedback high-pass coefficient
    float drive;
    float wow;      // depth of the wobble
};

// "WOW" wobbles the tape; its feedback high-pass stays at 90 Hz.
EchoShape tapeShape (float sampleRate, const float* p) noexcept
{
    return { onePoleCoef (90.0, sampleRate), 1.5f, p[3] };
}

// "FILTER" moves the feedback high-pass along with the tone low-pass; "DIRT" drives harder.
EchoShape dubShape (float sampleRate, const float* p) noexcept
{
    return { onePoleCoef (60.0 * std::pow (2.0, 3.0 * p[2]), sampleRate), 1.0f + 5.0f * p[3], 0.0f };
}

void runEcho (SendFx& fx, const DelayBlock& k, const EchoShape& e, const float* inL, const float* inR, float* outL,
           float* outR, int n) noexcept
{
    const double wowInc = 0.7 / (double) fx.sampleRate;
    const float* in[2] { inL, inR };

    for (int i = 0; i < n; ++i)
    {
        const double time = glideTime (fx, k);
        fx.wowPhase += wowInc;

        if (fx.wowPhase >= 1.0)
            fx.wowPhase -= 1.0;

        const double m = 1.0 + e.wow * (0.004 * std::sin (twoPi * fx.wowPhase)
                                        + 0.0012 * std::sin (twoPi * 7.3 * fx.wowPhase));
        const float r[2] { fx.dly[0].read (time * m), fx.dly[1].read (time * m * 1.003) };

        for (size_t c = 0; c < 2; ++c)
        {
            const float t = tone (fx.dlyTone[c], r[c], k);
            float& low = fx.dlyLow[c];
            low = t * (1.0f - e.h) + low * e.h;
            const float sat = saturate (e.drive * (t - low)) / e.drive;
            fx.dly[c].write (saturate (in[c][i] + k.fb * sat));
        }

        outL[i] = r[0];
        outR[i] = r[1];
    }
}

// Four taps of the left line at a quarter, half, three quarters and all of
// the time; "TILT" quietens the early or the late ones.
void runMultiTap (SendFx& fx, const DelayBlock& k, const float* inL, const float* inR, float* outL, float* outR,
               int n, const float* p) noexcept
{
    const float tilt = 2.0f * p[3] - 1.0f;
    float gains[4];

    for (int j = 1; j <= 4; ++j)
        gains[j - 1] = tilt > 0.0f ? 1.0f - 0.3f * tilt * (float) (4 - j)
                                   : 1.0f - 0.3f * std::abs (tilt) * (float) (j - 1);

    auto& line = fx.dly[0];

    for (int i = 0; i < n; ++i)
    {
        const double q = glideTime (fx, k) * 0.25;
        const float t1 = line.read (q);
        const float t2 = line.read (2.0 * q);
        const float t3 = line.read (3.0 * q);
        const float t4 = line.read (4.0 * q);
        line.write (tone (fx.dlyTone[0], t4, k) * k.fb + 0.5f * (inL[i] + inR[i]));
        outL[i] = gains[0] * t1 + gains[2] * t3;
        outR[i] = gains[1] * t2 + gains[3] * t4;
    }
}

// Two half-overlapping grains play the past backwards.
void runReverseDelay (SendFx& fx, const DelayBlock& k, const float* inL, const float* inR, float* outL, float* outR,
                   int n) noexcept
{
    auto& line = fx.dly[0];

    // A grain reads back up to twice its length, so it may be no longer than
    // half of what the line holds.
    const double maxGrain = (line.mask - 4) * 0.5;

    for (int i = 0; i < n; ++i)
    {
        const auto len = (float) std::min (glideTime (fx, k), maxGrain);
        fx.revGrain += 1.0f / len;

        if (fx.revGrain >= 1.0f)
            fx.revGrain -= 1.0f;

        const float phB = fx.revGrain;
        float phA = fx.revGrain + 0.5f;

        if (phA >= 1.0f)
            phA -= 1.0f;

        // The read point moves back two samples per sample while the line
        // moves on one: each grain plays the past reversed.
        const float gB = grainWindow (phB) * line.read (2.0 + 2.0 * (double) len * phB);
        const float gA = grainWindow (phA) * line.read (2.0 + 2.0 * (double) len * phA);
        line.write (tone (fx.dlyTone[0], gA + gB, k) * k.fb * 0.7f + 0.5f * (inL[i] + inR[i]));
        outL[i] = k.w * gB + (1.0f - k.w) * gA;
        outR[i] = k.w * gA + (1.0f - k.w) * gB;
    }
}

// Each repeat passes the grain shifter once more, so it climbs by "PITCH" each time.
void runPitchDelay (SendFx& fx, const DelayBlock& k, const float* inL, const float* inR, float* outL, float* outR,
                 int n, const float* p) noexcept
{
    const double ratio = std::pow (2.0, roundHalfEven (p[3] * 24.0) / 12.0);
    const auto width = (float) (0.06 * (double) fx.sampleRate);
    const auto step = (float) ((1.0 - ratio) / width);
    const float* in[2] { inL, inR };

    for (int i = 0; i < n; ++i)
    {
        const double time = glideTime (fx, k);
        const float r[2] { fx.dly[0].read (time), fx.dly[1].read (time) };

        for (size_t c = 0; c < 2; ++c)
        {
            const float shifted = fx.shift[c].process (tone (fx.dlyTone[c], r[c], k), step, width);
            fx.dly[c].write (shifted * k.fb + in[c][i]);
        }

        outL[i] = r[0];
        outR[i] = r[1];
    }
}

} // namespace

void SendFx::delay (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                    const float* p, double bpm) noexcept
{
    const double sr = sampleRate;

    // Time from the tempo, capped to what the line holds.
    const int index = std::clamp (roundHalfEven (p[0] * 11.0), 0, 11);
    const double tempo = bpm >= 20.0 ? bpm : 20.0;   // NaN reads as the slowest tempo
    const double time = beats[index] * 60.0 / tempo * sr;

    DelayBlock k;
    k.target = time < 16.0 ? 16.0 : std::min (time, (double) (dly[0].mask - 64));
    k.glide = 1.0 - std::exp (-1.0 / (0.05 * sr));
    k.fb = (type == dubEcho ? 1.12f : 0.95f) * p[1];
    k.a = onePoleCoef (400.0 * std::pow (2.0, 5.5 * p[2]), sampleRate);
    k.b = 1.0f - k.a;
    k.w = 0.5f + 0.5f * p[3];

    if (dlyTime < 0.0)
        dlyTime = k.target;

    switch (type)
    {
        case stereoDelay:  runStereoDelay (*this, k, inL, inR, outL, outR, n, p); break;
        case pingPong:     runPingPong (*this, k, inL, inR, outL, outR, n); break;
        case tapeEcho:     runEcho (*this, k, tapeShape (sampleRate, p), inL, inR, outL, outR, n); break;
        case dubEcho:      runEcho (*this, k, dubShape (sampleRate, p), inL, inR, outL, outR, n); break;
        case multiTap:     runMultiTap (*this, k, inL, inR, outL, outR, n, p); break;
        case reverseDelay: runReverseDelay (*this, k, inL, inR, outL, outR, n); break;
        default:           runPitchDelay (*this, k, inL, inR, outL, outR, n, p); break;
    }
}

} // namespace qd
