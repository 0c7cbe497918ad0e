#include "VoiceTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The engine's one random generator, heard from outside: which round-robin takes sound, how loud
// the "Random" source makes a voice, when a random LFO moves.

using namespace voicetest;

namespace
{
    constexpr int buses = 4;
    constexpr int pressLength = 1200;   // note-on at 0, note-off at 900, silent again by 1200

    // The real engine with layer L on output bus L, so each layer's level is read apart.
    struct LayerRig
    {
        std::unique_ptr<smp::Engine> engine = std::make_unique<smp::Engine>();
        smp::Controls controls;
        std::array<std::vector<float>, buses> out;

        explicit LayerRig (smp::Instrument inst)
        {
            for (int layer = 0; layer < buses; ++layer)
            {
                inst.layers[(size_t) layer].out = layer;
                inst.layers[(size_t) layer].ampEnv.r = 0.0f;   // each press is silent before the next
            }

            engine->prepare (rate);
            engine->setInstrument (std::make_shared<const smp::Instrument> (inst));
        }

        // Renders n samples; events are timed from the first of them.
        void render (int n, const std::vector<Event>& events = {})
        {
            constexpr int block = 256;
            std::array<std::vector<float>, buses> l, r;

            for (int b = 0; b < buses; ++b)
            {
                l[(size_t) b].resize (block);
                r[(size_t) b].resize (block);
            }

            for (int done = 0; done < n; done += block)
            {
                const int len = std::min (block, n - done);
                juce::MidiBuffer midi;

                for (const auto& e : events)
                    if (e.at >= done && e.at < done + len)
                        midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.at - done);

                float* lp[8] {};
                float* rp[8] {};

                for (int b = 0; b < buses; ++b)
                {
                    lp[b] = l[(size_t) b].data();
                    rp[b] = r[(size_t) b].data();
                }

                engine->process (lp, rp, buses, len, midi, controls);

                for (int b = 0; b < buses; ++b)
                    out[(size_t) b].insert (out[(size_t) b].end(), l[(size_t) b].begin(), l[(size_t) b].begin() + len);
            }
        }

        // One short note; the level of each layer's bus while it holds.
        std::array<float, buses> press (int note = 60)
        {
            const auto at = out[0].size();
            render (pressLength, { noteOnAt (0, note), noteOffAt (900, note) });
            std::array<float, buses> level {};

            for (size_t b = 0; b < (size_t) buses; ++b)
                level[b] = out[b][at + 800];

            return level;
        }
    };

    // A zone answering note 60 with a steady level, one take of its layer's round robin
    // (0: sounds at every note).
    smp::Zone takeZone (int layer, int take, float level)
    {
        auto z = zoneFor (dcSample (level, 4800), layer);
        z.lo = z.hi = 60;
        z.rr = take;
        z.loop = smp::loopmode::loop;
        z.ls = 0;
        z.le = 4800;
        return z;
    }

    // The takes heard in a level made of take levels unit x 1, 2, 4, ...: bit t - 1 for take t.
    int takesIn (float level, float unit)
    {
        return (int) std::lround (level / (unit * 0.99999f));   // 0.99999: the centre pan's gain
    }
}

TEST (VoiceRandom, RandomRoundRobinPlaysEveryTakeInNoFixedOrder)
{
    // "Random" layers 0 and 2 beside an "In turn" layer 1; take levels are powers of two, so
    // every set of takes that sounds together gives a level of its own.
    smp::Instrument inst;
    inst.layers[0].rrMode = smp::rrmode::random;
    inst.layers[1].rrMode = smp::rrmode::inTurn;
    inst.layers[2].rrMode = smp::rrmode::random;

    for (int take = 1; take <= 3; ++take)
        inst.zones.push_back (takeZone (0, take, 0.01f * (float) (1 << (take - 1))));

    for (int take = 1; take <= 2; ++take)
    {
        inst.zones.push_back (takeZone (1, take, 0.01f * (float) (1 << (take - 1))));
        inst.zones.push_back (takeZone (2, take, 0.01f * (float) (1 << (take - 1))));
    }

    LayerRig rig (inst);
    constexpr int presses = 300;
    std::vector<int> heard[3];

    for (int p = 0; p < presses; ++p)
    {
        const auto level = rig.press();

        for (size_t layer = 0; layer < 3; ++layer)
        {
            const int bits = takesIn (level[layer], 0.01f);
            ASSERT_TRUE (bits == 1 || bits == 2 || bits == 4) << "press " << p << " layer " << layer
                                                                << ": one take sounds, not " << bits;
            heard[layer].push_back (bits == 4 ? 3 : bits);
        }
    }

    // "In turn" keeps its cycle whatever the other layers draw.
    for (int p = 0; p < presses; ++p)
        ASSERT_EQ (heard[1][(size_t) p], p % 2 + 1) << "press " << p;

    // Each "Random" take comes about equally often, repeats happen (no cycle), and the two
    // random layers choose apart from each other.
    struct Case { size_t layer; int takes; };

    for (const auto& c : { Case { 0, 3 }, Case { 2, 2 } })
    {
        std::map<int, int> count;
        int repeats = 0;

        for (int p = 0; p < presses; ++p)
        {
            ++count[heard[c.layer][(size_t) p]];

            if (p > 0 && heard[c.layer][(size_t) p] == heard[c.layer][(size_t) p - 1])
                ++repeats;
        }

        const int expected = presses / c.takes;

        for (int take = 1; take <= c.takes; ++take)
        {
            EXPECT_GT (count[take], expected * 2 / 3) << "layer " << c.layer << " take " << take;
            EXPECT_LT (count[take], expected * 4 / 3) << "layer " << c.layer << " take " << take;
        }

        EXPECT_GT (repeats, (presses / c.takes) / 2) << "layer " << c.layer;
    }

    std::map<std::pair<int, int>, int> together;

    for (int p = 0; p < presses; ++p)
        ++together[{ heard[0][(size_t) p], heard[2][(size_t) p] }];

    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 2; ++b)
            EXPECT_GT (together[std::make_pair (a, b)], presses / 12) << a << " with " << b;
}

TEST (VoiceRandom, RoundRobinVoicesAndLfosDrawFromOneGenerator)
{
    // A "Random" layer of 64 takes, its take read from its level. Next to it, in other
    // instruments, a voice that sounds at every note (drawing its own values at note-on) or
    // random LFOs that wrap while the notes sound (drawing at every wrap).
    smp::Instrument alone;
    alone.layers[0].rrMode = smp::rrmode::random;

    for (int take = 1; take <= 64; ++take)
        alone.zones.push_back (takeZone (0, take, 0.005f * (float) take));

    auto withVoice = alone;
    withVoice.zones.push_back (takeZone (1, 0, 0.1f));

    auto withLfos = alone;
    withLfos.lfos[0] = { smp::lfoshape::randomSteps, 200.0f, 0, true };
    withLfos.lfos[1] = { smp::lfoshape::randomSmooth, 130.0f, 0, true };

    auto takesOf = [] (const smp::Instrument& inst)
    {
        LayerRig rig (inst);
        std::vector<int> takes;

        for (int p = 0; p < 40; ++p)
            takes.push_back (takesIn (rig.press()[0], 0.005f));

        return takes;
    };

    const auto a = takesOf (alone), b = takesOf (withVoice), c = takesOf (withLfos);

    for (const auto& t : { a, b, c })
        for (const int take : t)
            ASSERT_TRUE (take >= 1 && take <= 64) << take;

    // The first note-on draws its round-robin take before any voice draws: all three agree.
    EXPECT_EQ (b[0], a[0]);
    EXPECT_EQ (c[0], a[0]);

    // After that the other draws move the shared generator on, and the takes part ways.
    EXPECT_NE (b, a);
    EXPECT_NE (c, a);
    EXPECT_NE (b, c);
}

TEST (VoiceRandom, EachVoiceDrawsItsOwnRandomValue)
{
    // "Random" -> "Volume" at amount 1 scales a voice by a value drawn at its note-on, spread
    // over 0..1 and held for the whole note. Two voices of one note draw apart.
    smp::Instrument inst;
    inst.mods[0] = { smp::modsrc::random, smp::moddst::volume, 1.0f };
    inst.zones = { takeZone (0, 0, 0.5f), takeZone (1, 0, 0.5f) };
    LayerRig rig (inst);

    std::vector<float> levels;

    for (int p = 0; p < 200; ++p)
    {
        const auto at = rig.out[0].size();
        const auto level = rig.press();

        for (size_t layer = 0; layer < 2; ++layer)
        {
            ASSERT_GE (level[layer], 0.0f);
            ASSERT_LE (level[layer], 0.5f);
            ASSERT_NEAR (rig.out[layer][at + 300], level[layer], 1e-6f) << "held through the note";
        }

        EXPECT_GT (std::abs (level[0] - level[1]), 1e-4f) << "press " << p;
        levels.push_back (level[0]);
        levels.push_back (level[1]);
    }

    double mean = 0.0;

    for (const float l : levels)
        mean += l / (double) levels.size();

    EXPECT_NEAR (mean, 0.25, 0.03);
    EXPECT_LT (*std::min_element (levels.begin(), levels.end()), 0.03f);
    EXPECT_GT (*std::max_element (levels.begin(), levels.end()), 0.47f);
}

TEST (VoiceRandom, RandomStepsMoveOnlyWhenTheLfoWraps)
{
    // LFO 1 "Random Steps" at 10 Hz on the volume: a new level every 4800 samples (the step
    // moves at the chunk where the phase wraps), steady in between.
    smp::Instrument inst;
    inst.lfos[0] = { smp::lfoshape::randomSteps, 10.0f, 0, true };
    inst.mods[0] = { smp::modsrc::lfo1, smp::moddst::volume, 1.0f };
    auto z = zoneFor (dcSample (0.5f, 48000));
    z.loop = smp::loopmode::loop;
    z.le = 48000;
    inst.zones.push_back (z);

    LayerRig rig (inst);
    rig.render (48000, { noteOnAt (0, 60) });
    const auto& x = rig.out[0];

    // Where the level moves, after the attack; a move ramps across one 32-sample chunk.
    std::vector<int> moves;

    for (int i = 200; i < 48000; ++i)
        if (std::abs (x[(size_t) i] - x[(size_t) i - 1]) > 1e-6f && (moves.empty() || i - moves.back() > 32))
            moves.push_back (i);

    ASSERT_GE (moves.size(), 9u);
    ASSERT_LE (moves.size(), 10u);

    std::set<int> plateaus;

    for (size_t k = 0; k < moves.size(); ++k)
    {
        if (k > 0)
            EXPECT_NEAR (moves[k] - moves[k - 1], 4800, 32) << "move " << k;

        plateaus.insert ((int) std::lround (x[(size_t) moves[k] + 100] * 1000.0f));
    }

    EXPECT_NEAR (moves[0], 4800, 32);
    EXPECT_GE (plateaus.size(), moves.size() - 1);   // each step a new value
}

TEST (VoiceRandom, AFreshEngineSoundsTheSameOrderEveryRun)
{
    // The generator starts from a fixed seed, so a fresh engine plays the same takes at the same
    // levels on every run and machine. Zones are listed with layer C first and a voice that
    // sounds at every note in between; random LFOs wrap while the notes sound, and layer D's
    // level follows its voice's random value and LFO 1. Any change to the generator, the take
    // rule or the order of the draws (the round robin in layer order, then each started voice in
    // zone order, then the LFOs' wraps, LFO 1 first, voice by voice) changes what is heard.
    smp::Instrument inst;
    inst.layers[0].rrMode = smp::rrmode::random;
    inst.layers[1].rrMode = smp::rrmode::inTurn;
    inst.layers[2].rrMode = smp::rrmode::random;
    inst.lfos[0] = { smp::lfoshape::randomSteps, 200.0f, 0, true };
    inst.lfos[1] = { smp::lfoshape::randomSmooth, 200.0f, 0, true };   // wraps with LFO 1
    inst.mods[0] = { smp::modsrc::random, smp::moddst::layerVolumeA + 3, 1.0f };
    inst.mods[1] = { smp::modsrc::lfo1, smp::moddst::layerVolumeA + 3, 1.0f };

    inst.zones = { takeZone (2, 2, 0.02f), takeZone (2, 1, 0.01f), takeZone (3, 0, 0.5f),
                   takeZone (0, 1, 0.01f), takeZone (0, 2, 0.02f), takeZone (0, 3, 0.03f),
                   takeZone (1, 1, 0.01f), takeZone (1, 2, 0.02f) };

    struct Heard { int takeA, takeB, takeC; float levelD; };

    const Heard expected[] {
        { 1, 1, 2, 0.082633f }, { 3, 2, 1, 0.000150f }, { 2, 1, 1, 0.189780f },
        { 1, 2, 2, 0.034881f }, { 2, 1, 2, 0.137569f }, { 2, 2, 1, 0.034167f },
        { 2, 1, 1, 0.157325f }, { 2, 2, 1, 0.171604f }, { 2, 1, 1, 0.023844f },
        { 1, 2, 2, 0.404121f }, { 3, 1, 1, 0.179316f }, { 3, 2, 2, 0.137408f },
    };

    LayerRig rig (inst);

    for (size_t p = 0; p < std::size (expected); ++p)
    {
        const auto level = rig.press();
        const Heard h { takesIn (level[0], 0.01f), takesIn (level[1], 0.01f), takesIn (level[2], 0.01f), level[3] };
        EXPECT_EQ (h.takeA, expected[p].takeA) << "press " << p;
        EXPECT_EQ (h.takeB, expected[p].takeB) << "press " << p;
        EXPECT_EQ (h.takeC, expected[p].takeC) << "press " << p;
        EXPECT_NEAR (h.levelD, expected[p].levelD, 2e-6f) << "press " << p;
    }
}
