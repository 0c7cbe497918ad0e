#include "model/Analysis.h"
#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The pitch detector and the onset finder against plain, unoptimised
// evaluations of their rules, over many varied signals: tones that decay,
// start late, stop early or change pitch, noise, clicks and silence, at
// several rates and lengths. The difference function itself is checked
// against its definition elsewhere; here it is shared so that the
// comparison can be exact.

namespace
{
    constexpr double twoPi = 6.283185307179586;

    struct RefPitch
    {
        float note = -1.0f;
        float confidence = 0.0f;
    };

    RefPitch refDetect (const std::vector<float>& mono, double rate)
    {
        RefPitch none;
        const int count = (int) mono.size();
        const int D = rate > 70000.0 ? 4 : (rate > 30000.0 ? 2 : 1);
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
        const int W = std::min (n / 2, 2048);
        const int tauMin = std::max (2, (int) std::floor (r / 4200.0));
        const int tauMax = std::min (n - W - 1, (int) std::floor (r / 27.5));

        if (tauMax < 3 * tauMin)
            return none;

        int p = 0;
        float P = 0.0f;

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
        int previous = -1;

        for (double t : { 0.03, 0.12, 0.25 })
        {
            const int s = std::clamp (p + (int) std::floor (t * r), 0, std::max (n - tauMax - 1 - W, 0));

            if (s == previous)
                continue;

            previous = s;
            double e = 0.0;

            for (int j = 0; j < W; ++j)
                e += (double) x[(size_t) (s + j)] * x[(size_t) (s + j)];

            if (std::sqrt (e / W) < 0.02 * P)
                continue;

            std::vector<double> d ((size_t) tauMax + 1), dn ((size_t) tauMax + 1, 1.0);
            smp::differenceFunction (x.data() + s, W, tauMax, d.data());
            double sum = 0.0;

            for (int tau = 1; tau <= tauMax; ++tau)
            {
                sum += d[(size_t) tau];
                dn[(size_t) tau] = sum > 1e-12 ? d[(size_t) tau] * tau / sum : 1.0;
            }

            int tau = -1;

            for (int k = tauMin; k < tauMax && tau < 0; ++k)
                if (dn[(size_t) k] < 0.12)
                {
                    tau = k;

                    while (tau + 1 < tauMax && dn[(size_t) tau + 1] < dn[(size_t) tau])
                        ++tau;
                }

            if (tau < 0)
            {
                tau = tauMin;

                for (int k = tauMin; k < tauMax; ++k)
                    if (dn[(size_t) k] < dn[(size_t) tau])
                        tau = k;
            }

            double lag = tau;

            if (1 < tau && tau < tauMax - 1)
            {
                const double a = dn[(size_t) tau - 1], b = dn[(size_t) tau], c = dn[(size_t) tau + 1];
                const double q = a - 2 * b + c;

                if (std::abs (q) > 1e-9)
                    lag = tau + std::clamp (0.5 * (a - c) / q, -0.5, 0.5);
            }

            const double freq = r / std::max (lag, 1.0);
            frames.push_back ({ (float) (69.0 + 12.0 * std::log2 (freq / 440.0)),
                                (float) std::clamp (1.0 - dn[(size_t) tau], 0.0, 1.0) });
        }

        if (frames.empty())
            return none;

        size_t best = 0;

        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i].conf > frames[best].conf)
                best = i;

        int agree = 0;

        for (const auto& f : frames)
            if (f.conf >= 0.75f && std::abs (f.note - frames[best].note) <= 0.7f)
                ++agree;

        RefPitch out;
        out.note = frames[best].note;
        out.confidence = frames[best].conf;

        if (agree <= 1)
            out.confidence *= frames.size() == 1 ? 0.85f : 0.5f;

        return out;
    }

    std::vector<int> refOnsets (const std::vector<float>& x, double R)
    {
        const int F = (int) x.size();
        const int H = std::max (32, (int) std::floor (0.004 * R));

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
        const int G = std::max (2, (int) std::floor (0.07 * R / H));
        std::vector<int> hits;
        int last = -1;

        for (int k = 0; k < F / H; ++k)
        {
            double ref = 0.0;
            const int from = std::max (0, k - 10);

            for (int i = from; i < k; ++i)
                ref += e[(size_t) i];

            if (k > from)
                ref /= k - from;

            if (! (e[(size_t) k] > 2.7 * ref + floorLevel) || (last >= 0 && k - last < G))
                continue;

            int frame = 0;

            if (k > 0)
            {
                const int v = k * H;
                frame = v - H;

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
        const int kind = rnd.nextInt (6);

        if (kind == 5)
            return x;   // silence

        const double f0 = 30.0 * std::pow (2.0, rnd.nextDouble() * 7.0);
        const double f1 = rnd.nextBool() ? f0 : f0 * std::pow (2.0, (rnd.nextInt (13) - 6) / 12.0);
        const int change = rnd.nextInt (std::max (1, frames));
        const int begin = rnd.nextBool() ? 0 : rnd.nextInt (std::max (1, frames / 2));
        const int stop = rnd.nextBool() ? frames : begin + rnd.nextInt (std::max (1, frames - begin));
        const double decay = rnd.nextDouble() * 8.0;
        const double level = std::pow (10.0, -rnd.nextDouble() * 4.5);
        const int partials = 1 + rnd.nextInt (3);
        const float noise = kind == 3 ? (float) level : (kind == 1 ? 0.02f * (float) level : 0.0f);
        double phase = 0.0;

        for (int i = begin; i < stop; ++i)
        {
            const double t = (i - begin) / rate;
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
    const double rates[] { 8000.0, 22050.0, 30000.0, 44100.0, 48000.0, 70000.0, 96000.0, 192000.0 };
    int pitched = 0;

    for (int run = 0; run < 400; ++run)
    {
        const double rate = rates[rnd.nextInt (8)];
        const int frames = rnd.nextInt (8) == 0 ? 300 + rnd.nextInt (3000)
                                                : (int) (rate * (0.05 + rnd.nextDouble() * (rnd.nextBool() ? 1.0 : 7.0)));
        const auto x = signal (rnd, frames, rate);

        float confidence = -1.0f;
        const float note = smp::detectPitch (x.data(), frames, rate, confidence);
        const auto want = refDetect (x, rate);

        SCOPED_TRACE ("run " + juce::String (run) + ", " + juce::String (frames) + " frames at " + juce::String (rate));
        ASSERT_EQ (note, want.note);
        ASSERT_EQ (confidence, want.confidence);
        pitched += want.confidence >= 0.75f ? 1 : 0;
    }

    // The signals reach both sides of the acceptance threshold.
    EXPECT_GT (pitched, 40);
    EXPECT_LT (pitched, 360);
}

TEST (AnalysisReference, OnsetsFollowTheirRules)
{
    juce::Random rnd (77);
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
        ASSERT_EQ (hits, frames > 0 ? refOnsets (x, rate) : std::vector<int> {});
        total += hits.size();
    }

    EXPECT_GT (total, 1000u);
}
