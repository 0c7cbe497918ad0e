/*
 * Synthesises the built-in sounds. factorySample splits a path such as "factory:pluck:60" into
 * kind and note, seeds one generator from them, lets pluck, pad, breakLoop or addDrum compute the
 * audio in double precision, and copies it into the sample. analyse then fills in the derived
 * fields, and values known beforehand replace its guesses. The noise and phases come from that
 * single generator in a fixed order, so adding, dropping or moving a draw changes the sounds that
 * follow it.
 */
#include "model/FactorySounds.h"

#include "model/Analysis.h"
#include "model/FactoryRandom.h"
#include "model/NumberText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace smp
{

namespace
{
    // The lengths, fades and loop points below are plain frame counts at this rate, so they have
    // to change along with it.
    constexpr double rate = 44100.0;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Frequency in Hz, phase in radians, linear amplitude and decay per second; a decay of 0 holds
    // the level.
    struct Partial
    {
        double freq, phase, amp, decay;
    };

    // Adds amp * e^(-decay t) * sin(2 pi freq t + phase) for every partial.
    // Each partial is a rotating phasor, set exactly at the start of every
    // block, so the drift stays far below float rounding at a fraction of
    // the cost of a sine and an exponential per frame.
    void addPartials (std::vector<double>& out, const std::vector<Partial>& partials)
    {
        const size_t count = partials.size();
        const int n = (int) out.size();

        // Leaves out as it was. pad passes an empty list when even the fundamentals lie above 9000
        // Hz.
        if (count == 0)
            return;

        std::vector<double> re (count), im (count), stepRe (count), stepIm (count);

        for (size_t p = 0; p < count; ++p)
        {
            // Angle and shrinkage for one frame, joined into one complex factor, so a single
            // multiplication advances both the wave and its decay.
            const double w = twoPi * partials[p].freq / rate;
            const double shrink = std::exp (-partials[p].decay / rate);
            stepRe[p] = shrink * std::cos (w);
            stepIm[p] = shrink * std::sin (w);
        }

        constexpr int block = 512;

        for (int start = 0; start < n; start += block)
        {
            const double t0 = start / rate;

            for (size_t p = 0; p < count; ++p)
            {
                const auto& q = partials[p];
                // Computed from the absolute time t0 and not from the previous block, so rounding
                // errors cannot build up beyond 512 frames.
                const double mag = q.amp * std::exp (-q.decay * t0);
                const double arg = twoPi * q.freq * t0 + q.phase;
                re[p] = mag * std::cos (arg);
                im[p] = mag * std::sin (arg);
            }

            const int end = std::min (n, start + block);

            for (int k = start; k < end; ++k)
            {
                // Four partial sums, added in a fixed order. Floating-point sums depend on their
                // order, so regrouping them can change the last bits of the result.
                std::array<double, 4> lanes {};

                for (size_t p = 0; p < count; ++p)
                    lanes[p & 3] += im[p];

                out[(size_t) k] += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);

                for (size_t p = 0; p < count; ++p)
                {
                    // r holds the new real part back, because the line for im still needs the old
                    // one.
                    const double r = re[p] * stepRe[p] - im[p] * stepIm[p];
                    im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
                    re[p] = r;
                }
            }
        }
    }

    std::vector<double> pluck (double f, FactoryRandom& rng)
    {
        // 2.6 seconds.
        std::vector<double> out (114660, 0.0);
        std::vector<Partial> partials;

        for (int i = 1; i <= 14; ++i)
        {
            // Stretches the upper partials slightly: number 10 lies at 10.4 times f instead of 10.
            const double fi = f * i * (1.0 + 0.0004 * i * i);

            // 45 % of the sample rate, safely below the point where partials would fold back. fi
            // grows with i, so the rest can be skipped; they draw no phase either.
            if (fi > 19845.0)
                break;

            // Even partials are kept at 70 %: number 2 gets 0.21, number 3 gets 0.2.
            const double amp = (i % 2 == 0) ? 0.6 / i * 0.7 : 0.6 / i;
            partials.push_back ({ fi, rng.phase(), amp, 0.75 * i + 1.3 });
        }

        addPartials (out, partials);

        const size_t n = out.size();

        // The random phases make the sum start away from zero; this ramp of about 2 ms avoids a
        // click. The one below brings the last frame to exactly 0.
        for (size_t k = 0; k < 90; ++k)
            out[k] *= (double) k / 90.0;

        for (size_t m = 0; m < 2000; ++m)
            out[n - 1 - m] *= (double) m / 2000.0;

        return out;
    }

    // Both channels: three detuned voices of partials on multiples of 0.5 Hz,
    // so the sound repeats seamlessly after exactly two seconds.
    std::array<std::vector<double>, 2> pad (double f, FactoryRandom& rng)
    {
        // In Hz and multiplied by the partial number, so each voice stays a harmonic series on its
        // own slightly shifted fundamental.
        constexpr double offsets[3] { -0.5, 0.0, 0.75 };
        std::array<std::vector<double>, 2> out;

        // The channels draw their phases one after the other from the same generator, so they
        // differ in phase only, which gives the stereo width.
        for (auto& channel : out)
        {
            channel.assign (88200, 0.0);
            std::vector<Partial> partials;

            for (double offset : offsets)
            {
                for (int i = 1; i <= 24; ++i)
                {
                    // 262.38 Hz becomes 262.5, which makes exactly 525 cycles in two seconds.
                    // Without the rounding the loop point would click.
                    const double freq = std::round ((f * i + offset * i) * 2.0) / 2.0;

                    if (freq > 9000.0)
                        break;

                    partials.push_back ({ freq, rng.phase(), 0.22 / i / (0.08 * i + 1.0), 0.0 });
                }
            }

            addPartials (channel, partials);
        }

        return out;
    }

    enum class Drum { kick, snare, clap, hat, tom, rim };

    // Length in frames, from 0.07 seconds for the hat to 0.45 for the kick.
    int drumLength (Drum d)
    {
        switch (d)
        {
            case Drum::kick:  return 19845;
            case Drum::tom:   return 17640;
            case Drum::snare: return 12348;
            case Drum::clap:  return 13230;
            case Drum::rim:   return 3528;
            case Drum::hat:   break;
        }

        return 3087;
    }

    // Adds gain times the drum from frame `at`, up to the drum's length or
    // the end of `out`; the draws come frame by frame in that order.
    void addDrum (std::vector<double>& out, int at, Drum d, double gain, FactoryRandom& rng)
    {
        // A hit that starts beyond the end gives a negative n, and the loop does not run.
        const int n = std::min (drumLength (d), (int) out.size() - at);
        double phase = 0.0, lp = 0.0, bp = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            double s = 0.0;

            switch (d)
            {
                case Drum::kick:
                    // The frequency falls from 218 Hz towards 48, so the phase is summed frame by
                    // frame; a sine of frequency times t would not follow a moving pitch.
                    phase += (170.0 * std::exp (-38.0 * t) + 48.0) * twoPi / rate;
                    s = std::exp (-7.5 * t) * std::sin (phase);

                    // Noise for the attack only. A full-length kick takes 60 draws, whereas the
                    // tom takes none.
                    if (i < 60)
                        s += (2.0 * rng.noise() - 1.0) * 0.3;
                    break;

                case Drum::tom:
                    phase += (90.0 * std::exp (-20.0 * t) + 110.0) * twoPi / rate;
                    s = std::exp (-9.0 * t) * std::sin (phase);
                    break;

                case Drum::snare:
                {
                    phase += (60.0 * std::exp (-30.0 * t) + 185.0) * twoPi / rate;
                    // What remains of the noise once its slow part is removed. lp is updated after
                    // h is taken.
                    const double h = (2.0 * rng.noise() - 1.0) - lp;
                    lp += 0.25 * h;
                    s = std::exp (-15.0 * t) * h * 0.8 + std::exp (-22.0 * t) * std::sin (phase) * 0.6;
                    break;
                }

                case Drum::clap:
                {
                    const double u = rng.noise();
                    // The envelope restarts every 10 ms during the first 30 ms, which makes three
                    // quick bursts before the longer tail.
                    const double env = t < 0.03 ? std::exp (-300.0 * std::fmod (t, 0.01))
                                                : std::exp (-22.0 * (t - 0.03));
                    lp += ((2.0 * u - 1.0) - lp) * 0.35;
                    bp = -0.5 * bp + lp;
                    s = env * bp * 0.9;
                    break;
                }

                case Drum::rim:
                    phase += twoPi * 1700.0 / rate;
                    s = std::exp (-200.0 * t) * (2.0 * rng.noise() - 1.0) * 0.5
                      + std::exp (-90.0 * t) * std::sin (phase);
                    break;

                case Drum::hat:
                {
                    const double v = 2.0 * rng.noise() - 1.0;
                    // Here lp moves before it is subtracted, so 30 % of the difference between the
                    // noise and the old lp remains.
                    lp += (v - lp) * 0.7;
                    s = std::exp (-60.0 * t) * (v - lp) * 0.8;
                    break;
                }
            }

            out[(size_t) (at + i)] += gain * s;
        }
    }

    std::vector<double> breakLoop (FactoryRandom& rng)
    {
        // One character per step; each string needs all 32, as the loop reads them by index.
        static constexpr const char* kicks  = "x...x...x...x...x...x...x..xx...";
        static constexpr const char* snares = "....x.......x.......x..x....x...";
        static constexpr const char* hats   = "..x...x...x...x...x...x...x...xx";

        std::vector<double> out (176400, 0.0);

        for (int s = 0; s < 32; ++s)
        {
            // A sixteenth at 120 bpm lasts 5512.5 frames; the half frame is dropped, so the steps
            // end 16 frames before the four seconds do.
            const int at = 5512 * s;

            // Hits are added to what is there, so they may overlap. Kick, snare and hat share the
            // generator, so their order within a step matters.
            if (kicks[s] == 'x')  addDrum (out, at, Drum::kick, 0.9, rng);
            if (snares[s] == 'x') addDrum (out, at, Drum::snare, 0.7, rng);
            if (hats[s] == 'x')   addDrum (out, at, Drum::hat, 0.45, rng);
        }

        return out;
    }

    struct DrumName { const char* kind; Drum drum; };

    constexpr DrumName drumNames[] { { "kick", Drum::kick }, { "snare", Drum::snare }, { "clap", Drum::clap },
                                     { "hat", Drum::hat }, { "tom", Drum::tom }, { "rim", Drum::rim } };

    // Keeps empty parts, so positions stay fixed: "factory::60" gives "factory", "" and "60".
    // There is at least one token.
    juce::StringArray splitAtColons (const juce::String& path)
    {
        juce::StringArray tokens;
        int from = 0;

        for (;;)
        {
            const int colon = path.indexOfChar (from, ':');

            if (colon < 0)
            {
                tokens.add (path.substring (from));
                return tokens;
            }

            tokens.add (path.substring (from, colon));
            from = colon + 1;
        }
    }

    // The note token read as an integer and clamped to 0..127; a long digit
    // run saturates instead of wrapping round into a note.
    int noteFromToken (const juce::String& token)
    {
        return juce::jlimit (0, 127, intFromText (token));
    }

    // The channel must already hold as many frames as audio; factorySample sets the size first.
    void fill (juce::AudioBuffer<float>& buffer, int channel, const std::vector<double>& audio)
    {
        auto* dest = buffer.getWritePointer (channel);

        for (size_t k = 0; k < audio.size(); ++k)
            dest[k] = (float) audio[k];
    }
} // namespace

SamplePtr factorySample (const juce::String& path)
{
    const auto tokens = splitAtColons (path);
    const juce::String kind = tokens.size() > 1 ? tokens[1] : juce::String();
    // The note also enters the seed, so a drum with a note in its path gets different noise from
    // the same drum without one.
    const int note = tokens.size() >= 3 ? noteFromToken (tokens[2]) : 60;
    const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);

    FactoryRandom rng (factorySeed (kind, note));
    auto s = std::make_shared<SampleData>();
    const bool pitched = kind == "pluck" || kind == "pad";

    if (kind == "pluck")
    {
        const auto audio = pluck (f, rng);
        s->buffer.setSize (1, (int) audio.size());
        fill (s->buffer, 0, audio);
        s->name = "Pluck " + juce::MidiMessage::getMidiNoteName (note, true, true, 3);
    }
    else if (kind == "pad")
    {
        const auto audio = pad (f, rng);
        s->buffer.setSize (2, (int) audio[0].size());
        fill (s->buffer, 0, audio[0]);
        fill (s->buffer, 1, audio[1]);
        s->name = "Pad " + juce::MidiMessage::getMidiNoteName (note, true, true, 3);
    }
    else if (kind == "loop")
    {
        const auto audio = breakLoop (rng);
        s->buffer.setSize (1, (int) audio.size());
        fill (s->buffer, 0, audio);
        s->name = "Break 120";
    }
    else
    {
        // Stays in force for an unknown or missing kind, so any path yields a sound.
        Drum drum = Drum::hat;
        juce::String name = "hat";

        for (const auto& d : drumNames)
        {
            if (kind == d.kind)
            {
                drum = d.drum;
                name = d.kind;
            }
        }

        // Longer than the drum itself, so it ends in silence: the kick fills 19845 of 22050
        // frames, the clap 13230 of 14112.
        std::vector<double> audio ((drum == Drum::kick || drum == Drum::tom) ? 22050 : 14112, 0.0);
        addDrum (audio, 0, drum, 0.9, rng);
        s->buffer.setSize (1, (int) audio.size());
        fill (s->buffer, 0, audio);
        s->name = name.substring (0, 1).toUpperCase() + name.substring (1);
    }

    s->sampleRate = rate;
    s->path = path;
    s->missing = false;

    // Needs the finished audio and sample rate, and has to run before the lines below, because it
    // writes pitch, pitchConf and bpm itself.
    analyse (*s);

    s->rootNote = pitched ? note : -1;

    if (pitched)
    {
        s->pitch = (float) note;
        s->pitchConf = 1.0f;
    }

    // The loop covers the full two seconds. As it starts at 0, autoMap gives it no crossfade, and
    // the whole cycles in pad make one unnecessary.
    s->loopStart = kind == "pad" ? 0 : -1;
    s->loopEnd = kind == "pad" ? 88200 : -1;

    if (kind == "loop")
        s->bpm = 120.0f;

    return s;
}

} // namespace smp
