#include "engine/DrumFx.h"
#include "engine/fx/FxMath.h"
#include "engine/fx/Saturator.h"

#include <algorithm>
#include <cmath>

// Seven tempo-synced delays on the two long lines. The time follows the host
// tempo and glides over 50 ms when it changes; the tone low-pass acts on the
// repeats, never on the first echo.

namespace qd
{

void SendFx::delay (const float* inL, const float* inR, float* outL, float* outR, int n, int type,
                    const float* p, double bpm) noexcept
{
    const double sr = sampleRate;

    // Time from the tempo, capped to what the line holds.
    const int index = std::clamp (roundHalfEven (p[0] * 11.0), 0, 11);
    const double tempo = bpm >= 20.0 ? bpm : 20.0;   // NaN reads as the slowest tempo
    const double time = beats[index] * 60.0 / tempo * sr;
    const double target = time < 16.0 ? 16.0 : std::min (time, (double) (dly[0].mask - 64));

    if (dlyTime < 0.0)
        dlyTime = target;

    const double glide = 1.0 - std::exp (-1.0 / (0.05 * sr));

    const float fb = (type == dubEcho ? 1.12f : 0.95f) * p[1];
    const float a = onePoleCoef (400.0 * std::pow (2.0, 5.5 * p[2]), sampleRate);
    const float b = 1.0f - a;

    auto& lineL = dly[0];
    auto& lineR = dly[1];
    auto& toneL = dlyTone[0];
    auto& toneR = dlyTone[1];

    // Width stage of Ping-Pong and Reverse Delay: 0 mono, 1 full separation.
    const float w = 0.5f + 0.5f * p[3];

    switch (type)
    {
        case stereoDelay:
        {
            // Read positions stay in double: a single-precision factor would
            // put long right-side echoes a fraction of a sample off the frame.
            const double offset = 1.0 - 0.3 * (double) p[3];

            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                const float rL = lineL.read (dlyTime);
                const float rR = lineR.read (dlyTime * offset);
                toneL = rL * b + toneL * a;
                toneR = rR * b + toneR * a;
                lineL.write (toneL * fb + inL[i]);
                lineR.write (toneR * fb + inR[i]);
                outL[i] = rL;
                outR[i] = rR;
            }
            break;
        }

        case pingPong:
        {
            // In on the left, across to the right one delay later, back to
            // the left scaled by the feedback.
            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                const float rL = lineL.read (dlyTime);
                const float rR = lineR.read (dlyTime);
                toneL = rR * b + toneL * a;
                toneR = rL * b + toneR * a;
                lineL.write (toneL * fb + 0.5f * (inL[i] + inR[i]));
                lineR.write (toneR);
                outL[i] = w * rL + (1.0f - w) * rR;
                outR[i] = w * rR + (1.0f - w) * rL;
            }
            break;
        }

        case tapeEcho:
        case dubEcho:
        {
            const bool tape = type == tapeEcho;
            const float h = tape ? onePoleCoef (90.0, sampleRate)
                                 : onePoleCoef (60.0 * std::pow (2.0, 3.0 * p[2]), sampleRate);
            const float drive = tape ? 1.5f : 1.0f + 5.0f * p[3];
            const float wow = tape ? p[3] : 0.0f;
            const double wowInc = 0.7 / sr;
            float* tone[2] { &toneL, &toneR };
            DelayLine* line[2] { &lineL, &lineR };

            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                wowPhase += wowInc;

                if (wowPhase >= 1.0)
                    wowPhase -= 1.0;

                const double m = 1.0 + wow * (0.004 * std::sin (twoPi * wowPhase)
                                              + 0.0012 * std::sin (twoPi * 7.3 * wowPhase));
                const float r[2] { lineL.read (dlyTime * m), lineR.read (dlyTime * m * 1.003) };
                const float x[2] { inL[i], inR[i] };

                for (int c = 0; c < 2; ++c)
                {
                    float& t = *tone[c];
                    t = r[c] * b + t * a;
                    float& low = dlyLow[(size_t) c];
                    low = t * (1.0f - h) + low * h;
                    const float sat = saturate (drive * (t - low)) / drive;
                    line[c]->write (saturate (x[c] + fb * sat));
                }

                outL[i] = r[0];
                outR[i] = r[1];
            }
            break;
        }

        case multiTap:
        {
            const float tilt = 2.0f * p[3] - 1.0f;
            float gains[4];

            for (int j = 1; j <= 4; ++j)
                gains[j - 1] = tilt > 0.0f ? 1.0f - 0.3f * tilt * (float) (4 - j)
                                           : 1.0f - 0.3f * std::abs (tilt) * (float) (j - 1);

            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                const double q = dlyTime * 0.25;
                const float t1 = lineL.read (q);
                const float t2 = lineL.read (2.0 * q);
                const float t3 = lineL.read (3.0 * q);
                const float t4 = lineL.read (4.0 * q);
                toneL = t4 * b + toneL * a;
                lineL.write (toneL * fb + 0.5f * (inL[i] + inR[i]));
                outL[i] = gains[0] * t1 + gains[2] * t3;
                outR[i] = gains[1] * t2 + gains[3] * t4;
            }
            break;
        }

        case reverseDelay:
        {
            // A grain reads back up to twice its length, so it may be no
            // longer than half of what the line holds.
            const double maxGrain = (lineL.mask - 4) * 0.5;

            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                const auto len = (float) std::min (dlyTime, maxGrain);
                revGrain += 1.0f / len;

                if (revGrain >= 1.0f)
                    revGrain -= 1.0f;

                const float phB = revGrain;
                float phA = revGrain + 0.5f;

                if (phA >= 1.0f)
                    phA -= 1.0f;

                // The read point moves back two samples per sample while
                // the line moves on one: each grain plays the past reversed.
                const float gB = grainWindow (phB) * lineL.read (2.0 + 2.0 * (double) len * phB);
                const float gA = grainWindow (phA) * lineL.read (2.0 + 2.0 * (double) len * phA);
                toneL = (gA + gB) * b + toneL * a;
                lineL.write (toneL * fb * 0.7f + 0.5f * (inL[i] + inR[i]));
                outL[i] = w * gB + (1.0f - w) * gA;
                outR[i] = w * gA + (1.0f - w) * gB;
            }
            break;
        }

        default:   // Pitch Delay
        {
            const double ratio = std::pow (2.0, roundHalfEven (p[3] * 24.0) / 12.0);
            const float width = (float) (0.06 * sr);
            const auto step = (float) ((1.0 - ratio) / width);
            float* tone[2] { &toneL, &toneR };
            DelayLine* line[2] { &lineL, &lineR };

            for (int i = 0; i < n; ++i)
            {
                dlyTime += (target - dlyTime) * glide;
                const float r[2] { lineL.read (dlyTime), lineR.read (dlyTime) };
                const float x[2] { inL[i], inR[i] };

                for (int c = 0; c < 2; ++c)
                {
                    float& t = *tone[c];
                    t = r[c] * b + t * a;
                    const float shifted = shift[(size_t) c].process (t, step, width);
                    line[c]->write (shifted * fb + x[c]);
                }

                outL[i] = r[0];
                outR[i] = r[1];
            }
            break;
        }
    }
}

} // namespace qd
