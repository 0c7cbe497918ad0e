#include "FxTestRig.h"

#include <gtest/gtest.h>

using namespace morvin_test;
using T = qd::SendFx;

namespace
{

constexpr double rate = 48000.0;

// T60 from the energy-decay curve between -5 and -35 dB, measured below
// 150 Hz, where the damping does not act and the network alone sets the decay.
double measureT60 (Stereo out)
{
    const auto a = (float) std::exp (-2.0 * 3.14159265358979 * 150.0 / rate);

    for (auto* ch : { &out.l, &out.r })
    {
        float s1 = 0.0f, s2 = 0.0f;

        for (auto& x : *ch)
        {
            s1 = x * (1.0f - a) + s1 * a;
            s2 = s1 * (1.0f - a) + s2 * a;
            x = s2;
        }
    }

    const size_t n = out.size();
    std::vector<double> edc (n + 1, 0.0);

    for (size_t i = n; i-- > 0;)
        edc[i] = edc[i + 1] + (double) out.l[i] * out.l[i] + (double) out.r[i] * out.r[i];

    double t5 = -1.0;

    for (size_t i = 0; i < n; ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / edc[0] + 1e-300);

        if (t5 < 0.0 && db <= -5.0)
            t5 = (double) i / rate;

        if (db <= -35.0)
            return 2.0 * ((double) i / rate - t5);
    }

    return 0.0;
}

// Energy of x[from..to) at one frequency (Goertzel).
double toneEnergy (const std::vector<float>& x, size_t from, size_t to, double hz)
{
    const double w = 2.0 * 3.14159265358979 * hz / rate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;

    for (size_t i = from; i < to; ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }

    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

} // namespace

TEST (FxReverb, TailDecaysByItsT60)
{
    // T60 = 0.15 + scale x DECAY^2 with each type's own scale.
    struct Case { int type; std::array<float, 4> p; double t60; };

    const Case cases[] {
        { T::room,    { 0.5f, 1.0f, 0.0f, 0.0f }, 0.15 + 2.5 },
        { T::room,    { 0.0f, 0.4f, 0.0f, 0.5f }, 0.15 + 2.5 * 0.16 },
        { T::hall,    { 0.5f, 0.5f, 0.0f, 0.0f }, 0.15 + 10.0 * 0.25 },
        { T::hall,    { 1.0f, 0.2f, 0.0f, 1.0f }, 0.15 + 10.0 * 0.04 },
        { T::plate,   { 0.5f, 0.6f, 0.0f, 0.0f }, 0.15 + 6.0 * 0.36 },
        { T::spring,  { 0.5f, 0.8f, 1.0f, 0.5f }, 0.15 + 4.0 * 0.64 },
        { T::shimmer, { 0.5f, 0.4f, 0.0f, 0.0f }, 0.15 + 14.0 * 0.16 },
        { T::cloud,   { 0.5f, 0.3f, 0.0f, 0.0f }, 0.15 + 30.0 * 0.09 },
        { T::cloud,   { 0.2f, 0.6f, 0.0f, 1.0f }, 0.15 + 30.0 * 0.36 },
    };

    for (const auto& c : cases)
    {
        FxRig rig (c.type, c.p);
        const auto out = rig.run (impulse ((size_t) (rate * c.t60 * 1.5), 0));
        EXPECT_NEAR (measureT60 (out), c.t60, c.t60 * 0.05) << "type " << c.type;
    }
}

TEST (FxReverb, GatedVerbClosesAfterItsHold)
{
    // GATE 0 holds 40 ms after the last peak above the threshold; the gate
    // then closes with a 12 ms time constant. GATE 1 holds 640 ms.
    const auto in = impulse ((size_t) rate, 0);

    FxRig shortGate (T::gatedVerb, { 0.5f, 0.0f, 0.5f, 0.0f });
    const auto s = shortGate.run (in);
    const float early = peakOf (s.l, 0, 1920);
    EXPECT_GT (early, 0.01f);
    EXPECT_LT (peakOf (s.l, 7200, 48000), early * 1e-3f);   // 150 ms on: more than 60 dB down

    FxRig longGate (T::gatedVerb, { 0.5f, 1.0f, 0.5f, 0.0f });
    const auto l = longGate.run (in);
    EXPECT_GT (peakOf (l.l, 24000, 28800), peakOf (l.l, 0, 1920) * 0.03f);   // still open at 0.5 s
    EXPECT_LT (peakOf (l.l, 40000, 48000), peakOf (l.l, 0, 1920) * 1e-3f);   // closed by 0.83 s

    // A threshold above the input keeps the gate shut.
    FxRig deaf (T::gatedVerb, { 0.5f, 1.0f, 0.5f, 1.0f });
    EXPECT_EQ (peakOf (deaf.run (impulse ((size_t) rate, 0, 0.2f)).l), 0.0f);
}

TEST (FxReverb, RoomPreDelayDelaysTheWholeTail)
{
    // PRE-DLY 0 feeds the diffusers directly; 1 delays them by 80 ms. The
    // line modulation keeps the tails from being exact copies, so the delay
    // is found by cross-correlation.
    auto tail = [] (float preDelay)
    {
        FxRig rig (T::room, { 0.5f, 0.5f, 0.5f, preDelay });
        return rig.run (impulse (16000, 0)).l;
    };

    const auto direct = tail (0.0f);

    for (const auto& c : { std::pair<float, int> { 1.0f, 3840 }, std::pair<float, int> { 0.5f, 1920 } })
    {
        const auto delayed = tail (c.first);
        int bestLag = 0;
        double best = 0.0;

        for (int lag = 0; lag < 4000; ++lag)
        {
            double r = 0.0;

            for (size_t i = 0; i + (size_t) lag < delayed.size() && i < 8000; ++i)
                r += (double) direct[i] * delayed[i + (size_t) lag];

            if (r > best)
            {
                best = r;
                bestLag = lag;
            }
        }

        EXPECT_NEAR (bestLag, c.second, 2) << c.first;
        EXPECT_EQ (peakOf (delayed, 0, (size_t) c.second), 0.0f);
    }
}

TEST (FxReverb, ShimmerFeedsTheTailBackAnOctaveUp)
{
    // A 220 Hz burst: with SHIMMER up the tail gains 440 Hz and 880 Hz.
    Stereo in ((size_t) (rate * 3));

    for (size_t i = 0; i < 9600; ++i)
        in.l[i] = in.r[i] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * (double) i / rate);

    FxRig plain (T::shimmer, { 0.5f, 0.6f, 0.2f, 0.0f });
    FxRig bright (T::shimmer, { 0.5f, 0.6f, 0.2f, 1.0f });
    const auto a = plain.run (in);
    const auto b = bright.run (in);

    const size_t from = 48000, to = 96000;
    const double plainRatio = toneEnergy (a.l, from, to, 440.0) / toneEnergy (a.l, from, to, 220.0);
    const double brightRatio = toneEnergy (b.l, from, to, 440.0) / toneEnergy (b.l, from, to, 220.0);
    EXPECT_GT (brightRatio, 20.0 * plainRatio);
    EXPECT_GT (toneEnergy (b.l, from, to, 880.0), 10.0 * toneEnergy (a.l, from, to, 880.0));
}

TEST (FxReverb, TypesDifferInTheirTails)
{
    // Same settings, seven different rooms: no two tails alike.
    std::vector<Stereo> tails;

    for (int type = T::room; type <= T::cloud; ++type)
    {
        FxRig rig (type, { 0.5f, 0.5f, 0.5f, 0.5f });
        tails.push_back (rig.run (impulse (24000, 0)));
    }

    for (size_t a = 0; a < tails.size(); ++a)
        for (size_t b = a + 1; b < tails.size(); ++b)
            EXPECT_NE (tails[a].l, tails[b].l) << a << " vs " << b;
}
