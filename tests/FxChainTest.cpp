#include "AllocCounter.h"
#include "FxTestRig.h"
#include "engine/SampEngine.h"

#include <gtest/gtest.h>

using namespace morvin_test;
using T = qd::SendFx;

namespace
{

constexpr int blockSize = 256;

struct ChainRig
{
    std::unique_ptr<smp::Engine> engine = std::make_unique<smp::Engine>();
    smp::Instrument inst;
    smp::Controls controls;
    Noise noise;

    ChainRig() { engine->prepare (48000.0); }

    void setSlot (int s, int type, float amount, std::array<float, 4> p = { 0.5f, 0.5f, 0.5f, 0.5f })
    {
        inst.fx[(size_t) s].type = type;
        inst.fx[(size_t) s].p = p;
        controls.fxAmount[(size_t) s] = amount;
    }

    Stereo noiseBlock (float amp = 0.5f)
    {
        Stereo b (blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            b.l[(size_t) i] = noise.next (amp);
            b.r[(size_t) i] = noise.next (amp);
        }

        return b;
    }

    // Runs the chain on a copy of `dry` and returns the bus as the chain left it.
    Stereo run (const Stereo& dry)
    {
        Stereo bus = dry;
        engine->runEffects (inst, controls, bus.l.data(), bus.r.data(), (int) bus.size());
        return bus;
    }
};

// What one slot does to the bus, computed from a separate unit of the same type.
Stereo mixReference (qd::SendFx& unit, const Stereo& dry, int type, const std::array<float, 4>& p,
                     float from, float to)
{
    Stereo wet (dry.size()), out = dry;
    unit.process (dry.l.data(), dry.r.data(), wet.l.data(), wet.r.data(), (int) dry.size(), type, p.data(), 120.0);
    const float step = (to - from) / (float) dry.size();

    for (size_t i = 0; i < dry.size(); ++i)
    {
        const float level = from + (float) (i + 1) * step;

        if (type < T::firstInsertType)
        {
            out.l[i] += wet.l[i] * level;
            out.r[i] += wet.r[i] * level;
        }
        else
        {
            out.l[i] += (wet.l[i] - out.l[i]) * level;
            out.r[i] += (wet.r[i] - out.r[i]) * level;
        }
    }

    return out;
}

void expectSame (const Stereo& a, const Stereo& b, float tolerance = 1e-6f)
{
    ASSERT_EQ (a.size(), b.size());

    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_NEAR (a.l[i], b.l[i], tolerance) << "sample " << i;
        ASSERT_NEAR (a.r[i], b.r[i], tolerance) << "sample " << i;
    }
}

bool sameState (const qd::SendFx& a, const qd::SendFx& b)
{
    for (size_t k = 0; k < 8; ++k)
        if (a.fdn[k].buf != b.fdn[k].buf || a.fdn[k].pos != b.fdn[k].pos)
            return false;

    return a.fdnLp == b.fdnLp && a.revPhase == b.revPhase && a.dly[0].buf == b.dly[0].buf
        && a.currentType == b.currentType;
}

} // namespace

TEST (FxChain, SendAddsTheWetSignalAndInsertCrossFades)
{
    // Hall (send) adds its wet signal to the unchanged dry one; Bitcrusher
    // (insert) replaces the bus at level 1 and gives half of each at 0.5.
    // The level ramps up from 0 over the first block.
    struct Case { int type; float amount; };

    for (const auto c : { Case { T::hall, 1.0f }, Case { T::hall, 0.5f }, Case { T::bitcrusher, 1.0f },
                          Case { T::bitcrusher, 0.5f }, Case { T::pingPong, 0.8f }, Case { T::resonatorType, 0.3f } })
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + " amount " + std::to_string (c.amount));
        ChainRig rig;
        const std::array<float, 4> p { 0.1f, 0.7f, 0.4f, 0.6f };
        rig.setSlot (1, c.type, c.amount, p);

        qd::SendFx reference;
        reference.prepare (48000.0);
        float level = 0.0f;

        for (int b = 0; b < 4; ++b)
        {
            const auto dry = rig.noiseBlock();
            expectSame (rig.run (dry), mixReference (reference, dry, c.type, p, level, c.amount));
            level = c.amount;
        }

        EXPECT_FLOAT_EQ (rig.engine->fxLevel[1], c.amount);
    }
}

TEST (FxChain, SlotsRunInSeriesFromFx1)
{
    ChainRig rig;
    const int types[4] { T::bitcrusher, T::stereoDelay, T::chorusType, T::room };
    const float amounts[4] { 1.0f, 0.5f, 0.7f, 0.3f };
    const std::array<float, 4> p { 0.0f, 0.6f, 0.3f, 0.8f };

    for (int s = 0; s < 4; ++s)
        rig.setSlot (s, types[s], amounts[s], p);

    std::array<qd::SendFx, 4> reference;

    for (auto& r : reference)
        r.prepare (48000.0);

    for (int b = 0; b < 6; ++b)
    {
        const auto dry = rig.noiseBlock();
        auto expected = dry;

        for (size_t s = 0; s < 4; ++s)
            expected = mixReference (reference[s], expected, types[s], p, b == 0 ? 0.0f : amounts[s], amounts[s]);

        expectSame (rig.run (dry), expected, 1e-5f);
    }
}

TEST (FxChain, AmountZeroFreezesTheTail)
{
    // The level ramps down over one block; after that the slot is not run,
    // its lines keep the tail, and it resumes from there.
    ChainRig rig;
    rig.setSlot (0, T::hall, 1.0f);
    rig.run (impulse (blockSize, 0));

    for (int b = 0; b < 20; ++b)
        rig.run (Stereo (blockSize));

    rig.controls.fxAmount[0] = 0.0f;
    const auto fading = rig.run (Stereo (blockSize));
    EXPECT_GT (peakOf (fading.l), 0.0f);
    EXPECT_EQ (rig.engine->fxLevel[0], 0.0f);

    const qd::SendFx frozen = rig.engine->fx[0];

    for (int b = 0; b < 10; ++b)
    {
        const auto dry = rig.noiseBlock();
        expectSame (rig.run (dry), dry, 0.0f);   // the bus passes untouched
    }

    EXPECT_TRUE (sameState (rig.engine->fx[0], frozen));

    // Raised again, the slot picks up the frozen tail, ramping up from 0.
    rig.controls.fxAmount[0] = 1.0f;
    qd::SendFx reference = frozen;
    const Stereo silence (blockSize);
    const auto resumed = rig.run (silence);
    expectSame (resumed, mixReference (reference, silence, T::hall, rig.inst.fx[0].p, 0.0f, 1.0f));
    EXPECT_GT (peakOf (resumed.l), 1e-4f);
}

TEST (FxChain, EmptySlotKeepsStateAndATypeChangeClears)
{
    ChainRig rig;
    rig.setSlot (2, T::hall, 1.0f);
    rig.run (impulse (blockSize, 0));

    for (int b = 0; b < 10; ++b)
        rig.run (Stereo (blockSize));

    // Hall -> empty -> Hall: nothing is cleared, the tail carries on.
    const qd::SendFx before = rig.engine->fx[2];
    rig.inst.fx[2].type = -1;

    for (int b = 0; b < 5; ++b)
    {
        const auto dry = rig.noiseBlock();
        expectSame (rig.run (dry), dry, 0.0f);
        EXPECT_EQ (rig.engine->fxLevel[2], 0.0f);
    }

    EXPECT_TRUE (sameState (rig.engine->fx[2], before));

    rig.inst.fx[2].type = T::hall;
    qd::SendFx reference = before;
    const Stereo silence (blockSize);
    const auto back = rig.run (silence);
    expectSame (back, mixReference (reference, silence, T::hall, rig.inst.fx[2].p, 0.0f, 1.0f));
    EXPECT_GT (peakOf (back.r), 1e-4f);

    // Hall -> Room: cleared before the first Room block, so no Hall tail
    // leaks into the Room.
    rig.inst.fx[2].type = T::room;
    EXPECT_EQ (peakOf (rig.run (silence).l), 0.0f);
    EXPECT_EQ (rig.engine->fx[2].currentType, (int) T::room);

    for (const auto& line : rig.engine->fx[2].fdn)
        EXPECT_EQ (peakOf (line.buf), 0.0f);
}

TEST (FxChain, ModulationRowsMoveTheSlotLevel)
{
    struct Case
    {
        const char* what;
        int src, dst;
        float amt, fxAmount;
        int slot;
        float expected;
    };

    const Case cases[] {
        { "macro closes slot 2 at full amount", 11, 11, -1.0f, 1.0f, 1, 0.0f },
        { "an LFO has no block-wide value", 1, 11, 1.0f, 0.25f, 1, 0.25f },
        { "mod envelope, velocity, key, random count as 0", 3, 10, 1.0f, 0.25f, 0, 0.25f },
        { "mod wheel", 6, 10, 0.5f, 0.1f, 0, 0.5f },
        { "pressure", 7, 12, 1.0f, 0.0f, 2, 0.5f },
        { "slide", 8, 13, -0.5f, 0.5f, 3, 0.4f },
        { "clamped to 1", 10, 13, 1.0f, 0.9f, 3, 1.0f },
        { "other destinations leave the slot alone", 10, 2, 1.0f, 0.3f, 0, 0.3f },
        { "a row with amount 0 is skipped", 10, 10, 0.0f, 0.3f, 0, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainRig rig;
        rig.engine->modWheel = 0.8f;
        rig.engine->pressure[1] = 0.5f;
        rig.engine->slide[1] = 0.2f;
        rig.controls.macros = { 0.6f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        rig.setSlot (c.slot, T::plate, c.fxAmount);
        rig.inst.mods[5] = { c.src, c.dst, c.amt };

        rig.run (rig.noiseBlock());
        EXPECT_FLOAT_EQ (rig.engine->fxLevel[(size_t) c.slot], c.expected);

        if (c.expected == 0.0f)
        {
            EXPECT_EQ (rig.engine->fx[(size_t) c.slot].currentType, -1);   // never ran
        }
    }

    // Rows add up.
    ChainRig rig;
    rig.controls.macros[0] = 1.0f;
    rig.controls.macros[1] = 1.0f;
    rig.setSlot (0, T::chorusType, 0.1f);
    rig.inst.mods[0] = { 10, 10, 0.2f };
    rig.inst.mods[15] = { 11, 10, 0.3f };
    rig.run (rig.noiseBlock());
    EXPECT_FLOAT_EQ (rig.engine->fxLevel[0], 0.6f);
}

TEST (FxChain, UnpreparedOrOddSlotsAreSafe)
{
    // An engine that was never prepared has no lines yet: its slots give
    // nothing rather than reading empty buffers.
    auto engine = std::make_unique<smp::Engine>();
    smp::Instrument inst;
    smp::Controls controls;
    inst.fx[0].type = T::hall;
    inst.fx[1].type = 22;   // not a type: treated as empty
    inst.fx[2].type = T::stereoDelay;
    inst.fx[2].p = { 7.0f, 5.0f, -3.0f, std::nanf ("") };   // settings far out of range
    controls.fxAmount = { 1.0f, 1.0f, 1.0f, 1.0f };
    controls.bpm = std::nan ("");

    Stereo bus (blockSize);
    bus.l[0] = bus.r[0] = 1.0f;
    engine->runEffects (inst, controls, bus.l.data(), bus.r.data(), blockSize);
    EXPECT_EQ (bus.l[0], 1.0f);

    engine->prepare (48000.0);
    Noise noise;

    for (int b = 0; b < 400; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            bus.l[(size_t) i] = bus.r[(size_t) i] = noise.next();

        engine->runEffects (inst, controls, bus.l.data(), bus.r.data(), blockSize);
        ASSERT_TRUE (std::isfinite (peakOf (bus.l)));
        ASSERT_LT (peakOf (bus.l), 100.0f);
    }

    EXPECT_EQ (engine->fxLevel[1], 0.0f);
}

TEST (FxChain, NonFiniteInputResetsTheSlot)
{
    // A NaN reaching a reverb would live in its lines for good; the slot
    // starts afresh instead and plays on once the input is clean.
    ChainRig rig;
    rig.setSlot (0, T::cloud, 1.0f);
    auto bad = rig.noiseBlock();
    bad.l[17] = std::nanf ("");
    rig.run (bad);

    const auto& unit = rig.engine->fx[0];

    for (const auto& line : unit.fdn)
        for (const float v : line.buf)
            ASSERT_TRUE (std::isfinite (v));

    const auto clean = rig.run (rig.noiseBlock());
    EXPECT_TRUE (std::isfinite (peakOf (clean.l)));
    EXPECT_GT (peakOf (clean.l), 0.0f);
}

TEST (FxChain, ProcessAllocatesNothingWithEffectsRunning)
{
    ChainRig rig;
    auto inst = std::make_shared<smp::Instrument>();

    for (int s = 0; s < 4; ++s)
    {
        rig.setSlot (s, s, 1.0f);
        inst->fx[(size_t) s].type = s;
    }

    rig.engine->setInstrument (inst);

    std::vector<float> l (blockSize), r (blockSize);
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    juce::MidiBuffer midi;
    smp::Controls controls;
    controls.fxAmount = { 1.0f, 0.7f, 0.4f, 1.0f };

    // Warm up: the first block takes the snapshot.
    rig.engine->process (left, right, 1, blockSize, midi, controls);

    Stereo bus (blockSize);
    AllocCounter counter;

    // Every type in every slot, with type changes, levels going to zero and
    // slots emptied, straight on the chain and through the block loop.
    for (int round = 0; round < 3 * T::numTypes; ++round)
    {
        for (int s = 0; s < 4; ++s)
        {
            const int type = (round + 5 * s) % T::numTypes;
            rig.inst.fx[(size_t) s].type = (round % 7 == 3 && s == 1) ? -1 : type;
        }

        rig.controls.fxAmount[2] = (round % 5 == 0) ? 0.0f : 0.8f;

        for (int b = 0; b < 3; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                bus.l[(size_t) i] = rig.noise.next();
                bus.r[(size_t) i] = rig.noise.next();
            }

            rig.engine->runEffects (rig.inst, rig.controls, bus.l.data(), bus.r.data(), blockSize);
        }

        rig.engine->process (left, right, 1, blockSize, midi, controls);
    }

    EXPECT_EQ (counter.count(), 0u);
}
