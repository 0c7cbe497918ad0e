#include "AllocCounter.h"
#include "FxTestRig.h"
#include "engine/SampEngine.h"
#include "model/Names.h"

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

// What a type gives for `in`, from a separate unit that has seen the same input.
Stereo wetOf (qd::SendFx& unit, const Stereo& in, int type, const std::array<float, 4>& p)
{
    Stereo wet (in.size());
    unit.process (in.l.data(), in.r.data(), wet.l.data(), wet.r.data(), (int) in.size(), type, p.data(), 120.0);
    return wet;
}

// The bus a slot leaves at a steady level: a send keeps the dry signal and adds level x its
// wet one; an insert gives 1 - level of the dry and level of the wet, so 1 replaces the dry.
Stereo heardAt (float level, bool insert, const Stereo& dry, const Stereo& wet)
{
    Stereo out (dry.size());

    for (size_t i = 0; i < dry.size(); ++i)
    {
        out.l[i] = insert ? (1.0f - level) * dry.l[i] + level * wet.l[i] : dry.l[i] + level * wet.l[i];
        out.r[i] = insert ? (1.0f - level) * dry.r[i] + level * wet.r[i] : dry.r[i] + level * wet.r[i];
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
    // Sends (Hall, Ping-Pong, and Phaser, the last of them) add their wet signal to the
    // untouched dry one; inserts (Ring Mod, the first of them, Bitcrusher, Resonator) replace the
    // bus at level 1 and give half of each at 0.5. The level ramps up during a first block of
    // silence, which every type answers with silence.
    struct Case { int type; float amount; bool insert; };

    for (const auto c : { Case { T::hall, 1.0f, false }, Case { T::hall, 0.5f, false }, Case { T::pingPong, 0.8f, false },
                          Case { T::phaserType, 0.6f, false }, Case { T::ringModType, 0.7f, true },
                          Case { T::bitcrusher, 1.0f, true }, Case { T::bitcrusher, 0.5f, true },
                          Case { T::resonatorType, 0.3f, true } })
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + " amount " + std::to_string (c.amount));
        ChainRig rig;
        const std::array<float, 4> p { 0.1f, 0.7f, 0.4f, 0.6f };
        rig.setSlot (1, c.type, c.amount, p);

        qd::SendFx reference;
        reference.prepare (48000.0);
        const Stereo silence (blockSize);
        expectSame (rig.run (silence), silence, 0.0f);
        wetOf (reference, silence, c.type, p);

        for (int b = 0; b < 4; ++b)
        {
            const auto dry = rig.noiseBlock();
            expectSame (rig.run (dry), heardAt (c.amount, c.insert, dry, wetOf (reference, dry, c.type, p)));
        }

        EXPECT_FLOAT_EQ (rig.engine->fxLevel[1], c.amount);
    }
}

TEST (FxChain, ALevelChangeRampsAcrossTheBlockToItsLastSample)
{
    // A Stereo Delay without feedback at 400 BPM echoes an impulse once, 900 samples later. In
    // one block of 4096 the level rises from 0 to 0.8 and is reached on the block's last sample:
    // the echo is heard at 901/4096 of 0.8. In the next block it falls to 0.2 the same way.
    ChainRig rig;
    rig.controls.bpm = 400.0;
    rig.setSlot (0, T::stereoDelay, 0.8f, { 0.0f, 0.0f, 0.5f, 0.0f });

    struct Case { float from, to; };

    for (const auto c : { Case { 0.0f, 0.8f }, Case { 0.8f, 0.2f } })
    {
        rig.controls.fxAmount[0] = c.to;
        const auto bus = rig.run (impulse (4096, 0));
        const float level = c.from + (c.to - c.from) * 901.0f / 4096.0f;

        EXPECT_EQ (bus.l[0], 1.0f);   // the dry impulse passes a send untouched
        EXPECT_NEAR (bus.l[900], level, 1e-6f);
        EXPECT_NEAR (bus.r[900], level, 1e-6f);
        EXPECT_EQ (peakOf (bus.l, 1, 900), 0.0f);
        EXPECT_EQ (peakOf (bus.l, 901, 4096), 0.0f);
        EXPECT_FLOAT_EQ (rig.engine->fxLevel[0], c.to);
    }
}

TEST (FxChain, SlotsRunInSeriesFromFx1)
{
    // Each slot hears what the slots before it left. Levels ramp up over a block of silence.
    ChainRig rig;
    const int types[4] { T::bitcrusher, T::stereoDelay, T::chorusType, T::room };
    const bool inserts[4] { true, false, false, false };
    const float amounts[4] { 1.0f, 0.5f, 0.7f, 0.3f };
    const std::array<float, 4> p { 0.0f, 0.6f, 0.3f, 0.8f };

    for (int s = 0; s < 4; ++s)
        rig.setSlot (s, types[s], amounts[s], p);

    std::array<qd::SendFx, 4> reference;

    for (auto& r : reference)
        r.prepare (48000.0);

    const Stereo silence (blockSize);
    expectSame (rig.run (silence), silence, 0.0f);

    for (size_t s = 0; s < 4; ++s)
        wetOf (reference[s], silence, types[s], p);

    for (int b = 0; b < 6; ++b)
    {
        const auto dry = rig.noiseBlock();
        auto expected = dry;

        for (size_t s = 0; s < 4; ++s)
            expected = heardAt (amounts[s], inserts[s], expected, wetOf (reference[s], expected, types[s], p));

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

    // Raised again, the slot picks up the frozen tail: once its level is back at 1, the bus
    // holds what the frozen slot gives next.
    rig.controls.fxAmount[0] = 1.0f;
    qd::SendFx reference = frozen;
    const Stereo silence (blockSize);
    const auto resumed = rig.run (silence);
    wetOf (reference, silence, T::hall, rig.inst.fx[0].p);
    EXPECT_GT (peakOf (resumed.l), 1e-4f);
    expectSame (rig.run (silence), heardAt (1.0f, false, silence, wetOf (reference, silence, T::hall, rig.inst.fx[0].p)));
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
    wetOf (reference, silence, T::hall, rig.inst.fx[2].p);
    EXPECT_GT (peakOf (back.r), 1e-4f);
    expectSame (rig.run (silence), heardAt (1.0f, false, silence, wetOf (reference, silence, T::hall, rig.inst.fx[2].p)));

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

    using namespace smp::modsrc;
    using smp::moddst::fx1Amount;
    const Case cases[] {
        { "macro closes slot 2 at full amount", macro1 + 1, fx1Amount + 1, -1.0f, 1.0f, 1, 0.0f },
        { "an LFO has no block-wide value", lfo1, fx1Amount + 1, 1.0f, 0.25f, 1, 0.25f },
        { "the mod envelope has none", modEnv, fx1Amount, 1.0f, 0.25f, 0, 0.25f },
        { "velocity has none", velocity, fx1Amount, 1.0f, 0.25f, 0, 0.25f },
        { "key has none", key, fx1Amount, 1.0f, 0.25f, 0, 0.25f },
        { "random has none", smp::modsrc::random, fx1Amount, 1.0f, 0.25f, 0, 0.25f },
        { "mod wheel", modWheel, fx1Amount, 0.5f, 0.1f, 0, 0.5f },
        { "pressure", pressure, fx1Amount + 2, 1.0f, 0.0f, 2, 0.5f },
        { "slide", slide, fx1Amount + 3, -0.5f, 0.5f, 3, 0.4f },
        { "the last macro", macro8, fx1Amount + 2, 1.0f, 0.0f, 2, 0.7f },
        { "clamped to 1", macro1, fx1Amount + 3, 1.0f, 0.9f, 3, 1.0f },
        { "other destinations leave the slot alone", macro1, smp::moddst::volume, 1.0f, 0.3f, 0, 0.3f },
        { "a row with amount 0 is skipped", macro1, fx1Amount, 0.0f, 0.3f, 0, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainRig rig;
        rig.engine->modWheel = 0.8f;
        rig.engine->pressure[1] = 0.5f;
        rig.engine->slide[1] = 0.2f;
        rig.controls.macros = { 0.6f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f };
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
    rig.inst.mods[0] = { smp::modsrc::macro1, smp::moddst::fx1Amount, 0.2f };
    rig.inst.mods[15] = { smp::modsrc::macro1 + 1, smp::moddst::fx1Amount, 0.3f };
    rig.run (rig.noiseBlock());
    EXPECT_FLOAT_EQ (rig.engine->fxLevel[0], 0.6f);
}

// The slot knows a type by the number the instrument stores, which is its place in the name table.
TEST (FxChain, TypeNumbersStandWhereTheirNamesStand)
{
    struct Case { int type; const char* name; };

    for (const auto& c : { Case { T::room, "Room" }, Case { T::hall, "Hall" }, Case { T::plate, "Plate" },
                           Case { T::spring, "Spring" }, Case { T::shimmer, "Shimmer" },
                           Case { T::gatedVerb, "Gated Verb" }, Case { T::cloud, "Cloud" },
                           Case { T::stereoDelay, "Stereo Delay" }, Case { T::pingPong, "Ping-Pong" },
                           Case { T::tapeEcho, "Tape Echo" }, Case { T::dubEcho, "Dub Echo" },
                           Case { T::multiTap, "Multi-Tap" }, Case { T::reverseDelay, "Reverse Delay" },
                           Case { T::pitchDelay, "Pitch Delay" }, Case { T::chorusType, "Chorus" },
                           Case { T::flangerType, "Flanger" }, Case { T::phaserType, "Phaser" },
                           Case { T::ringModType, "Ring Mod" }, Case { T::overdrive, "Overdrive" },
                           Case { T::wavefolder, "Wavefolder" }, Case { T::bitcrusher, "Bitcrusher" },
                           Case { T::resonatorType, "Resonator" }, Case { T::firstInsertType, "Ring Mod" } })
        EXPECT_EQ (smp::Names::fxTypes[c.type], c.name) << c.type;

    EXPECT_EQ (smp::Names::fxTypes.size(), (int) T::numTypes);
}

TEST (FxChain, UnpreparedOrOddSlotsAreSafe)
{
    // An engine that was never prepared has no lines yet: its slots give
    // nothing rather than reading empty buffers.
    auto engine = std::make_unique<smp::Engine>();
    smp::Instrument inst;
    smp::Controls controls;
    inst.fx[0].type = T::hall;
    inst.fx[1].type = T::numTypes;   // not a type: treated as empty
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
