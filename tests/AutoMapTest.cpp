#include "model/AutoMap.h"

#include <gtest/gtest.h>

namespace
{

struct Meta
{
    int root = -1;
    int loopStart = -1;
    int loopEnd = -1;
    float pitch = -1.0f;
    const char* path = "";
};

smp::SamplePtr sample (const char* name, Meta m = {}, int frames = 1000)
{
    auto s = std::make_shared<smp::SampleData>();
    s->buffer.setSize (1, frames);
    s->buffer.clear();
    s->name = name;
    s->path = m.path[0] != 0 ? juce::String (m.path) : "/samples/" + juce::String (name) + ".wav";
    s->rootNote = m.root;
    s->loopStart = m.loopStart;
    s->loopEnd = m.loopEnd;
    s->pitch = m.pitch;
    return s;
}

std::vector<smp::SamplePtr> named (std::initializer_list<const char*> names)
{
    std::vector<smp::SamplePtr> list;

    for (auto* n : names)
        list.push_back (sample (n));

    return list;
}

struct Placed { juce::String name; int lo, hi, root, lovel, hivel, rr; };

std::vector<Placed> placed (const smp::Instrument& inst, size_t from = 0)
{
    std::vector<Placed> out;

    for (size_t i = from; i < inst.zones.size(); ++i)
    {
        const auto& z = inst.zones[i];
        out.push_back ({ z.sample->name, z.lo, z.hi, z.root, z.lovel, z.hivel, z.rr });
    }

    return out;
}

void expectZones (const smp::Instrument& inst, const std::vector<Placed>& want, size_t from = 0)
{
    const auto got = placed (inst, from);
    ASSERT_EQ (got.size(), want.size());

    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE ("zone " + juce::String ((int) i) + " " + got[i].name);
        EXPECT_EQ (got[i].name, want[i].name);
        EXPECT_EQ (got[i].lo, want[i].lo);
        EXPECT_EQ (got[i].hi, want[i].hi);
        EXPECT_EQ (got[i].root, want[i].root);
        EXPECT_EQ (got[i].lovel, want[i].lovel);
        EXPECT_EQ (got[i].hivel, want[i].hivel);
        EXPECT_EQ (got[i].rr, want[i].rr);
    }
}

// A zone on `layer` covering every key, so that the layer holds zones.
void occupy (smp::Instrument& inst, int layer, int lo = 0, int hi = 127)
{
    smp::Zone z;
    z.sample = sample ("Existing");
    z.layer = layer;
    z.lo = lo;
    z.hi = hi;
    inst.zones.push_back (z);
}

} // namespace

TEST (AutoMap, NoteComesFromNameNumberRootThenPitch)
{
    struct Case { const char* name; Meta meta; int note; float tune; };
    const Case cases[] {
        { "X_C3_072", { 50, -1, -1, 40.0f }, 60, 0.0f },
        { "X_072", { 50, -1, -1, 40.0f }, 72, 0.0f },
        { "X", { 50, -1, -1, 40.0f }, 50, 0.0f },
        { "X", { 60, -1, -1, 57.3f }, 57, -30.0f },      // an unlooped root 60 is distrusted
        { "X", { 60, 100, 900, 57.3f }, 60, 0.0f },      // a looped one is not
        { "X", { 60, -1, -1, 57.3f, "factory:pluck:60" }, 60, 0.0f },
        { "X", { 60, -1, -1, -1.0f }, -1, 0.0f },
        { "X", { 200, -1, -1, 62.75f }, 63, 25.0f },     // a root outside 0..127 is none
        { "X", { -1, -1, -1, 57.5f }, 58, 50.0f },       // halves go to the even note
        { "X", { -1, -1, -1, 58.5f }, 58, -50.0f },
        { "X", { -1, -1, -1, 0.2f }, 0, -20.0f },
        { "X", {}, -1, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto item = smp::autoMapItem (sample (c.name, c.meta));
        EXPECT_EQ (item.note, c.note) << c.name << " root " << c.meta.root << " pitch " << c.meta.pitch;
        EXPECT_NEAR (item.tune, c.tune, 1e-3f) << c.name << " pitch " << c.meta.pitch;
    }
}

TEST (AutoMap, NothingUsable)
{
    smp::Instrument inst;
    occupy (inst, 2);
    const auto before = inst.zones.size();

    auto placeholder = std::make_shared<smp::SampleData>();
    placeholder->missing = true;
    placeholder->name = "Lost_C3";

    EXPECT_EQ (smp::autoMap (inst, 0, {}, -1), -1);
    EXPECT_EQ (smp::autoMap (inst, 0, { nullptr, placeholder }, 40), -1);
    EXPECT_EQ (inst.zones.size(), before);
    EXPECT_TRUE (inst.layers[0].name.isEmpty());
}

TEST (AutoMap, SingleSample)
{
    // A pitched sample on an empty layer takes the whole keyboard.
    {
        smp::Instrument inst;
        EXPECT_EQ (smp::autoMap (inst, 0, { sample ("Bell", { -1, -1, -1, 64.2f }) }, -1), 0);
        ASSERT_EQ (inst.zones.size(), 1u);
        EXPECT_EQ (inst.zones[0].lo, 0);
        EXPECT_EQ (inst.zones[0].hi, 127);
        EXPECT_EQ (inst.zones[0].root, 64);
        EXPECT_NEAR (inst.zones[0].tune, -20.0f, 1e-3f);
        EXPECT_EQ (inst.layers[0].name, "Bell");
        EXPECT_FALSE (inst.layers[0].oneShot);
    }

    // Dropped on a key of a layer that already holds zones: that key only.
    {
        smp::Instrument inst;
        occupy (inst, 1, 30, 40);
        EXPECT_EQ (smp::autoMap (inst, 1, { sample ("Bell", { -1, -1, -1, 64.2f }) }, 50), 1);
        ASSERT_EQ (inst.zones.size(), 2u);
        EXPECT_EQ (inst.zones[1].layer, 1);
        EXPECT_EQ (inst.zones[1].lo, 50);
        EXPECT_EQ (inst.zones[1].hi, 50);
        EXPECT_EQ (inst.zones[1].root, 50);
        EXPECT_EQ (inst.zones[1].tune, 0.0f);
        EXPECT_FALSE (inst.layers[1].oneShot);    // the layer was not empty
        EXPECT_TRUE (inst.layers[1].name.isEmpty());
    }

    // No note, on a layer with zones: the next free key above them.
    {
        smp::Instrument inst;
        occupy (inst, 0, 36, 44);
        EXPECT_EQ (smp::autoMap (inst, 0, { sample ("Clap") }, -1), 0);
        EXPECT_EQ (inst.zones.back().lo, 45);
    }

    // Pitched, no start key, layer taken: a new layer of its own.
    {
        smp::Instrument inst;
        occupy (inst, 0);
        occupy (inst, 1);
        EXPECT_EQ (smp::autoMap (inst, 0, { sample ("Bell", { -1, -1, -1, 64.2f }) }, -1), 2);
        EXPECT_EQ (inst.zones.back().layer, 2);
    }
}

TEST (AutoMap, ChromaticSplitsAtMidpoints)
{
    smp::Instrument inst;
    inst.name = "Mine";
    EXPECT_EQ (smp::autoMap (inst, 0, named ({ "G3", "C3", "E3" }), -1), 0);
    expectZones (inst, { { "C3", 0, 62, 60, 1, 127, 0 },
                         { "E3", 63, 65, 64, 1, 127, 0 },
                         { "G3", 66, 127, 67, 1, 127, 0 } });
    EXPECT_EQ (inst.name, "Mine");

    // Samples of the same note share its range, in name order.
    smp::Instrument same;
    smp::autoMap (same, 0, named ({ "Pno_E3", "Pno_C3_b", "Pno_C3_a" }), -1);
    expectZones (same, { { "Pno_C3_a", 0, 62, 60, 1, 127, 0 },
                         { "Pno_C3_b", 0, 62, 60, 1, 127, 0 },
                         { "Pno_E3", 63, 127, 64, 1, 127, 0 } });
    EXPECT_EQ (same.layers[0].name, "Pno");

    // Each round-robin value gets its own pass over the keyboard.
    smp::Instrument rr;
    smp::autoMap (rr, 3, named ({ "Gtr_E3_rr2", "Gtr_C3_rr1", "Gtr_C3_rr2", "Gtr_E3_rr1" }), -1);
    expectZones (rr, { { "Gtr_C3_rr1", 0, 62, 60, 1, 127, 1 },
                       { "Gtr_E3_rr1", 63, 127, 64, 1, 127, 1 },
                       { "Gtr_C3_rr2", 0, 62, 60, 1, 127, 2 },
                       { "Gtr_E3_rr2", 63, 127, 64, 1, 127, 2 } });
    EXPECT_EQ (rr.zones[0].layer, 3);
    EXPECT_EQ (rr.layers[3].name, "Gtr");
}

TEST (AutoMap, VelocityLayers)
{
    struct Case { std::vector<const char*> names; std::vector<std::pair<int, int>> ranges; };
    const Case cases[] {
        { { "Str_C3_mf", "Str_C3_p", "Str_C3_f" }, { { 1, 42 }, { 43, 84 }, { 85, 127 } } },
        { { "Str_C3_vel40", "Str_C3_vel80", "Str_C3_vel127" }, { { 1, 60 }, { 61, 103 }, { 104, 127 } } },
        { { "Str_C3_pp", "Str_C3_ff" }, { { 1, 63 }, { 64, 127 } } },
        // Values past 127 are read as 127 and close values keep a reachable range.
        { { "Str_C3_v126", "Str_C3_v127", "Str_C3_v300" }, { { 1, 126 }, { 127, 127 }, { 127, 127 } } },
        { { "Str_C3_v0", "Str_C3_v1", "Str_C3_v20" }, { { 1, 1 }, { 1, 10 }, { 11, 127 } } },
        { { "Str_C3_v5", "Str_C3_v5_rr2" }, { { 1, 127 }, { 1, 127 } } },     // one value: no split
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.names.front());
        smp::Instrument inst;
        std::vector<smp::SamplePtr> list;

        for (auto* n : c.names)
            list.push_back (sample (n));

        smp::autoMap (inst, 0, list, -1);
        ASSERT_EQ (inst.zones.size(), c.ranges.size());

        // Zones come in ascending velocity order.
        for (size_t i = 0; i < c.ranges.size(); ++i)
        {
            const auto& z = inst.zones[i];
            EXPECT_EQ (z.lo, 0);
            EXPECT_EQ (z.hi, 127);
            EXPECT_EQ (std::make_pair (z.lovel, z.hivel), c.ranges[i]) << i;
            EXPECT_TRUE (1 <= z.lovel && z.lovel <= z.hivel && z.hivel <= 127);
        }
    }

    // A sample without a velocity word plays at every velocity, in the first pass.
    smp::Instrument mixed;
    smp::autoMap (mixed, 0, named ({ "Str_C3_f", "Str_E3", "Str_C3_p" }), -1);
    expectZones (mixed, { { "Str_C3_p", 0, 62, 60, 1, 63, 0 },
                          { "Str_E3", 63, 127, 64, 1, 127, 0 },
                          { "Str_C3_f", 0, 127, 60, 64, 127, 0 } });
}

TEST (AutoMap, KitLayout)
{
    // Natural order puts Hat before Kick before the snares; the takes share a key.
    smp::Instrument inst;
    EXPECT_EQ (smp::autoMap (inst, 0, named ({ "Kick", "Snare_rr1", "Snare_rr3", "Snare_rr2", "Hat" }), 36), 0);
    expectZones (inst, { { "Hat", 36, 36, 36, 1, 127, 0 },
                         { "Kick", 37, 37, 37, 1, 127, 0 },
                         { "Snare_rr1", 38, 38, 38, 1, 127, 1 },
                         { "Snare_rr2", 38, 38, 38, 1, 127, 2 },
                         { "Snare_rr3", 38, 38, 38, 1, 127, 3 } });
    EXPECT_TRUE (inst.layers[0].oneShot);
    EXPECT_EQ (inst.layers[0].ampEnv.a, 0.001f);
    EXPECT_EQ (inst.layers[0].ampEnv.d, 0.4f);
    EXPECT_EQ (inst.layers[0].ampEnv.s, 1.0f);
    EXPECT_EQ (inst.layers[0].ampEnv.r, 0.08f);
    EXPECT_EQ (inst.layers[0].name, "Kit");

    // Digit runs compare by value, case is ignored.
    smp::Instrument order;
    smp::autoMap (order, 0, named ({ "hit 10", "Hit 2", "HIT 1", "b", "A" }), -1);
    expectZones (order, { { "A", 36, 36, 36, 1, 127, 0 },
                          { "b", 37, 37, 37, 1, 127, 0 },
                          { "HIT 1", 38, 38, 38, 1, 127, 0 },
                          { "Hit 2", 39, 39, 39, 1, 127, 0 },
                          { "hit 10", 40, 40, 40, 1, 127, 0 } });

    // Dynamics without notes are no pitched set.
    smp::Instrument dyn;
    smp::autoMap (dyn, 0, named ({ "Str_p", "Str_mf", "Str_f" }), -1);
    expectZones (dyn, { { "Str_f", 36, 36, 36, 1, 127, 0 },
                        { "Str_mf", 37, 37, 37, 1, 127, 0 },
                        { "Str_p", 38, 38, 38, 1, 127, 0 } });

    // A round robin that does not follow on from the previous take gets a key.
    smp::Instrument gap;
    smp::autoMap (gap, 0, named ({ "Tom_rr1", "Tom_rr3" }), -1);
    EXPECT_EQ (gap.zones[1].lo, 37);
}

TEST (AutoMap, KitKeysRunOut)
{
    // Above the zones already on the layer; the placing stops after key 127.
    smp::Instrument inst;
    occupy (inst, 4, 100, 125);
    inst.layers[4].name = "Drums";
    EXPECT_EQ (smp::autoMap (inst, 4, named ({ "A", "B", "C_rr1", "C_rr2", "D" }), -1), 4);
    expectZones (inst, { { "A", 126, 126, 126, 1, 127, 0 },
                         { "B", 127, 127, 127, 1, 127, 0 } }, 1);
    EXPECT_FALSE (inst.layers[4].oneShot);
    EXPECT_EQ (inst.layers[4].name, "Drums");

    // The item on key 127 ends the placing: its further takes are dropped too.
    smp::Instrument top;
    EXPECT_EQ (smp::autoMap (top, 0, named ({ "A", "B_rr1", "B_rr2", "B_rr3" }), 126), 0);
    expectZones (top, { { "A", 126, 126, 126, 1, 127, 0 },
                        { "B_rr1", 127, 127, 127, 1, 127, 1 } });

    smp::Instrument last;
    EXPECT_EQ (smp::autoMap (last, 0, named ({ "B_rr1", "B_rr2" }), 127), 0);
    expectZones (last, { { "B_rr1", 127, 127, 127, 1, 127, 1 } });

    // Takes below the top key still share theirs.
    smp::Instrument below;
    smp::autoMap (below, 0, named ({ "B_rr1", "B_rr2", "C" }), 126);
    expectZones (below, { { "B_rr1", 126, 126, 126, 1, 127, 1 },
                          { "B_rr2", 126, 126, 126, 1, 127, 2 },
                          { "C", 127, 127, 127, 1, 127, 0 } });

    // No key left at all: nothing placed, but an empty layer is still set up.
    smp::Instrument none;
    EXPECT_EQ (smp::autoMap (none, 9, named ({ "A", "B" }), 128), 7);
    EXPECT_TRUE (none.zones.empty());
    EXPECT_TRUE (none.layers[7].oneShot);
    EXPECT_EQ (none.layers[7].name, "Kit");
}

TEST (AutoMap, LoopsFromMetadata)
{
    smp::Instrument inst;
    smp::autoMap (inst, 0, { sample ("Pad_C3", { -1, 3000, 7000 }),
                             sample ("Pad_E3", { -1, 100, 400 }),
                             sample ("Pad_G3", { -1, 5000, 100000 }),
                             sample ("Pad_C4", { -1, 500, 500 }) }, -1);
    ASSERT_EQ (inst.zones.size(), 4u);

    struct Want { int loop, ls, le, xfade; };
    const Want want[] { { 1, 3000, 7000, 512 }, { 1, 100, 400, 75 }, { 1, 5000, 100000, 512 }, { 0, 0, 0, 0 } };

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& z = inst.zones[i];
        EXPECT_EQ (z.loop, want[i].loop) << z.sample->name;
        EXPECT_EQ (z.ls, want[i].ls) << z.sample->name;
        EXPECT_EQ (z.le, want[i].le) << z.sample->name;
        EXPECT_EQ (z.xfade, want[i].xfade) << z.sample->name;
    }

    smp::Instrument kit;
    smp::autoMap (kit, 0, { sample ("Loop", { -1, 40, 4000 }) , sample ("Hit") }, -1);
    EXPECT_EQ (kit.zones[1].xfade, 40);     // no longer than the lead-in before the loop
}

TEST (AutoMap, LayerNames)
{
    struct Case { std::vector<const char*> names; const char* layer; };
    const Case cases[] {
        { { "Grand Piano A1", "Grand Piano A2" }, "Grand Piano A" },
        { { "Str_C3", "Str_E3", "Str_G3" }, "Str" },
        { { "Keys - C3", "Keys - E3" }, "Keys" },
        { { "C3", "E3" }, "Multisample" },
        { { "xC3", "xE3" }, "Multisample" },     // one character is too short
        { { "Pno_C3", "pno_E3" }, "Multisample" },   // case-sensitive
    };

    for (const auto& c : cases)
    {
        smp::Instrument inst;
        std::vector<smp::SamplePtr> list;

        for (auto* n : c.names)
            list.push_back (sample (n, { 62 }));

        smp::autoMap (inst, 0, list, -1);
        EXPECT_EQ (inst.layers[0].name, c.layer) << c.names.front();
    }

    // A name already given stays.
    smp::Instrument named;
    named.layers[0].name = "Mine";
    smp::autoMap (named, 0, { sample ("Str_C3"), sample ("Str_E3") }, -1);
    EXPECT_EQ (named.layers[0].name, "Mine");
}

TEST (AutoMap, ChromaticLayerChoice)
{
    // A pitched set avoids a layer in use; with every layer in use it joins the asked one.
    smp::Instrument inst;
    occupy (inst, 0);
    occupy (inst, 2);
    EXPECT_EQ (smp::autoMap (inst, 0, named ({ "C3", "E3" }), -1), 1);

    smp::Instrument full;

    for (int l = 0; l < 8; ++l)
        occupy (full, l);

    const auto existing = placed (full);
    EXPECT_EQ (smp::autoMap (full, 5, named ({ "C3", "E3" }), -1), 5);
    ASSERT_EQ (full.zones.size(), 10u);
    EXPECT_EQ (full.zones[8].layer, 5);

    // Existing zones are left as they were, new ones appended.
    for (size_t i = 0; i < existing.size(); ++i)
        EXPECT_EQ (full.zones[i].layer, (int) i);
}
