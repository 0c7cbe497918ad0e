/*
 * Holds two slow models, one of a pitch search and one of an onset search, and feeds them the same
 * samples as smp::detectPitch and smp::findOnsets. The pitch tests go through one helper, which
 * runs both sides, compares the intermediate frames first and the final note and confidence last,
 * and hands the model's result back so the caller can count how many signals were pitched. Onset
 * lists are compared exactly. Random signals come from generators with fixed seeds that are shared
 * by all runs of a test, so an added, removed or reordered draw changes every signal after it.
 */
#include "model/Analysis.h"
#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The pitch detector and the onset finder against plain, unoptimised
// evaluations of their rules, over many varied signals: tones that decay,
// start late, stop early or change pitch, noise, clicks and silence, at
// several rates and lengths. The reference sums the difference function
// plainly, lag by lag; the detector takes it from a correlation by FFT, so
// the two agree on every frame's lag and to within rounding on the rest.

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Defaults double as the "nothing found" result: note -1, confidence 0. The early returns of
    // refDetect hand it back unchanged.
    struct RefPitch
    {
        float note = -1.0f;
        float confidence = 0.0f;
        smp::PitchFrames frames;
    };

    // Averages the input down, picks up to three windows after the loudest sample, finds the best
    // lag in each, then takes the most confident window and lowers its confidence if no other
    // window backs it.
    RefPitch refDetect (const std::vector<float>& mono, double rate)
    {
        RefPitch none;
        const int count = (int) mono.size();
        // Both limits are strict, so 30000 Hz stays undivided and 70000 Hz is halved, not
        // quartered.
        const int D = rate > 70000.0 ? 4 : (rate > 30000.0 ? 2 : 1);
        // At most the first six seconds are used. The integer division drops a remainder of fewer
        // than D samples, so the averaging below never reads past the end.
        const int n = std::min ((int) std::floor (6.0 * rate), count) / D;

        if (n < 600)
            return none;

        std::vector<float> x ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;

            for (int k = 0; k < D; ++k)
                sum += mono[(size_t) (i * D + k)];

            x[(size_t) i] = sum / (float) D;
        }

        const double r = rate / D;
        // At 44100 Hz with plenty of input, r is 22050, W is 2048, and the lags run from 5 to 801.
        const int W = std::min (n / 2, 2048);
        const int tauMin = std::max (2, (int) std::floor (r / 4200.0));
        // The n - W - 1 limit leaves room for a window plus its longest lag: 600 samples give W =
        // 300 and a tauMax of at most 299.
        const int tauMax = std::min (n - W - 1, (int) std::floor (r / 27.5));

        if (tauMax < 3 * tauMin)
            return none;

        int p = 0;
        float P = 0.0f;

        // The strict comparison keeps the earliest of equally loud samples, which fixes where the
        // windows start.
        for (int i = 0; i < n; ++i)
            if (std::abs (x[(size_t) i]) > P)
            {
                P = std::abs (x[(size_t) i]);
                p = i;
            }

        if (P < 1e-4f)
            return none;

        struct Frame { float note, conf; };
        std::vector<Frame> frames;
        RefPitch out;
        int previous = -1;

        // Seconds after the loudest sample, so the windows skip the attack itself.
        for (double t : { 0.03, 0.12, 0.25 })
        {
            // The upper bound keeps s + W - 1 + tauMax inside x. With n = 600, W = 300 and tauMax
            // = 299 it is 0, so all three times land on the same start.
            const int s = std::clamp (p + (int) std::floor (t * r), 0, std::max (n - tauMax - 1 - W, 0));

            // Starts that were clamped to the same place would count one window several times and
            // fake agreement between frames.
            if (s == previous)
                continue;

            previous = s;
            double e = 0.0;

            for (int j = 0; j < W; ++j)
                e += (double) x[(size_t) (s + j)] * x[(size_t) (s + j)];

            // A window whose RMS is below 2% of the peak has mostly died away, and its lag would
            // say little about the sound.
            if (std::sqrt (e / W) < 0.02 * P)
                continue;

            // dn[0] stays 1, since lag 0 matches trivially and must not look like a period.
            std::vector<double> d ((size_t) tauMax + 1, 0.0), dn ((size_t) tauMax + 1, 1.0);

            for (int tau = 1; tau <= tauMax; ++tau)
                for (int j = 0; j < W; ++j)
                {
                    const double e = (double) x[(size_t) (s + j)] - (double) x[(size_t) (s + j + tau)];
                    d[(size_t) tau] += e * e;
                }

            double sum = 0.0;

            for (int tau = 1; tau <= tauMax; ++tau)
            {
                sum += d[(size_t) tau];
                // Divides d by its mean over lags 1 to tau, so the small differences at very short
                // lags don't pass for a period. If the running sum is practically zero, as for a
                // constant signal, the value is 1 and the confidence ends up 0.
                dn[(size_t) tau] = sum > 1e-12 ? d[(size_t) tau] * tau / sum : 1.0;
            }

            int tau = -1;

            // Takes the first dip under 0.12, not the deepest, because multiples of the period dip
            // as low. From the first lag under the limit it walks down to the bottom of that dip.
            for (int k = tauMin; k < tauMax && tau < 0; ++k)
                if (dn[(size_t) k] < 0.12)
                {
                    tau = k;

                    while (tau + 1 < tauMax && dn[(size_t) tau + 1] < dn[(size_t) tau])
                        ++tau;
                }

            // No dip was deep enough: fall back to the lowest value in range, the shortest lag
            // winning a tie.
            if (tau < 0)
            {
                tau = tauMin;

                for (int k = tauMin; k < tauMax; ++k)
                    if (dn[(size_t) k] < dn[(size_t) tau])
                        tau = k;
            }

            double lag = tau;

            // Both neighbours must exist within the searched range before a parabola can be laid
            // through them.
            if (1 < tau && tau < tauMax - 1)
            {
                const double a = dn[(size_t) tau - 1], b = dn[(size_t) tau], c = dn[(size_t) tau + 1];
                const double q = a - 2 * b + c;

                // A straight line has no vertex, and q would divide by almost nothing. For a =
                // 0.3, b = 0.1, c = 0.5, q is 0.6 and the shift is 0.5 * -0.2 / 0.6, about -0.167
                // samples.
                if (std::abs (q) > 1e-9)
                    lag = tau + std::clamp (0.5 * (a - c) / q, -0.5, 0.5);
            }

            const double freq = r / std::max (lag, 1.0);
            // A lag of 50 at r = 22050 is 441 Hz, which gives note 69.04.
            const double note = 69.0 + 12.0 * std::log2 (freq / 440.0);
            const double conf = std::clamp (1.0 - dn[(size_t) tau], 0.0, 1.0);
            // The choice between frames works on floats, while the reported frame keeps doubles
            // and the unrefined lag, so that the caller can compare finely.
            frames.push_back ({ (float) note, (float) conf });
            out.frames.frame[out.frames.count++] = { s, tau, note, conf };
        }

        if (frames.empty())
        {
            out.note = -1.0f;
            return out;
        }

        size_t best = 0;

        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i].conf > frames[best].conf)
                best = i;

        // The best frame counts itself when its confidence reaches 0.75, so agreement takes a
        // count of at least 2.
        int agree = 0;

        for (const auto& f : frames)
            if (f.conf >= 0.75f && std::abs (f.note - frames[best].note) <= 0.7f)
                ++agree;

        out.note = frames[best].note;
        out.confidence = frames[best].conf;

        // A lone frame at confidence 1 ends at 0.85, still above 0.75; one contradicted by the
        // others ends at 0.5, below it.
        if (agree <= 1)
            out.confidence *= frames.size() == 1 ? 0.85f : 0.5f;

        return out;
    }

    // The detector against the reference on one signal: the same frames with
    // the same lags, notes within 1e-6 semitone and confidences within 1e-6.
    // The returned note is a float, so rounding may add one step of it.
    void expectReferenceResult (const std::vector<float>& x, double rate, RefPitch& want)
    {
        // Returns void with an out parameter because the ASSERT macros need a void function. They
        // leave just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        smp::PitchFrames seen;
        // Starts outside the 0 to 1 range of the reference, so a confidence that was never written
        // fails the comparison.
        float confidence = -1.0f;
        const float note = smp::detectPitch (x.data(), (int) x.size(), rate, confidence, &seen);
        want = refDetect (x, rate);

        // Must come before the loop, which indexes both frame lists by one count.
        ASSERT_EQ (seen.count, want.frames.count);

        for (int i = 0; i < seen.count; ++i)
        {
            const auto& got = seen.frame[i];
            const auto& ref = want.frames.frame[i];
            ASSERT_EQ (got.start, ref.start) << "frame " << i;
            ASSERT_EQ (got.lag, ref.lag) << "frame " << i;
            ASSERT_NEAR (got.note, ref.note, 1e-6) << "frame " << i;
            ASSERT_NEAR (got.confidence, ref.confidence, 1e-6) << "frame " << i;
        }

        // For notes from 64 up to 128 neighbouring floats are about 7.6e-6 apart, more than the
        // 1e-6 allowed otherwise.
        const float step = std::nextafter (std::abs (want.note), INFINITY) - std::abs (want.note);
        ASSERT_NEAR (note, want.note, 1e-6 + step);
        ASSERT_NEAR (confidence, want.confidence, 1e-6);
    }

    // Splits the signal into hops, marks those much louder than the hops just before them, and
    // moves each mark back to where the sound starts. Expects at least one frame; the caller
    // handles an empty signal itself.
    std::vector<int> refOnsets (const std::vector<float>& x, double R)
    {
        const int F = (int) x.size();
        // 176 frames at 44100 Hz. The minimum of 32 also keeps a rate of 0 from giving a zero
        // divisor.
        const int H = std::max (32, (int) std::floor (0.004 * R));

        // Decided before loudness is looked at, so even a silent signal this short yields one
        // onset at 0.
        if (F / H <= 1)
            return { 0 };

        std::vector<double> e ((size_t) (F / H), 0.0);
        double loudest = 0.0;

        for (int k = 0; k < F / H; ++k)
        {
            for (int j = 0; j < H; ++j)
                e[(size_t) k] += (double) x[(size_t) (k * H + j)] * x[(size_t) (k * H + j)];

            e[(size_t) k] /= H;
            loudest = std::max (loudest, e[(size_t) k]);
        }

        if (loudest < 1e-9)
            return {};

        const double floorLevel = 0.0015 * loudest;
        // Smallest distance between onsets, in hops: 0.07 * 44100 / 176 gives 17.
        const int G = std::max (2, (int) std::floor (0.07 * R / H));
        std::vector<int> hits;
        int last = -1;

        for (int k = 0; k < F / H; ++k)
        {
            double ref = 0.0;
            // Compares with the mean of up to ten earlier hops. Hop 0 has none, so ref stays 0 and
            // it has to beat floorLevel alone.
            const int from = std::max (0, k - 10);

            for (int i = from; i < k; ++i)
                ref += e[(size_t) i];

            if (k > from)
                ref /= k - from;

            // With a preceding mean of 0.01 and a loudest hop of 0.1, a hop needs more than 0.027
            // + 0.00015. The distance is measured from the last accepted hop, not the last loud
            // one.
            if (! (e[(size_t) k] > 2.7 * ref + floorLevel) || (last >= 0 && k - last < G))
                continue;

            int frame = 0;

            if (k > 0)
            {
                const int v = k * H;
                // Used when the scan finds no quiet sample: one whole hop early. Hop 0 has nothing
                // before it and reports frame 0.
                frame = v - H;

                // Scans backwards from the hop's first sample to the nearest one at or below 5% of
                // the hop's RMS.
                for (int i = v; i > v - H; --i)
                    if (std::abs (x[(size_t) i]) <= 0.05 * std::sqrt (e[(size_t) k]))
                    {
                        frame = i;
                        break;
                    }
            }

            hits.push_back (frame);
            last = k;
        }

        return hits;
    }

    // A signal of `frames` at `rate` built from `seed`: one to three partials
    // with random level, decay, onset, cut-off and a pitch step, with noise,
    // clicks or nothing mixed in.
    std::vector<float> signal (juce::Random& rnd, int frames, double rate)
    {
        std::vector<float> x ((size_t) frames, 0.0f);
        // 1 adds faint noise, 3 noise as strong as the tone's level, 4 clicks, 5 is silence; 0 and
        // 2 leave the tone bare.
        const int kind = rnd.nextInt (6);

        if (kind == 5)
            return x;   // silence

        // 30 Hz up to 3840 Hz, seven octaves. Half the signals later step by up to six semitones
        // either way.
        const double f0 = 30.0 * std::pow (2.0, rnd.nextDouble() * 7.0);
        const double f1 = rnd.nextBool() ? f0 : f0 * std::pow (2.0, (rnd.nextInt (13) - 6) / 12.0);
        // The std::max guards here and below keep the bound of nextInt positive when there are no
        // frames.
        const int change = rnd.nextInt (std::max (1, frames));
        const int begin = rnd.nextBool() ? 0 : rnd.nextInt (std::max (1, frames / 2));
        const int stop = rnd.nextBool() ? frames : begin + rnd.nextInt (std::max (1, frames - begin));
        const double decay = rnd.nextDouble() * 8.0;
        // From 1 down to about 3e-5, so some tones fall under the detector's 1e-4 peak limit.
        const double level = std::pow (10.0, -rnd.nextDouble() * 4.5);
        const int partials = 1 + rnd.nextInt (3);
        const float noise = kind == 3 ? (float) level : (kind == 1 ? 0.02f * (float) level : 0.0f);
        double phase = 0.0;

        for (int i = begin; i < stop; ++i)
        {
            const double t = (i - begin) / rate;
            // Accumulating the phase lets the pitch change without a jump in the waveform, which
            // would act as a click.
            phase += twoPi * (i < change ? f0 : f1) / rate;
            double v = 0.0;

            for (int h = 1; h <= partials; ++h)
                v += std::sin (phase * h) / h;

            x[(size_t) i] = (float) (level * std::exp (-decay * t) * v) + noise * (rnd.nextFloat() * 2.0f - 1.0f);
        }

        if (kind == 4)
            for (int i = 0; i < frames; i += 1 + rnd.nextInt ((int) (0.3 * rate)))
                x[(size_t) i] += 0.5f;

        return x;
    }
} // namespace

TEST (AnalysisReference, PitchDetectorFollowsItsRules)
{
    juce::Random rnd (20240607);
    // Includes 30000 and 70000, which sit exactly on the decimation limits.
    const double rates[] { 8000.0, 22050.0, 30000.0, 44100.0, 48000.0, 70000.0, 96000.0, 192000.0 };
    int pitched = 0;

    for (int run = 0; run < 400; ++run)
    {
        const double rate = rates[rnd.nextInt (8)];
        // One run in eight is short, 300 to 3299 frames, to hit the length limits; the rest last
        // up to about 7 seconds, past the six that are searched.
        const int frames = rnd.nextInt (8) == 0 ? 300 + rnd.nextInt (3000)
                                                : (int) (rate * (0.05 + rnd.nextDouble() * (rnd.nextBool() ? 1.0 : 7.0)));
        const auto x = signal (rnd, frames, rate);

        SCOPED_TRACE ("run " + juce::String (run) + ", " + juce::String (frames) + " frames at " + juce::String (rate));
        RefPitch want;
        ASSERT_NO_FATAL_FAILURE (expectReferenceResult (x, rate, want));
        pitched += want.confidence >= 0.75f ? 1 : 0;
    }

    // The signals reach both sides of the acceptance threshold.
    EXPECT_GT (pitched, 40);
    EXPECT_LT (pitched, 360);
}

// Made signals whose d(tau) has exact structure: tones with a whole number of
// samples per period (exact zeros), tones under a large offset, a constant, a
// square wave, tones that stop, click trains and silence, besides the sines,
// decaying hits and short signals used elsewhere.
TEST (AnalysisReference, MadeSignalsFollowTheRules)
{
    // One signal by formula. value is called once per frame in rising order, which the noise case
    // relies on: it ignores the index and draws the next random number.
    struct Made
    {
        const char* name;
        double rate;
        int frames;
        std::function<float (int)> value;
    };

    const auto sine = [] (double hz, double rate, float level) {
        return [=] (int i) { return level * (float) std::sin (twoPi * hz * i / rate); };
    };
    const auto decaying = [] (double hz, double rate) {
        return [=] (int i) { return (float) (std::exp (-i / 22050.0) * std::sin (twoPi * hz * i / rate)); };
    };
    juce::Random random (3);
    // Holds a reference to random, which therefore has to outlive the list below.
    const auto noise = [&random] (int) { return random.nextFloat() * 2.0f - 1.0f; };

    // The 600, 1200 and 2400 frame cases all come to exactly 600 after decimation, the fewest that
    // are searched. Levels 5e-5 and 2e-4 lie on either side of the 1e-4 peak limit.
    const std::vector<Made> made {
        { "55 Hz", 44100.0, 44100, sine (55.0, 44100.0, 0.8f) },
        { "261.63 Hz", 44100.0, 44100, sine (261.63, 44100.0, 0.8f) },
        { "440 Hz", 44100.0, 44100, sine (440.0, 44100.0, 1.0f) },
        { "1046.5 Hz", 44100.0, 44100, sine (1046.5, 44100.0, 0.8f) },
        { "82.41 Hz at 48k", 48000.0, 48000, sine (82.41, 48000.0, 0.8f) },
        { "1318.5 Hz at 48k", 48000.0, 48000, sine (1318.5, 48000.0, 0.8f) },
        { "110 Hz at 96k", 96000.0, 96000, sine (110.0, 96000.0, 0.8f) },
        { "73.42 Hz at 192k", 192000.0, 192000, sine (73.42, 192000.0, 0.8f) },
        { "441 Hz, 100 samples a period", 44100.0, 44100, sine (441.0, 44100.0, 0.9f) },
        { "2000 Hz at 30k, 15 a period", 30000.0, 30000, sine (2000.0, 30000.0, 1.0f) },
        { "2000 Hz, 600 frames", 22050.0, 600, sine (2000.0, 22050.0, 1.0f) },
        { "2000 Hz, 1200 frames at 70k", 70000.0, 1200, sine (2000.0, 70000.0, 1.0f) },
        { "2000 Hz, 2400 frames at 192k", 192000.0, 2400, sine (2000.0, 192000.0, 1.0f) },
        { "440 Hz for 0.1 s", 44100.0, 4410, sine (440.0, 44100.0, 1.0f) },
        { "quiet", 44100.0, 44100, sine (440.0, 44100.0, 5e-5f) },
        { "just loud enough", 44100.0, 44100, sine (440.0, 44100.0, 2e-4f) },
        { "200 Hz over an offset of 0.9", 44100.0, 44100,
          [] (int i) { return 0.9f + 0.05f * (float) std::sin (twoPi * 200.0 * i / 44100.0); } },
        { "constant", 44100.0, 44100, [] (int) { return 0.5f; } },
        { "square, 147 samples a period", 44100.0, 44100, [] (int i) { return i % 147 < 73 ? 0.6f : -0.6f; } },
        { "silence", 44100.0, 44100, [] (int) { return 0.0f; } },
        { "hiss", 48000.0, 48000, noise },
        { "decaying 440 Hz for 0.1 s", 44100.0, 44100,
          [=] (int i) { return i < 4410 ? decaying (440.0, 44100.0) (i) : 0.0f; } },
        { "a fifth apart", 44100.0, 44100, [=] (int i) {
              // The window at 0.03 s starts in the first tone, the one at 0.12 s in the second,
              // and the one at 0.25 s falls in silence and is skipped.
              if (i < 4410)
                  return decaying (440.0, 44100.0) (i);
              return i < 8820 ? 0.8f * decaying (660.0, 44100.0) (i) : 0.0f; } },
        { "clicks every 0.25 s", 48000.0, 96000,
          [] (int i) { return i % 12000 < 40 ? std::exp (-(float) (i % 12000) / 8.0f) : 0.0f; } },
        { "one click", 44100.0, 44100, [] (int i) { return i == 3000 ? 0.5f : 0.0f; } },
        { "a hit of 0.25 s", 44100.0, 11025, [] (int i) {
              const double t = i / 44100.0;
              return (float) (0.6 * std::exp (-t * 18.0) * std::sin (twoPi * 180.0 * t)); } },
        { "a hit of 1 s", 44100.0, 44100, [] (int i) {
              const double t = i / 44100.0;
              return (float) (0.6 * std::exp (-t * 18.0) * std::sin (twoPi * 720.0 * t)); } },
        { "plucks at 48k for 8 s", 48000.0, 384000, [] (int i) {
              // A new pluck every half second, a semitone higher each time and back to 110 Hz
              // after twelve. At 8 seconds the signal outlasts the 288000 frames that are
              // searched.
              const double t = (i % 24000) / 48000.0;
              const double hz = 110.0 * std::pow (2.0, (i / 24000 % 12) / 12.0);
              double v = 0.0;
              for (int h = 1; h <= 4; ++h)
                  v += std::sin (twoPi * hz * h * t) / h;
              return (float) (0.5 * std::exp (-t * 6.0) * v); } },
    };

    for (const auto& m : made)
    {
        SCOPED_TRACE (m.name);
        std::vector<float> x ((size_t) m.frames);

        for (int i = 0; i < m.frames; ++i)
            x[(size_t) i] = m.value (i);

        RefPitch want;
        ASSERT_NO_FATAL_FAILURE (expectReferenceResult (x, m.rate, want));
    }
}

TEST (AnalysisReference, OnsetsFollowTheirRules)
{
    juce::Random rnd (77);
    // Rate 0 exercises the fallbacks of 32 frames a hop and 2 hops distance; the signal itself is
    // then made at 44100 Hz.
    const double rates[] { 0.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0 };
    size_t total = 0;

    for (int run = 0; run < 300; ++run)
    {
        const double rate = rates[rnd.nextInt (6)];
        const double signalRate = rate > 0.0 ? rate : 44100.0;
        const int frames = rnd.nextInt (10) == 0 ? rnd.nextInt (400) : (int) (signalRate * rnd.nextDouble() * 3.0);
        auto x = signal (rnd, frames, signalRate);

        // Bursts of noise with gaps, so that onsets come close together too.
        for (int at = rnd.nextInt (4000); at < frames; at += 200 + rnd.nextInt ((int) (0.25 * signalRate)))
        {
            const float level = (float) std::pow (10.0, -rnd.nextDouble() * 3.0);

            for (int j = 0; j < 600 && at + j < frames; ++j)
                x[(size_t) (at + j)] += level * std::exp ((float) -j / 150.0f) * (rnd.nextFloat() * 2.0f - 1.0f);
        }

        SCOPED_TRACE ("run " + juce::String (run) + ", " + juce::String (frames) + " frames at " + juce::String (rate));
        const auto hits = smp::findOnsets (x.data(), frames, rate);
        // No frames must give no onsets, whereas refOnsets would answer 0 for an empty signal.
        ASSERT_EQ (hits, frames > 0 ? refOnsets (x, rate) : std::vector<int> {});
        total += hits.size();
    }

    // Keeps the test from passing on empty lists: 300 runs must average more than three onsets.
    EXPECT_GT (total, 1000u);
}
