/*
 * Builds each built-in instrument by its index and compares its data with literal values, without
 * rendering any audio. Index 4 combines the layers of indexes 0 and 1, so the two layer helpers
 * serve both the single instruments and the blend. Effect, filter and modulation numbers are
 * looked up in the name tables and compared as text, so the expected values hold names rather than
 * table positions. Zone counts are asserted before zones are indexed, because a failed assertion
 * ends the test before an out-of-range read.
 */
#include "model/FactoryInstruments.h"
#include "model/Names.h"

#include <gtest/gtest.h>

namespace
{
    struct Keys { int lo, hi, root; };

    // Keeps the order the zones have in the instrument, so comparing the result with a list checks
    // the order of the splits as well as their keys.
    std::vector<Keys> keysOn (const smp::Instrument& inst, int layer)
    {
        std::vector<Keys> out;
        for (const auto& z : inst.zones)
            if (z.layer == layer)
                out.push_back ({ z.lo, z.hi, z.root });
        return out;
    }

    bool operator== (const Keys& a, const Keys& b) { return a.lo == b.lo && a.hi == b.hi && a.root == b.root; }

    // Rows count from 1 here, while mods is indexed from 0: row 1 reads mods[0]. A row of 0 would
    // wrap to a huge index.
    void expectMod (const smp::Instrument& inst, int row, const char* src, const char* dst, float amt)
    {
        SCOPED_TRACE (row);
        const auto& m = inst.mods[(size_t) row - 1];
        EXPECT_EQ (smp::Names::sources[m.src], src);
        EXPECT_EQ (smp::Names::dests[m.dst], dst);
        EXPECT_FLOAT_EQ (m.amt, amt);
    }

    void expectEnv (const smp::Env& e, float a, float d, float s, float r)
    {
        EXPECT_FLOAT_EQ (e.a, a);
        EXPECT_FLOAT_EQ (e.d, d);
        EXPECT_FLOAT_EQ (e.s, s);
        EXPECT_FLOAT_EQ (e.r, r);
    }

    // Expects the keys at layer index 0, which holds for the single instrument and for the blend.
    // Zones of other layers are skipped, since the blend has pad zones too.
    void expectKeysLayer (const smp::Instrument& inst)
    {
        // Each split reaches from 5 keys below its root to 6 above it, as 43 to 54 around 48. The
        // outer two are stretched to 0 and 127, so the five ranges cover the keyboard without gap
        // or overlap.
        const std::vector<Keys> want { { 0, 42, 36 }, { 43, 54, 48 }, { 55, 66, 60 }, { 67, 78, 72 }, { 79, 127, 84 } };
        EXPECT_EQ (keysOn (inst, 0), want);

        for (const auto& z : inst.zones)
        {
            if (z.layer != 0)
                continue;
            EXPECT_FLOAT_EQ (z.gain, -9.0f);
            EXPECT_EQ (z.sample->path, "factory:pluck:" + juce::String (z.root));
            EXPECT_FLOAT_EQ (z.tune, 0.0f);
        }

        const auto& l = inst.layers[0];
        EXPECT_EQ (l.name, "Keys");
        EXPECT_EQ (smp::Names::filters[l.filter], "Low-Pass 12");
        EXPECT_FLOAT_EQ (l.cutoff, 5200.0f);
        EXPECT_FLOAT_EQ (l.res, 0.12f);
        EXPECT_FLOAT_EQ (l.keyTrack, 0.4f);
        EXPECT_FLOAT_EQ (l.velCut, 0.5f);
        expectEnv (l.ampEnv, 0.002f, 1.2f, 0.7f, 0.35f);
    }

    void expectPadLayer (const smp::Instrument& inst, int layer)
    {
        // The same splits as the keys up to 66, but the zone with root 72 takes the rest of the
        // keyboard.
        const std::vector<Keys> want { { 0, 42, 36 }, { 43, 54, 48 }, { 55, 66, 60 }, { 67, 127, 72 } };
        EXPECT_EQ (keysOn (inst, layer), want);

        for (const auto& z : inst.zones)
        {
            if (z.layer != layer)
                continue;
            EXPECT_FLOAT_EQ (z.gain, -9.0f);
            EXPECT_EQ (z.loop, 1);
            EXPECT_EQ (z.ls, 0);
            // The loop covers the whole sample: 88200 frames are two seconds at 44100 Hz.
            EXPECT_EQ (z.le, 88200);
        }

        const auto& l = inst.layers[(size_t) layer];
        EXPECT_EQ (l.name, "Pad");
        EXPECT_EQ (smp::Names::filters[l.filter], "Low-Pass 24");
        EXPECT_FLOAT_EQ (l.cutoff, 2600.0f);
        EXPECT_FLOAT_EQ (l.res, 0.18f);
        EXPECT_FLOAT_EQ (l.velVol, 0.4f);
        expectEnv (l.ampEnv, 0.35f, 0.8f, 0.9f, 1.3f);
    }
}

TEST (FactoryInstruments, NamesAndClamping)
{
    // Indexes outside 0 to 4 give the nearest end: -2 and -1 give instrument 0, 5 and 6 give
    // instrument 4.
    for (int i = -2; i <= 6; ++i)
    {
        const auto inst = smp::factoryInstrument (i);
        EXPECT_EQ (inst.name, smp::factoryNames[juce::jlimit (0, 4, i)]);
        EXPECT_FALSE (inst.zones.empty());
        EXPECT_EQ (inst.poly, 32);
        EXPECT_EQ (inst.bend, 2);
    }
}

TEST (FactoryInstruments, MorvinKeys)
{
    const auto inst = smp::factoryInstrument (0);
    EXPECT_EQ (inst.name, "Morvin Keys");
    ASSERT_EQ (inst.zones.size(), 5u);
    expectKeysLayer (inst);
    EXPECT_EQ (smp::Names::fxTypes[inst.fx[0].type], "Hall");
    EXPECT_EQ (inst.fx[0].p, (std::array<float, 4> { 0.5f, 0.45f, 0.5f, 0.3f }));
    EXPECT_EQ (inst.fx[1].type, -1);
    EXPECT_EQ (inst.macroNames[0], "Brightness");
    EXPECT_EQ (inst.macroNames[1], "Space");
    EXPECT_EQ (inst.macroNames[2], "Macro 3");
    expectMod (inst, 1, "Macro 1", "Filter Cutoff", 0.5f);
    expectMod (inst, 2, "Macro 2", "FX 1 Amount", 0.7f);
    expectMod (inst, 3, "-", "-", 0.0f);
    EXPECT_TRUE (inst.layers[1].name.isEmpty());
}

TEST (FactoryInstruments, WarmPad)
{
    const auto inst = smp::factoryInstrument (1);
    ASSERT_EQ (inst.zones.size(), 4u);
    expectPadLayer (inst, 0);
    EXPECT_EQ (smp::Names::fxTypes[inst.fx[0].type], "Chorus");
    EXPECT_EQ (inst.fx[0].p, (std::array<float, 4> { 0.5f, 0.5f, 0.5f, 0.3f }));
    EXPECT_EQ (smp::Names::fxTypes[inst.fx[1].type], "Hall");
    EXPECT_EQ (inst.fx[1].p, (std::array<float, 4> { 0.5f, 0.6f, 0.5f, 0.3f }));
    EXPECT_FLOAT_EQ (inst.lfos[0].rate, 0.35f);
    EXPECT_FLOAT_EQ (inst.lfos[1].rate, 2.0f);
    EXPECT_EQ (inst.macroNames[0], "Brightness");
    EXPECT_EQ (inst.macroNames[1], "Movement");
    expectMod (inst, 1, "LFO 1", "Filter Cutoff", 0.12f);
    expectMod (inst, 2, "Macro 1", "Filter Cutoff", 0.6f);
    expectMod (inst, 3, "Macro 2", "LFO 1 Rate", 0.8f);
    expectMod (inst, 4, "Mod Wheel", "Filter Cutoff", 0.4f);
}

TEST (FactoryInstruments, StarterKit)
{
    const auto inst = smp::factoryInstrument (2);
    ASSERT_EQ (inst.zones.size(), 6u);
    const char* names[] { "Kick", "Snare", "Clap", "Hat", "Tom", "Rim" };

    for (int i = 0; i < 6; ++i)
    {
        const auto& z = inst.zones[(size_t) i];
        EXPECT_EQ (z.layer, 0);
        // One key per drum from 36 up, with the root on the same key: Kick on 36, Rim on 41.
        EXPECT_EQ (z.lo, 36 + i);
        EXPECT_EQ (z.hi, 36 + i);
        EXPECT_EQ (z.root, 36 + i);
        EXPECT_EQ (z.lovel, 1);
        EXPECT_EQ (z.hivel, 127);
        EXPECT_EQ (z.loop, 0);
        EXPECT_EQ (z.sample->name, names[i]);
    }

    EXPECT_EQ (inst.layers[0].name, "Kit");
    EXPECT_TRUE (inst.layers[0].oneShot);
    expectEnv (inst.layers[0].ampEnv, 0.001f, 0.4f, 1.0f, 0.08f);
}

TEST (FactoryInstruments, BreakLoopSliced)
{
    const auto inst = smp::factoryInstrument (3);
    ASSERT_EQ (inst.zones.size(), 17u);

    for (int i = 0; i < 16; ++i)
    {
        const auto& z = inst.zones[(size_t) i];
        EXPECT_EQ (z.layer, 0);
        EXPECT_EQ (z.lo, 36 + i);
        EXPECT_EQ (z.hi, 36 + i);
        EXPECT_EQ (z.start, 11025 * i);
        // The end of one slice is the start of the next. Slice 0 runs from 0 to 11025, and slice
        // 15 ends at 16 * 11025 = 176400, the loop's full length.
        EXPECT_EQ (z.end, 11025 * (i + 1));
        EXPECT_EQ (z.sample->path, "factory:loop");
    }

    const auto& whole = inst.zones[16];
    EXPECT_EQ (whole.layer, 1);
    EXPECT_EQ (whole.lo, 24);
    EXPECT_EQ (whole.hi, 35);
    EXPECT_EQ (whole.root, 24);
    EXPECT_EQ (whole.loop, 1);
    EXPECT_EQ (whole.ls, 0);
    EXPECT_EQ (whole.le, 176400);
    EXPECT_EQ (whole.xfade, 0);
    // Pointers are compared, not contents: the first slice and the whole loop must share one
    // sample object instead of each holding the audio.
    EXPECT_EQ (whole.sample.get(), inst.zones[0].sample.get());

    EXPECT_EQ (inst.layers[0].name, "Slices");
    EXPECT_TRUE (inst.layers[0].oneShot);
    expectEnv (inst.layers[0].ampEnv, 0.001f, 0.4f, 1.0f, 0.05f);
    EXPECT_EQ (inst.layers[1].name, "Whole loop");
    EXPECT_EQ (inst.layers[1].mode, 1);
    EXPECT_TRUE (inst.layers[1].sync);
    EXPECT_FALSE (inst.layers[1].oneShot);
    expectEnv (inst.layers[1].ampEnv, 0.001f, 0.4f, 1.0f, 0.05f);
}

TEST (FactoryInstruments, KeysAndPadBlend)
{
    const auto inst = smp::factoryInstrument (4);
    ASSERT_EQ (inst.zones.size(), 9u);
    expectKeysLayer (inst);
    expectPadLayer (inst, 1);
    EXPECT_EQ (smp::Names::fxTypes[inst.fx[0].type], "Hall");
    EXPECT_EQ (inst.fx[0].p, (std::array<float, 4> { 0.5f, 0.5f, 0.5f, 0.3f }));
    EXPECT_EQ (inst.macroNames[0], "Blend");
    EXPECT_EQ (inst.macroNames[1], "Brightness");
    // Opposite amounts on one macro make the crossfade: as Macro 1 rises, layer A is turned down
    // and layer B up.
    expectMod (inst, 1, "Macro 1", "Layer A Volume", -1.0f);
    expectMod (inst, 2, "Macro 1", "Layer B Volume", 1.0f);
    expectMod (inst, 3, "Macro 2", "Filter Cutoff", 0.5f);
}
