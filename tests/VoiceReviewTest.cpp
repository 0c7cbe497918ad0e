#include "VoiceTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace voicetest;

namespace
{
    // The engine's generator as the product documents it: xorshift32 from the same seed.
    struct Xorshift
    {
        uint32_t x = 0x5a17f0e5u;

        float uniform()
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return (float) x * 2.3283064365386963e-10f;
        }

        float bipolar() { return 2.0f * uniform() - 1.0f; }
    };

    smp::Zone takeZone (int layer, int rr, float level)
    {
        auto z = zoneFor (dcSample (level, 4800), layer);
        z.lo = z.hi = 60;
        z.rr = rr;
        z.loop = 1;
        z.ls = 0;
        z.le = 4800;
        return z;
    }
}

// One generator serves the "Random" round robin, each voice's random value and LFO targets and
// the LFOs' wraps, in the order those draws happen: the round-robin draws of the layers in layer
// order, then per started voice (in zone order) its random value and four LFO targets; while
// rendering, every wrap of LFO 1 then LFO 2 of each voice in slot order.
TEST (VoiceReview, OneGeneratorDrawsInTheDocumentedOrder)
{
    smp::Instrument inst;
    inst.layers[0].rrMode = 1;   // "Random", three takes
    inst.layers[1].rrMode = 0;   // "In turn": no draw
    inst.layers[2].rrMode = 1;   // "Random", two takes and an always-playing zone
    inst.lfos[0] = { 5, 40.0f, 0, true };
    inst.lfos[1] = { 6, 20.0f, 0, true };   // often wraps in the same chunk as LFO 1

    // Zones listed with layer 2 first, so that zone order and layer order differ.
    inst.zones = { takeZone (2, 2, 0.011f), takeZone (2, 0, 0.012f), takeZone (2, 1, 0.013f),
                   takeZone (0, 1, 0.021f), takeZone (0, 2, 0.022f), takeZone (0, 3, 0.023f),
                   takeZone (1, 1, 0.031f), takeZone (1, 2, 0.032f) };

    std::map<const smp::SampleData*, size_t> zoneOfSample;

    for (size_t i = 0; i < inst.zones.size(); ++i)
        zoneOfSample[inst.zones[i].sample.get()] = i;

    Rig rig;
    rig.blockSize = 32;
    rig.play (inst);

    Xorshift gen;
    int inTurn = 0;
    std::set<int> takesHeard[3];

    struct Expected { float random, lfoValue[2], lfoPrev[2]; };

    for (int press = 0; press < 12; ++press)
    {
        // Draws of the note-on: layer 0, then layer 2; then the started zones in list order.
        const int take0 = (int) (3.0f * gen.uniform()) % 3 + 1;
        const int take2 = (int) (2.0f * gen.uniform()) % 2 + 1;
        const int take1 = inTurn++ % 2 + 1;
        takesHeard[0].insert (take0);
        takesHeard[2].insert (take2);

        std::map<size_t, Expected> started;

        for (size_t i = 0; i < inst.zones.size(); ++i)
        {
            const auto& z = inst.zones[i];
            const int take = z.layer == 0 ? take0 : z.layer == 1 ? take1 : take2;

            if (z.rr != 0 && z.rr != take)
                continue;

            Expected e;
            e.random = gen.bipolar();
            e.lfoValue[0] = gen.bipolar();
            e.lfoPrev[0] = gen.bipolar();
            e.lfoValue[1] = gen.bipolar();
            e.lfoPrev[1] = gen.bipolar();
            started[i] = e;
        }

        // Each press is followed by chunks in which the LFOs of all voices wrap now and then; the
        // default limit of 32 voices fades the oldest as the presses go on.
        for (int chunk = 0; chunk < 40; ++chunk)
        {
            std::array<std::array<float, 2>, smp::Engine::maxVoices> phaseBefore {}, valueBefore {};
            std::array<bool, smp::Engine::maxVoices> wasActive {};

            for (size_t s = 0; s < rig.engine->voices.size(); ++s)
            {
                phaseBefore[s] = rig.engine->voices[s].lfoPhase;
                valueBefore[s] = rig.engine->voices[s].lfoValue;
                wasActive[s] = rig.engine->voices[s].active;
            }

            const uint64_t newestBefore = rig.engine->startCounter;
            const int at = rig.now();
            rig.render (32, chunk == 0 ? std::vector<Event> { noteOnAt (at, 60) } : std::vector<Event> {});

            for (size_t s = 0; s < rig.engine->voices.size(); ++s)
            {
                const auto& v = rig.engine->voices[s];

                // A voice that ended in this chunk (the poly limit fades the oldest) ran its LFOs too.
                if (! v.active && ! wasActive[s])
                    continue;

                if (v.active && v.stamp > newestBefore)
                {
                    const size_t zone = zoneOfSample.at (v.sample.get());
                    ASSERT_EQ (started.count (zone), 1u) << "press " << press << ": zone " << zone << " should not sound";
                    const auto& e = started[zone];
                    EXPECT_EQ (v.random, e.random) << "press " << press << " zone " << zone;

                    // Too slow to wrap in their first chunk: the note-on targets are still there.
                    for (size_t i = 0; i < 2; ++i)
                    {
                        EXPECT_EQ (v.lfoValue[i], e.lfoValue[i]) << "press " << press << " zone " << zone;
                        EXPECT_EQ (v.lfoPrev[i], e.lfoPrev[i]) << "press " << press << " zone " << zone;
                    }

                    continue;
                }

                // A wrap in this chunk took the next value, LFO 1 before LFO 2, slots in order.
                for (size_t i = 0; i < 2; ++i)
                {
                    if (v.lfoPhase[i] >= phaseBefore[s][i])
                        continue;

                    EXPECT_EQ (v.lfoPrev[i], valueBefore[s][i]) << "slot " << s << " lfo " << i;
                    EXPECT_EQ (v.lfoValue[i], gen.bipolar()) << "press " << press << " slot " << s << " lfo " << i;
                }
            }

            ASSERT_EQ (rig.engine->rng, gen.x) << "press " << press << " chunk " << chunk;
        }
    }

    // The presses met every take of both "Random" layers.
    EXPECT_EQ (takesHeard[0].size(), 3u);
    EXPECT_EQ (takesHeard[2].size(), 2u);
}

// "Sample Start" is limited at 0.98 of the play range, placed in double precision.
TEST (VoiceReview, SampleStartLimitLandsExactly)
{
    struct Case { int start, end; float amount; double offset; };

    for (const auto& c : { Case { 1000, 11000, 1.0f, 0.98 }, Case { 0, 3000000, 0.7f, 0.98 },
                           Case { 5, 3000005, 0.5f, 0.5 } })
    {
        smp::Instrument inst;
        inst.mods[0] = { 4, 6, c.amount };   // Velocity -> Sample Start
        inst.mods[1] = { 10, 6, c.amount };  // Macro 1 -> Sample Start
        auto z = zoneFor (dcSample (0.1f, c.end + 10));
        z.start = c.start;
        z.end = c.end;
        inst.zones.push_back (z);

        Rig rig;
        rig.controls.macros[0] = c.offset < 0.9 ? 0.0f : 1.0f;
        rig.play (inst);
        rig.render (32, { noteOnAt (0, 60, 127) });
        const auto* v = rig.voiceWithNote (60);
        ASSERT_NE (v, nullptr);

        const double range = (double) (c.end - c.start);
        const double expected = (double) c.start + range * (c.offset < 0.9 ? (double) (c.amount * (127 * 0.0078740157f)) : c.offset);
        EXPECT_NEAR (v->stretchPos, expected, 1e-9 * range) << c.end;
        EXPECT_NEAR (v->pos, expected + 32.0, 1e-9 * range) << c.end;
    }
}
