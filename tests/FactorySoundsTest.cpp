/*
 * Recomputes the built-in sounds in double precision and compares them with what
 * smp::factorySample returns for a path; a last test covers how paths are read, named and clamped.
 * A sound's seed comes from its kind and note, and each random phase or noise value moves the
 * generator on, so a reference must draw as often and in the same order as the sound it checks.
 * The drum reference adds into a buffer it is given, which lets it serve single drums and the loop
 * alike.
 */
#include "model/FactorySounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The built-in sounds against a plain, frame-by-frame evaluation of their
// formulas with a generator of the test's own.

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double rate = 44100.0;

    struct Lcg
    {
        explicit Lcg (long long seed) : x ((unsigned long long) seed) {}

        unsigned int next()
        {
            // The state keeps 48 bits, of which the upper 32 are returned. Unsigned overflow in
            // the product does no harm, because 2^48 divides 2^64 and the remainder stays the
            // same.
            x = (x * 0x5DEECE66Dull + 0xBull) % (1ull << 48);
            return (unsigned int) (x >> 16);
        }

        double phase() { return next() / 4294967296.0 * twoPi; }
        // The division is done in float, where a draw within 128 of 2^32 rounds up to 1.0; the cap
        // keeps the result below 1. phase() divides in double and needs no cap.
        double noise() { return std::fmin ((double) ((float) next() / 4294967296.0f), (double) 0.9999999f); }

        unsigned long long x;
    };

    // Hashes the name as h * 31 + character and moves the seed by 7 per semitone. The kinds used
    // here have five letters at most, so the sum stays below 2^31 and the casts do not change it.
    long long seedOf (const std::string& kind, int note)
    {
        unsigned int h = 0;

        for (const char c : kind)
            h = h * 31 + (unsigned char) c;

        return (long long) (int) ((unsigned int) (note * 7 + 1234) + h);
    }

    double noteFreq (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    std::vector<double> refPluck (int note)
    {
        Lcg g (seedOf ("pluck", note));
        const double f = noteFreq (note);
        std::vector<double> out (114660, 0.0);

        for (int i = 1; i <= 14; ++i)
        {
            const double fi = f * i * (1 + 0.0004 * i * i);
            // 19845 Hz is 0.45 of the sample rate. Note 127 is at about 12544 Hz, so its second
            // partial, near 25128 Hz, is already dropped and one sine remains.
            if (fi > 19845)
                break;

            const double phi = g.phase();
            const double a = (i % 2 == 1) ? 0.6 / i : 0.6 / i * 0.7;

            for (size_t k = 0; k < out.size(); ++k)
            {
                const double t = (double) k / rate;
                out[k] += a * std::sin (twoPi * fi * t + phi) * std::exp (-(0.75 * i + 1.3) * t);
            }
        }

        // Fades in over 90 frames, about 2 ms, from a factor of exactly 0 at frame 0; with random
        // start phases the sound would otherwise begin with a jump.
        for (int n = 0; n < 90; ++n)
            out[(size_t) n] *= n / 90.0;

        for (int m = 0; m < 2000; ++m)
            out[out.size() - 1 - (size_t) m] *= m / 2000.0;

        return out;
    }

    // One channel of the pad at frames `at` (any frame, also past the end).
    std::vector<double> refPadChannelAt (int note, int channel, const std::vector<int>& at, int* partialsPerVoice = nullptr)
    {
        Lcg g (seedOf ("pad", note));
        const double f = noteFreq (note);
        std::vector<double> out (at.size(), 0.0);

        // Both channels draw from one generator, so channel 1 has to run through channel 0's
        // phases first, without adding them to the result.
        for (int ch = 0; ch <= channel; ++ch)
        {
            for (double off : { -0.5, 0.0, 0.75 })
            {
                int count = 0;

                for (int i = 1; i <= 24; ++i)
                {
                    // Rounding to a multiple of 0.5 Hz gives each partial a whole number of cycles
                    // in the two-second sample: 261.63 Hz becomes 261.5 Hz, 523 cycles. Without it
                    // the loop would jump at its seam.
                    const double freq = std::round ((f * i + off * i) * 2) / 2;
                    if (freq > 9000)
                        break;

                    // Drawn after the cut-off check, since a dropped partial must not use up a
                    // phase that the next voice needs.
                    const double phi = g.phase();
                    ++count;

                    if (ch == channel)
                        for (size_t k = 0; k < at.size(); ++k)
                            out[k] += 0.22 / i / (0.08 * i + 1) * std::sin (twoPi * freq * (at[k] / rate) + phi);
                }

                if (partialsPerVoice != nullptr)
                    *partialsPerVoice = count;
            }
        }

        return out;
    }

    // Adds one hit to out from frame start on, so overlapping hits in the loop sum up, and stops
    // at the end of out. Phase and filters start at zero for each hit, while g carries on from the
    // previous one.
    void refDrum (std::vector<double>& out, int start, const std::string& drum, double gain, Lcg& g)
    {
        const int len = drum == "kick" ? 19845 : drum == "tom" ? 17640 : drum == "snare" ? 12348
                      : drum == "clap" ? 13230 : drum == "rim" ? 3528 : 3087;
        double phase = 0, lp = 0, bp = 0;

        for (int i = 0; i < len && start + i < (int) out.size(); ++i)
        {
            const double t = i / rate;
            double s = 0;

            if (drum == "kick")
            {
                phase += (170 * std::exp (-38 * t) + 48) * twoPi / rate;
                s = std::exp (-7.5 * t) * std::sin (phase);
                // The kick draws noise in its first 60 frames only and the tom none; the other
                // drums draw once per frame. In the loop this decides which values the next hit
                // gets.
                if (i < 60)
                    s += (2 * g.noise() - 1) * 0.3;
            }
            else if (drum == "tom")
            {
                phase += (90 * std::exp (-20 * t) + 110) * twoPi / rate;
                s = std::exp (-9 * t) * std::sin (phase);
            }
            else if (drum == "snare")
            {
                phase += (60 * std::exp (-30 * t) + 185) * twoPi / rate;
                const double u = g.noise();
                // The filter's old value is subtracted before lp is updated; the hat further down
                // updates lp first and subtracts afterwards.
                const double h = (2 * u - 1) - lp;
                lp += 0.25 * h;
                s = std::exp (-15 * t) * h * 0.8 + std::exp (-22 * t) * std::sin (phase) * 0.6;
            }
            else if (drum == "clap")
            {
                const double u = g.noise();
                // Three bursts 10 ms apart, each restarting at full level, then a slower decay
                // from 30 ms on.
                const double env = t < 0.03 ? std::exp (-300 * std::fmod (t, 0.01)) : std::exp (-22 * (t - 0.03));
                lp += ((2 * u - 1) - lp) * 0.35;
                bp = -0.5 * bp + lp;
                s = env * bp * 0.9;
            }
            else if (drum == "rim")
            {
                phase += twoPi * 1700 / rate;
                const double u = g.noise();
                s = std::exp (-200 * t) * (2 * u - 1) * 0.5 + std::exp (-90 * t) * std::sin (phase);
            }
            else
            {
                const double u = g.noise();
                const double n = 2 * u - 1;
                lp += (n - lp) * 0.7;
                s = std::exp (-60 * t) * (n - lp) * 0.8;
            }

            out[(size_t) (start + i)] += gain * s;
        }
    }

    // Walks over want, so s needs at least as many frames; the callers assert the frame count
    // first.
    double worstDifference (const smp::SampleData& s, int channel, const std::vector<double>& want)
    {
        double worst = 0;
        for (size_t k = 0; k < want.size(); ++k)
            worst = std::max (worst, std::abs ((double) s.buffer.getSample (channel, (int) k) - want[k]));
        return worst;
    }
}

TEST (FactorySounds, TheHatStartsWhereItsFormulaSays)
{
    // hash("hat") = 103067, so the seed is 60 * 7 + 1234 + 103067.
    Lcg g (104721);
    const double n = 2.0 * g.noise() - 1.0;
    // The hat's first frame written out: lp goes from 0 to 0.7 * n, the decay is still 1, the
    // hat's own level is 0.8 and the gain 0.9.
    const double frame0 = 0.9 * (n - 0.7 * n) * 0.8;

    const auto hat = smp::factorySample ("factory:hat");
    EXPECT_NEAR (hat->buffer.getSample (0, 0), frame0, 1.0e-7);
    EXPECT_NE (hat->buffer.getSample (0, 0), 0.0f);
}

TEST (FactorySounds, PlucksMatchTheirFormula)
{
    for (int note : { 36, 60, 61, 127 })
    {
        SCOPED_TRACE (note);
        const auto s = smp::factorySample ("factory:pluck:" + juce::String (note));
        ASSERT_EQ (s->channels(), 1);
        ASSERT_EQ (s->frames(), 114660);
        EXPECT_LT (worstDifference (*s, 0, refPluck (note)), 2.0e-6);
        EXPECT_EQ (s->buffer.getSample (0, 114659), 0.0f);
        EXPECT_EQ (s->buffer.getSample (0, 0), 0.0f);
        EXPECT_EQ (s->rootNote, note);
        EXPECT_EQ (s->pitch, (float) note);
        EXPECT_EQ (s->pitchConf, 1.0f);
        EXPECT_EQ (s->loopStart, -1);
        EXPECT_EQ (s->loopEnd, -1);
        EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);
        EXPECT_FALSE (s->missing);
        EXPECT_FALSE (s->peakMax.empty());
    }
}

TEST (FactorySounds, PadsMatchTheirFormulaAndLoopSeamlessly)
{
    for (int note : { 60, 108 })
    {
        SCOPED_TRACE (note);
        const auto s = smp::factorySample ("factory:pad:" + juce::String (note));
        ASSERT_EQ (s->channels(), 2);
        ASSERT_EQ (s->frames(), 88200);
        EXPECT_EQ (s->loopStart, 0);
        EXPECT_EQ (s->loopEnd, 88200);
        EXPECT_EQ (s->rootNote, note);
        EXPECT_EQ (s->name, note == 60 ? "Pad C3" : "Pad C7");

        std::vector<int> frames;
        for (int k = 0; k < 88200; k += 97)
            frames.push_back (k);
        frames.push_back (88199);

        for (int ch = 0; ch < 2; ++ch)
        {
            int perVoice = 0;
            const auto want = refPadChannelAt (note, ch, frames, &perVoice);
            double worst = 0;
            for (size_t k = 0; k < frames.size(); ++k)
                worst = std::max (worst, std::abs ((double) s->buffer.getSample (ch, frames[k]) - want[k]));
            EXPECT_LT (worst, 2.0e-6);

            if (note == 108)
            {
                EXPECT_EQ (perVoice, 2);
            }

            // Frame 88200 would be frame 0 again.
            const auto wrap = refPadChannelAt (note, ch, { 88200 });
            EXPECT_NEAR (wrap[0], s->buffer.getSample (ch, 0), 2.0e-6);
        }
    }
}

TEST (FactorySounds, DrumsAndTheLoopMatchTheirFormulas)
{
    for (const char* drum : { "kick", "snare", "clap", "hat", "tom", "rim" })
    {
        SCOPED_TRACE (drum);
        const auto s = smp::factorySample ("factory:" + juce::String (drum));
        const bool longOne = juce::String (drum) == "kick" || juce::String (drum) == "tom";
        std::vector<double> want (longOne ? 22050 : 14112, 0.0);
        Lcg g (seedOf (drum, 60));
        refDrum (want, 0, drum, 0.9, g);

        ASSERT_EQ (s->frames(), (int) want.size());
        EXPECT_LT (worstDifference (*s, 0, want), 1.0e-6);
        EXPECT_EQ (s->rootNote, -1);
        EXPECT_EQ (s->loopEnd, -1);
    }

    const auto loop = smp::factorySample ("factory:loop");
    ASSERT_EQ (loop->frames(), 176400);
    EXPECT_EQ (loop->name, "Break 120");
    EXPECT_EQ (loop->bpm, 120.0f);
    EXPECT_EQ (loop->rootNote, -1);
    EXPECT_EQ (loop->loopStart, -1);

    const std::string kicks = "x...x...x...x...x...x...x..xx...", snares = "....x.......x.......x..x....x...",
                      hats = "..x...x...x...x...x...x...x...xx";
    std::vector<double> want (176400, 0.0);
    Lcg g (seedOf ("loop", 60));

    for (int st = 0; st < 32; ++st)
    {
        // Steps are 5512 frames, a sixteenth at 120 BPM (5512.5) rounded down. Kick, snare and hat
        // must be drawn in this order, because a step with two hits, such as step 4, takes both
        // from one generator.
        if (kicks[(size_t) st] == 'x')  refDrum (want, 5512 * st, "kick", 0.9, g);
        if (snares[(size_t) st] == 'x') refDrum (want, 5512 * st, "snare", 0.7, g);
        if (hats[(size_t) st] == 'x')   refDrum (want, 5512 * st, "hat", 0.45, g);
    }

    EXPECT_LT (worstDifference (*loop, 0, want), 1.0e-6);

    // The last kick, at step 28, rings out inside the buffer.
    EXPECT_LT (28 * 5512 + 19845, 176400);
    // Frame 174180 is the kick's last one; the hat at step 31 has ended at 173958, so nothing else
    // can make it non-zero.
    EXPECT_NE (loop->buffer.getSample (0, 28 * 5512 + 19844), 0.0f);
    EXPECT_EQ (loop->buffer.getSample (0, 176399), 0.0f);
}

TEST (FactorySounds, PathsNamesAndDefaults)
{
    const auto a = smp::factorySample ("factory:pluck:60");
    // Without a number the note is 60, so this must equal the sound above in all but its path.
    const auto b = smp::factorySample ("factory:pluck");
    EXPECT_EQ (a->name, "Pluck C3");
    EXPECT_EQ (b->name, "Pluck C3");
    EXPECT_EQ (a->path, "factory:pluck:60");
    EXPECT_EQ (b->path, "factory:pluck");
    EXPECT_EQ (b->rootNote, 60);

    const auto again = smp::factorySample ("factory:pluck:60");
    const auto other = smp::factorySample ("factory:pluck:61");
    bool sameAB = true, sameAgain = true;
    for (int k = 0; k < a->frames(); ++k)
    {
        sameAB = sameAB && a->buffer.getSample (0, k) == b->buffer.getSample (0, k);
        sameAgain = sameAgain && a->buffer.getSample (0, k) == again->buffer.getSample (0, k);
    }
    EXPECT_TRUE (sameAB);
    EXPECT_TRUE (sameAgain);
    EXPECT_NE (a->buffer.getSample (0, 1000), other->buffer.getSample (0, 1000));
    EXPECT_EQ (other->name, "Pluck C#3");

    struct Case { const char* path; const char* name; int frames; int root; };
    // The note number is clamped to 0 to 127; text without digits gives 0, and leading spaces and
    // trailing letters are ignored. Drum names are case-sensitive, and an unknown or empty kind
    // gives the hat, with root -1 like the other drums.
    const Case cases[] {
        { "factory:pluck:36", "Pluck C1", 114660, 36 },
        { "factory:pluck:-5", "Pluck C-2", 114660, 0 },
        { "factory:pluck:300", "Pluck G8", 114660, 127 },
        { "factory:pluck:abc", "Pluck C-2", 114660, 0 },
        { "factory:pluck: 72x", "Pluck C4", 114660, 72 },
        { "factory:pluck:4294967356", "Pluck G8", 114660, 127 },   // 60 once wrapped at 32 bits
        { "factory:pluck:-4294967236", "Pluck C-2", 114660, 0 },
        { "factory:pluck:99999999999999999999", "Pluck G8", 114660, 127 },
        { "factory:kick", "Kick", 22050, -1 },
        { "factory:tom:40", "Tom", 22050, -1 },
        { "factory:snare", "Snare", 14112, -1 },
        { "factory:clap", "Clap", 14112, -1 },
        { "factory:rim", "Rim", 14112, -1 },
        { "factory:Kick", "Hat", 14112, -1 },
        { "factory:cowbell", "Hat", 14112, -1 },
        { "factory:", "Hat", 14112, -1 },
        { "factory", "Hat", 14112, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto s = smp::factorySample (c.path);
        EXPECT_EQ (s->name, c.name);
        EXPECT_EQ (s->frames(), c.frames);
        EXPECT_EQ (s->rootNote, c.root);
        EXPECT_EQ (s->path, c.path);
    }
}
