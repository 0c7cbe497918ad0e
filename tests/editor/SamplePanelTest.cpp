// The SAMPLE page: value boxes over every selected zone, REVERSE, LOOP,
// CROSSFADE, the zone tools and the info line, driven through the real
// controls' handlers.

#include "SamplePageKit.h"

#include "editor/PrimaryZone.h"

using namespace sampletest;

namespace
{
    // These index page.boxes, so their order has to match the order in which the page fills that
    // array; a mismatch compiles and drives the wrong box.
    enum Box { rootBox, tuneBox, gainBox, panBox, loKeyBox, hiKeyBox, loVelBox, hiVelBox, rrBox };

    // The zones share one 4000-frame sample and differ in root alone. The loop test relies on that
    // length.
    std::vector<smp::Zone> zonesWithRoots (std::initializer_list<int> roots)
    {
        const auto s = makeSample (4000);
        std::vector<smp::Zone> zones;
        for (int r : roots)
            zones.push_back (zoneOf (s, r));
        return zones;
    }
}

// The first selected zone takes the box's value and the others take the difference: 60 to 62 is
// +2, so 64 becomes 66, while 127 would become 129 and is held.
TEST (SamplePageBoxes, RootMovesEverySelectedZoneByThePrimaryZonesDifference)
{
    PageRig rig;
    rig.show (zonesWithRoots ({ 60, 64, 127, 50 }), { 0, 1, 2 });
    auto& box = *rig.page().boxes[rootBox];
    EXPECT_EQ (box.text, "C3");

    // 3 pixels up over 127 notes in 220 pixels: the value passes 61.5.
    const auto steps = rig.processor.undoStack.size();
    // 60 + 3 * 127 / 220 = 61.73, which rounds to 62.
    edtest::drag (box, { 39.0f, 20.0f }, { 39.0f, 17.0f });

    EXPECT_EQ (rig.zone (0).root, 62);
    EXPECT_EQ (rig.zone (1).root, 66);
    EXPECT_EQ (rig.zone (2).root, 127);   // held at the top, the others still move fully
    EXPECT_EQ (rig.zone (3).root, 50);    // not selected
    EXPECT_EQ (box.text, "D3");
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1) << "one drag, one undo step";
}

// The box stops at 100, but that is a limit of the control and not of the zones: the primary
// zone's move of +100 takes the other from 90 to 190.
TEST (SamplePageBoxes, TuneGoesBeyondWhatTheBoxShows)
{
    PageRig rig;
    auto zones = zonesWithRoots ({ 60, 60 });
    zones[1].tune = 90.0f;
    rig.show (zones, { 0, 1 });

    const auto steps = rig.processor.undoStack.size();
    // The 320 pixels go far past the box's top, in eight events: the excess must not pile up in
    // the second zone.
    edtest::drag (*rig.page().boxes[tuneBox], { 39.0f, 20.0f }, { 39.0f, -300.0f }, edtest::left, 8);

    EXPECT_FLOAT_EQ (rig.zone (0).tune, 100.0f);
    EXPECT_FLOAT_EQ (rig.zone (1).tune, 190.0f);
    EXPECT_EQ (rig.page().boxes[tuneBox]->text, "100 ct");
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
}

// The other zone gets what the box moved by, not what the primary zone managed, and is then
// limited by its own fields. When hi is asked to go from 60 to 0, the primary stops at its lo of
// 40; the other gets 100 - 60 = 40 and stops at its lo of 50. Passing on the primary's real move
// of -20 would give 80.
TEST (SamplePageBoxes, EachZoneIsClampedByItself)
{
    struct Case
    {
        const char* what;
        Box box;
        std::function<void (smp::Zone& primary, smp::Zone& other)> setUp;
        float value;
        std::function<float (const smp::Zone&)> field;
        float primary, other;
    };

    // The second zone's numbers are mostly chosen to overshoot: lovel moves by 1 - 20 = -19, so 5
    // would become -14 and is held at 1, and tune adds 12.5 to 1195, giving 1207.5, held at 1200.
    const Case cases[] {
        { "high key never below low key", hiKeyBox,
          [] (smp::Zone& a, smp::Zone& b) { a.lo = 40; a.hi = 60; b.lo = 50; b.hi = 100; }, 0.0f,
          [] (const smp::Zone& z) { return (float) z.hi; }, 40.0f, 50.0f },
        { "low key never above high key", loKeyBox,
          [] (smp::Zone& a, smp::Zone& b) { a.lo = 0; a.hi = 60; b.lo = 10; b.hi = 100; }, 127.0f,
          [] (const smp::Zone& z) { return (float) z.lo; }, 60.0f, 100.0f },
        { "low velocity never below 1", loVelBox,
          [] (smp::Zone& a, smp::Zone& b) { a.lovel = 20; b.lovel = 5; }, 1.0f,
          [] (const smp::Zone& z) { return (float) z.lovel; }, 1.0f, 1.0f },
        { "high velocity never below low velocity", hiVelBox,
          [] (smp::Zone& a, smp::Zone& b) { a.hivel = 100; b.lovel = 90; b.hivel = 120; }, 1.0f,
          [] (const smp::Zone& z) { return (float) z.hivel; }, 1.0f, 90.0f },
        { "gain keeps to -60 dB", gainBox,
          [] (smp::Zone&, smp::Zone& b) { b.gain = -40.0f; }, -36.0f,
          [] (const smp::Zone& z) { return z.gain; }, -36.0f, -60.0f },
        { "pan keeps to the right edge", panBox,
          [] (smp::Zone&, smp::Zone& b) { b.pan = 0.5f; }, 1.0f,
          [] (const smp::Zone& z) { return z.pan; }, 1.0f, 1.0f },
        { "round robin up to 64", rrBox,
          [] (smp::Zone&, smp::Zone& b) { b.rr = 60; }, 16.0f,
          [] (const smp::Zone& z) { return (float) z.rr; }, 16.0f, 64.0f },
        { "root difference is rounded", rootBox,
          [] (smp::Zone&, smp::Zone& b) { b.root = 70; }, 61.6f,
          [] (const smp::Zone& z) { return (float) z.root; }, 62.0f, 72.0f },
        { "tune difference is not rounded", tuneBox,
          [] (smp::Zone&, smp::Zone& b) { b.tune = 1195.0f; }, 12.5f,
          [] (const smp::Zone& z) { return z.tune; }, 12.5f, 1200.0f },
    };

    for (const auto& c : cases)
    {
        PageRig rig;
        auto zones = zonesWithRoots ({ 60, 60 });
        c.setUp (zones[0], zones[1]);
        rig.show (zones, { 0, 1 });

        rig.page().boxes[c.box]->set (c.value);

        EXPECT_FLOAT_EQ (c.field (rig.zone (0)), c.primary) << c.what;
        EXPECT_FLOAT_EQ (c.field (rig.zone (1)), c.other) << c.what;
    }
}

// A one-key zone cannot raise its low key: the other zones still move by
// what the box moved, once, however the mouse or wheel got there.
TEST (SamplePageBoxes, APrimaryZoneHeldAtItsLimitPassesOnOnlyTheBoxsMove)
{
    // The primary zone spans the single key 60 and has no room upwards; the other spans 40 to 80.
    // The returned box belongs to the rig's page, so the rig has to outlive the pointer.
    auto rigWith = [] (PageRig& rig)
    {
        auto zones = zonesWithRoots ({ 60, 60 });
        zones[0].lo = zones[0].hi = 60;
        zones[1].lo = 40;
        zones[1].hi = 80;
        rig.show (zones, { 0, 1 });
        return rig.page().boxes[loKeyBox];
    };

    {
        PageRig rig;
        edtest::wheel (*rigWith (rig), 10, 10, 1.0f);
        EXPECT_EQ (rig.zone (0).lo, 60);
        EXPECT_EQ (rig.zone (1).lo, 41) << "one step of the wheel";
    }

    // 10 pixels up is 5.8 keys, whether the pointer got there at once or a pixel at a time.
    for (int events : { 1, 10 })
    {
        PageRig rig;
        auto* box = rigWith (rig);
        const auto steps = rig.processor.undoStack.size();
        // 10 * 127 / 220 = 5.77, which rounds to 6, so 40 becomes 46 in both runs. The primary
        // stays at 60, so measuring the move from it afresh at each of ten events would add the
        // earlier pixels again.
        edtest::drag (*box, { 39.0f, 20.0f }, { 39.0f, 10.0f }, edtest::left, events);
        EXPECT_EQ (rig.zone (0).lo, 60);
        EXPECT_EQ (rig.zone (1).lo, 46) << events << " drag events";
        EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
    }
}

// Stored values may lie beyond a box's range (GAIN shows -36..18 dB, a zone
// may hold up to 24): the wheel or a drag upwards never lowers them.
TEST (SamplePageBoxes, AValueBeyondTheBoxsRangeMovesOnlyTowardsIt)
{
    PageRig rig;
    auto zones = zonesWithRoots ({ 60 });
    zones[0].gain = 20.0f;
    zones[0].rr = 20;
    rig.show (zones, { 0 });
    auto& gain = *rig.page().boxes[gainBox];

    // Both values start above what their boxes show. Working from the box's clipped value here
    // would write 18 back as the gain, lowering it on an upward move.
    edtest::wheel (gain, 10, 10, 1.0f);
    edtest::wheel (*rig.page().boxes[rrBox], 10, 10, 1.0f);
    edtest::drag (gain, { 39.0f, 20.0f }, { 39.0f, 12.0f });
    EXPECT_FLOAT_EQ (rig.zone (0).gain, 20.0f);
    EXPECT_EQ (rig.zone (0).rr, 20);

    // Downwards the move starts at the top of the range, not at 20: one step is a hundredth of 54
    // dB, so 18 - 0.54 = 17.46.
    edtest::wheel (gain, 10, 10, -1.0f);
    EXPECT_NEAR (rig.zone (0).gain, 18.0f - 0.54f, 1e-3f);

    edtest::drag (gain, { 39.0f, 20.0f }, { 39.0f, 31.0f });
    EXPECT_NEAR (rig.zone (0).gain, 18.0f - 0.54f - 11.0f * 54.0f / 220.0f, 1e-3f);
}

// A wheel step is a hundredth of the box's range, and rounding depends on the field. Plain
// rounding of 0.16 would leave rr stuck, so it moves by a whole 1, and the second zone takes the
// same +1, from 2 to 3.
TEST (SamplePageBoxes, WheelStepsRoundPerField)
{
    PageRig rig;
    auto zones = zonesWithRoots ({ 60, 64 });
    zones[1].rr = 2;
    rig.show (zones, { 0, 1 });
    auto& page = rig.page();

    edtest::wheel (*page.boxes[rootBox], 10, 10, 1.0f);     // 1.27 notes: 1 for each zone
    edtest::wheel (*page.boxes[rrBox], 10, 10, 1.0f);       // 0.16 rounds back: steps on to the next take
    edtest::wheel (*page.boxes[tuneBox], 10, 10, -1.0f);    // 2 cents down, unrounded

    EXPECT_EQ (rig.zone (0).root, 61);
    EXPECT_EQ (rig.zone (1).root, 65);
    EXPECT_EQ (rig.zone (0).rr, 1);
    EXPECT_EQ (rig.zone (1).rr, 3);
    EXPECT_NEAR (rig.zone (1).tune, -2.0f, 1.0e-4f);
    EXPECT_EQ (page.boxes[rrBox]->text, "take 1");

    page.boxes[rrBox]->set (3.0f);
    page.boxes[rrBox]->refresh();
    EXPECT_EQ (page.boxes[rrBox]->text, "take 3");
}

// An empty selection and one holding just indices outside the single zone are treated alike. The
// zone has settings of its own, so a control that read it by mistake would show something other
// than its resting state.
TEST (SamplePagePrimary, NoPrimaryZoneShowsDashesAndChangesNothing)
{
    for (const auto& selection : { std::vector<int> {}, std::vector<int> { -1, 7 } })
    {
        PageRig rig;
        auto zones = zonesWithRoots ({ 60 });
        zones[0].rev = true;
        zones[0].loop = 1;
        zones[0].ls = 100;
        zones[0].le = 3000;
        zones[0].xfade = 441;
        rig.show (zones, selection);
        auto& page = rig.page();
        // Instruments are compared by pointer, so even a commit that wrote back equal contents
        // would be noticed.
        const auto before = rig.processor.current;

        for (auto* box : page.boxes)
        {
            EXPECT_EQ (box->text, "-") << box->caption;
            edtest::doubleClick (*box, 10, 10);
        }

        edtest::click (*page.reverse, 5, 5);
        page.loopMode->chosen (3);
        page.crossfade->set (50.0f);
        for (auto* tool : { page.findLoopButton, page.findPitchButton, page.sliceButton, page.deleteButton })
        {
            EXPECT_FALSE (tool->enabled) << tool->caption;
            edtest::click (*tool, 5, 5);
        }
        // The checks come after a refresh, so they see what the page reads from the model and not
        // a state the clicks left in a control.
        rig.root().refreshAll();

        EXPECT_EQ (rig.processor.current, before) << "nothing committed";
        EXPECT_FALSE (page.reverse->on);
        EXPECT_EQ (page.loopMode->text, "Off");
        EXPECT_EQ (page.crossfade->text, "0 ms");
        EXPECT_EQ (page.infoLine(), "Nothing selected");
    }
}

// Selection order decides, not zone order: 9 is past the three zones and -2 is below zero, so 2
// leads although 0 is valid too.
TEST (SamplePagePrimary, FirstValidSelectedIndexLeads)
{
    PageRig rig;
    rig.show (zonesWithRoots ({ 40, 50, 64 }), {});
    rig.processor.selection = { 9, -2, 2, 0 };
    EXPECT_EQ (smpui::primaryIndex (rig.ctx()), 2);
    rig.root().refreshAll();
    EXPECT_EQ (rig.page().boxes[rootBox]->text, "E3");
}

// A click writes the opposite of the primary zone's setting to the whole selection. Toggling zone
// by zone would turn zone 1 off here and leave the pair out of step.
TEST (SamplePageReverse, PrimaryZoneDecidesForAll)
{
    PageRig rig;
    auto zones = zonesWithRoots ({ 60, 61, 62 });
    zones[1].rev = true;
    rig.show (zones, { 0, 1 });
    auto& reverse = *rig.page().reverse;

    edtest::click (reverse, 5, 5);
    EXPECT_TRUE (rig.zone (0).rev);
    EXPECT_TRUE (rig.zone (1).rev) << "written, not toggled zone by zone";
    EXPECT_FALSE (rig.zone (2).rev);

    rig.root().refreshAll();
    EXPECT_TRUE (reverse.on);

    edtest::click (reverse, 5, 5);
    EXPECT_FALSE (rig.zone (0).rev);
    EXPECT_FALSE (rig.zone (1).rev);
}

// A zone whose le is above its ls keeps both; otherwise they are taken from start and end, with
// end cut to the sample's length. So 100 and 9000 give 100 and 4000, 200 and 900 stay, and 700
// with 500 gives way to 300 and 2000.
TEST (SamplePageLoop, ChoosingALoopGivesPointsOnlyToZonesWithout)
{
    PageRig rig;
    auto zones = zonesWithRoots ({ 60, 61, 62 });
    zones[0].start = 100;                     // no loop points, end past the sample: loops to its end
    zones[0].end = 9000;
    zones[1].ls = 200;                        // points of its own
    zones[1].le = 900;
    zones[2].start = 300;                     // inside-out points, a set end
    zones[2].end = 2000;
    zones[2].ls = 700;
    zones[2].le = 500;
    rig.show (zones, { 0, 1, 2 });
    const auto steps = rig.processor.undoStack.size();

    rig.page().loopMode->chosen (2);          // the list's ids are index + 1: "Loop"

    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.zone (i).loop, 1);
    EXPECT_EQ (rig.zone (0).ls, 100);
    EXPECT_EQ (rig.zone (0).le, 4000);
    EXPECT_EQ (rig.zone (1).ls, 200);
    EXPECT_EQ (rig.zone (1).le, 900);
    EXPECT_EQ (rig.zone (2).ls, 300);
    EXPECT_EQ (rig.zone (2).le, 2000);
    EXPECT_EQ (rig.page().loopMode->text, "Loop");
}

// The zone stores ms * rate / 1000 frames, cut to the smaller of ls - start and half of le - ls.
// 250 ms at 44.1 kHz is 11025 frames: start 500 with ls 600 leaves 100, and ls 5000 with le 5300
// leaves 150.
TEST (SamplePageCrossfade, StoredInFramesWithinItsLimits)
{
    struct Case
    {
        const char* what;
        double rate;
        int start, ls, le;
        float ms;
        int frames;
    };

    const Case cases[] {
        { "10 ms at 44.1 kHz", 44100.0, 0, 2000, 20000, 10.0f, 441 },
        { "10 ms at 48 kHz", 48000.0, 0, 2000, 20000, 10.0f, 480 },
        { "no longer than the sound before the loop", 44100.0, 500, 600, 20000, 250.0f, 100 },
        { "no longer than half the loop", 44100.0, 0, 5000, 5300, 250.0f, 150 },
        { "an empty loop takes none", 44100.0, 0, 5000, 5000, 100.0f, 0 },
        { "a loop inside out takes none", 44100.0, 0, 5000, 4000, 100.0f, 0 },
        { "none asked, none stored", 48000.0, 0, 2000, 20000, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        PageRig rig;
        std::vector<smp::Zone> zones { zoneOf (makeSample (24000, c.rate)), zoneOf (makeSample (24000, c.rate)) };
        for (auto& z : zones)
        {
            z.loop = 1;
            z.start = c.start;
            z.ls = c.ls;
            z.le = c.le;
            // A value no row expects, so the rows ending at 0 prove that a zero was written and
            // not just left there.
            z.xfade = 7;
        }
        rig.show (zones, { 0, 1 });

        rig.page().crossfade->set (c.ms);
        EXPECT_EQ (rig.zone (0).xfade, c.frames) << c.what;
        EXPECT_EQ (rig.zone (1).xfade, c.frames) << c.what;
    }
}

TEST (SamplePageCrossfade, DoubleClickSetsTenMillisecondsAndADragIsOneStep)
{
    // The test sets the time itself, since edits close together may merge into one undo step.
    // Declared before the rig, whose clock lambda refers to it.
    juce::uint32 now = 5000;
    PageRig rig;
    rig.processor.millisecondClock = [&now] { return now; };
    auto zone = zoneOf (makeSample (48000, 48000.0));
    zone.loop = 1;
    zone.ls = 10000;
    zone.le = 40000;
    rig.show ({ zone }, { 0 });
    auto& box = *rig.page().crossfade;
    EXPECT_EQ (box.text, "0 ms");

    edtest::doubleClick (box, 40, 20);
    EXPECT_EQ (rig.zone (0).xfade, 480);
    EXPECT_EQ (box.text, "10 ms");

    now += 2000;   // out of the double-click's merge window
    const auto steps = rig.processor.undoStack.size();
    edtest::drag (box, { 40.0f, 20.0f }, { 40.0f, -40.0f });
    EXPECT_GT (rig.zone (0).xfade, 480);
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
}

// Roots equal index + 10, so 12 and 15 must go. Erasing index 2 first shifts the rest down, and a
// plain erase at 5 would then remove 16; a repeated 5 would take a neighbour as well.
TEST (SamplePageTools, DeleteZoneErasesEachSelectedZoneOnce)
{
    for (const auto& selection : { std::vector<int> { 2, 5 }, std::vector<int> { 5, 2, 5 } })
    {
        PageRig rig;
        rig.show (zonesWithRoots ({ 10, 11, 12, 13, 14, 15, 16 }), selection);
        const auto steps = rig.processor.undoStack.size();

        edtest::click (*rig.page().deleteButton, 5, 5);

        std::vector<int> roots;
        for (const auto& z : rig.processor.current->zones)
            roots.push_back (z.root);
        EXPECT_EQ (roots, (std::vector<int> { 10, 11, 13, 14, 16 })) << selection.size() << " entries";
        EXPECT_TRUE (rig.processor.selection.empty());
        EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
    }
}

TEST (SamplePageTools, FindLoopAndFindPitchWordWhatTheyDid)
{
    const auto sine = [] (int, int i) { return 0.5f * (float) std::sin (i * 2.0 * juce::MathConstants<double>::pi * 220.0 / 44100.0); };
    const auto tone = makeSample (44100, 44100.0, 1, sine);
    tone->pitch = 57.0f;
    const auto shortOne = makeSample (3000);

    PageRig rig;
    rig.show ({ zoneOf (tone), zoneOf (tone), zoneOf (shortOne) }, { 2 });
    auto& page = rig.page();

    edtest::click (*page.findLoopButton, 5, 5);
    EXPECT_EQ (rig.ctx().status, "That sound is too short to loop");
    edtest::click (*page.findPitchButton, 5, 5);
    EXPECT_EQ (rig.ctx().status, "No clear pitch in that sound");

    rig.select ({ 0 });
    edtest::click (*page.findLoopButton, 5, 5);
    EXPECT_EQ (rig.ctx().status, "1 zone looped");
    // The 3000-frame zone still can't be looped, but it is left out of the count and doesn't hold
    // up the other two.
    rig.select ({ 0, 1, 2 });
    edtest::click (*page.findLoopButton, 5, 5);
    EXPECT_EQ (rig.ctx().status, "2 zones looped");

    edtest::click (*page.findPitchButton, 5, 5);
    EXPECT_EQ (rig.ctx().status, "Root note set from the sound");
    EXPECT_EQ (rig.zone (1).root, 57);
}

// The menu ids carry the choice: 1 cuts at the hits, and an id n from 2 to 6 asks for 2 to the
// power n equal pieces, so 3 means 8. sliceChosen() is given these numbers alone.
TEST (SamplePageTools, SliceMenuWordsEachOutcome)
{
    const auto drums = makeSample (40000);
    drums->hits = { 0, 10000, 20000, 30000 };
    const auto tiny = makeSample (1);

    PageRig rig;
    rig.show ({ zoneOf (tiny), zoneOf (drums) }, { 0 });
    auto& page = rig.page();

    const auto menu = page.sliceMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"), "1 At the hits (one slice per drum hit)|2 Into 4 equal pieces|3 Into 8 equal pieces|"
                                           "4 Into 16 equal pieces|5 Into 32 equal pieces|6 Into 64 equal pieces");

    const auto before = rig.processor.current;
    page.sliceChosen (0, 0);
    EXPECT_EQ (rig.processor.current, before) << "a dismissed menu commits nothing";
    EXPECT_TRUE (rig.ctx().status.isEmpty());

    page.sliceChosen (0, 1);
    EXPECT_EQ (rig.ctx().status, smpui::SamplePanel::noHitsText);
    page.sliceChosen (0, 3);
    EXPECT_EQ (rig.ctx().status, "Couldn't slice that into equal pieces");

    // The drum zone gives way to its four slices, so 2 - 1 + 4 = 5 zones, and the slices at 1 to 4
    // become the selection.
    page.sliceChosen (1, 1);
    EXPECT_EQ (rig.ctx().status, "4 slices, one per key. LAYER > EXPORT SLICES AS MIDI writes the pattern that plays them back.");
    EXPECT_EQ (rig.processor.current->zones.size(), 5u);
    EXPECT_EQ (rig.processor.selection, (std::vector<int> { 1, 2, 3, 4 }));
}

// Parts drop out when they have nothing to say, such as a bpm of 0 or a single hit. 68.93 is
// nearest to note 69, so it reads 7 cents flat of that. Three hits appear beside the pitch, while
// four push it out.
TEST (SamplePageInfo, TellsWhatTheSampleIs)
{
    struct Case
    {
        const char* what;
        int frames, channels;
        double rate;
        float pitch, bpm;
        std::vector<int> hits;
        bool missing;
        int selected;
        const char* line;
    };

    const Case cases[] {
        { "a tuned note", 44100, 1, 44100.0, 69.12f, 0.0f, { 0 }, false, 1,
          "Tone   |   1.00 s   44.1 kHz   mono   |   sounds like A3 +12 ct" },
        { "a flat note", 44100, 1, 44100.0, 68.93f, 0.0f, { 0 }, false, 1,
          "Tone   |   1.00 s   44.1 kHz   mono   |   sounds like A3 -7 ct" },
        { "no pitch, three zones", 24000, 2, 48000.0, -1.0f, 0.0f, {}, false, 3,
          "3 zones selected (edits apply to all)   |   Tone   |   0.50 s   48.0 kHz   stereo   |   no clear pitch" },
        { "a few hits keep the pitch", 88200, 1, 44100.0, 60.0f, 120.0f, { 0, 500, 900 }, false, 1,
          "Tone   |   2.00 s   44.1 kHz   mono   |   sounds like C3 +0 ct   |   120.0 BPM   |   3 hits" },
        { "a loop of hits leaves the pitch out", 88200, 2, 44100.0, 60.0f, 0.0f, { 0, 500, 900, 1300 }, false, 1,
          "Tone   |   2.00 s   44.1 kHz   stereo   |   4 hits" },
        { "a missing file stops at its name", 10, 1, 44100.0, 60.0f, 0.0f, {}, true, 2,
          "2 zones selected (edits apply to all)   |   Tone" },
    };

    for (const auto& c : cases)
    {
        auto s = makeSample (c.frames, c.rate, c.channels);
        s->pitch = c.pitch;
        s->bpm = c.bpm;
        s->hits = c.hits;
        s->missing = c.missing;

        PageRig rig;
        std::vector<smp::Zone> zones (3, zoneOf (s));
        std::vector<int> selection;
        for (int i = 0; i < c.selected; ++i)
            selection.push_back (i);
        rig.show (zones, selection);

        EXPECT_EQ (rig.page().infoLine(), juce::String (c.line)) << c.what;
    }
}
