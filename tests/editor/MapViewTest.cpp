/*
 * Exercises the key map of a running editor, where zones are boxes over keys and velocities. Tests
 * send mouse events or menu choices to the map, which commits new instruments to the processor,
 * and then read back zones, selection, revision and undo steps. The order of a selection matters:
 * its first entry is the zone that leads. Selections, menu targets and drag copies refer to zones
 * by index, so edits that add or remove zones change what an index means. Later tests cover drops
 * from the browser and the desktop, and the painted colours.
 */
#include "EditorTestKit.h"

#include "AudioFixtures.h"
#include "TempFolder.h"
#include "editor/LayerColour.h"

#include <map>

namespace
{
    using namespace edtest;
    using Map = smpui::MapView;

    // The key map is 808 by 206: a key is 6.3125 pixels wide, velocities
    // 1..127 span y 14..206.
    constexpr float kw = 808.0f / 128.0f;

    // Builds a sample in memory with silent audio, so the tools find no hits in it. The path is a
    // mere label here, and the default pitch of -1 stands for no known pitch.
    smp::SamplePtr sampleNamed (const juce::String& name, int frames = 0, bool missing = false, float pitch = -1.0f)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->name = name;
        s->path = "/nowhere/" + name + ".wav";
        s->missing = missing;
        s->pitch = pitch;
        s->buffer.setSize (1, frames);
        // setSize leaves the new samples undefined, so the silence has to be written.
        s->buffer.clear();
        return s;
    }

    // Defaults to the full velocity range and no sample. The root starts at the low key, so tests
    // that care about the root set it themselves or rely on it following lo.
    smp::Zone zone (int layer, int lo, int hi, int lovel = 1, int hivel = 127, smp::SamplePtr sample = {})
    {
        smp::Zone z;
        z.layer = layer;
        z.lo = lo;
        z.hi = hi;
        z.lovel = lovel;
        z.hivel = hivel;
        z.root = lo;
        z.sample = std::move (sample);
        return z;
    }

    struct Range { int lo, hi, lovel, hivel; };

    Range rangeOf (const smp::Zone& z) { return { z.lo, z.hi, z.lovel, z.hivel }; }

    bool closeMenus()
    {
        const bool any = juce::PopupMenu::dismissAllActiveMenus();
        waitFor ([] { return false; }, 30);
        return any;
    }

    // Allows a difference of 2 in each colour channel, since blending with alpha rounds. The alpha
    // of the two colours isn't compared.
    void expectNear (juce::Colour got, juce::Colour want, const char* what)
    {
        EXPECT_NEAR (got.getRed(), want.getRed(), 2) << what;
        EXPECT_NEAR (got.getGreen(), want.getGreen(), 2) << what;
        EXPECT_NEAR (got.getBlue(), want.getBlue(), 2) << what;
    }

    struct KeyMap : ::testing::Test
    {
        // Zones: 0 and 4 overlap on layer A with 4 on top, 1 is on B under
        // both, 2 and 3 split keys 40..50 by velocity, 5 is one key wide,
        // 6 is too short for velocity edges, 7 is just tall enough.
        void SetUp() override
        {
            smp::Instrument i;
            // A box is (hivel - lovel + 1) * 192 / 127 pixels tall: zone 6 has 9 velocities and
            // 13.6 pixels, zone 7 has 11 and 16.6. The limit for velocity edges lies between the
            // two.
            i.zones = { zone (0, 10, 20), zone (1, 15, 30), zone (0, 40, 50, 64, 127), zone (0, 40, 50, 1, 63),
                        zone (0, 12, 14), zone (0, 70, 70), zone (2, 90, 100, 60, 68), zone (2, 105, 115, 60, 70) };
            use (i);
        }

        // Tests may call this again to swap the instrument. It empties the selection, whose
        // indices would otherwise name zones of the old one, so a test sets its own selection
        // afterwards.
        void use (const smp::Instrument& i)
        {
            rig.setInstrument (i);
            rig.processor.currentLayer = 0;
            rig.processor.selection.clear();
            // Every commit of a test lies within one merge window.
            rig.processor.millisecondClock = [] { return 50000u; };
        }

        Map& map() { return rig.root().map; }
        // Looks up the current instrument on each call. A commit puts another instrument in its
        // place, so call this again after an edit instead of keeping the reference.
        const smp::Instrument& now() { return *rig.processor.current; }

        Rig rig;
    };
}

TEST_F (KeyMap, HitAndSelection)
{
    ASSERT_EQ (map().getWidth(), 808);
    ASSERT_EQ (map().getHeight(), 206);

    using V = std::vector<int>;
    // x / 6.3125, rounded down, gives the key: 110 is key 17, inside both zone 0 (10..20) and zone
    // 1 (15..30), so the chosen layer decides which is hit. 85 is key 13, where zones 0 and 4
    // share a layer and the later one wins.
    const struct { int layer; V before; int x, y; bool shift; int hit; V after; int layerAfter; } cases[] {
        { 0, {}, 110, 100, false, 0, { 0 }, 0 },           // A over B where they overlap
        { 1, {}, 110, 100, false, 1, { 1 }, 1 },           // ... and B over A while B is chosen
        { 0, {}, 160, 100, false, 1, { 1 }, 1 },           // B alone: the editor goes to B
        { 0, {}, 85, 100, false, 4, { 4 }, 0 },            // the later zone lies on top
        { 0, {}, 287, 110, false, 2, { 2 }, 0 },           // velocity 64 ends at y 110.8
        { 0, {}, 287, 111, false, 3, { 3 }, 0 },
        { 0, {}, 63, 100, false, -1, {}, 0 },              // key 10 starts at x 63.125
        { 0, {}, 64, 100, false, 0, { 0 }, 0 },
        { 0, {}, 132, 100, false, 0, { 0 }, 0 },           // key 20 ends at 132.56
        { 0, {}, 133, 100, false, 1, { 1 }, 1 },
        { 0, {}, 441, 100, false, -1, {}, 0 },             // the one-key zone: 441.9 .. 448.2
        { 0, {}, 442, 100, false, 5, { 5 }, 0 },
        { 0, {}, 448, 100, false, 5, { 5 }, 0 },
        { 0, {}, 449, 100, false, -1, {}, 0 },
        { 0, {}, 445, 13, false, -1, {}, 0 },              // the label strip
        { 0, {}, 445, 14, false, 5, { 5 }, 0 },
        { 0, { 0 }, 287, 50, true, 2, { 2, 0 }, 0 },       // Shift adds in front
        { 0, { 2, 0 }, 287, 50, true, 2, { 0 }, 0 },       // ... and takes away
        { 0, { 0, 2, 3 }, 287, 150, false, 3, { 3, 0, 2 }, 0 },   // a member leads its group
        { 0, { 0, 2 }, 287, 150, false, 3, { 3 }, 0 },     // a stranger replaces it
        { 0, { 0, 2 }, 500, 100, false, -1, {}, 0 },       // nothing clears
        { 0, { 0, 2 }, 500, 100, true, -1, { 0, 2 }, 0 },  // ... unless with Shift
    };

    auto& p = rig.processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y) + (c.shift ? " shift" : ""));
        p.currentLayer = c.layer;
        p.selection = c.before;
        rig.ctx().pull();

        // Asked before the click, because the click can change the chosen layer and with it the
        // zone that lies on top.
        EXPECT_EQ (map().hit ({ c.x, c.y }), c.hit);
        click (map(), (float) c.x, (float) c.y, c.shift ? ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier) : left);
        EXPECT_EQ (p.selection, c.after);
        EXPECT_EQ (p.currentLayer, c.layerAfter);
    }
}

TEST_F (KeyMap, TheBoxSizeDecidesTheDrag)
{
    // Zone 0: x 63.1 .. 132.6, y 14 .. 206. Zone 6: y 103.2 .. 116.9. Zone 7: y 100.2 .. 116.9.
    const struct { int x, y, mode; } cases[] {
        { 64, 100, Map::lowKeyEdge },  { 68, 100, Map::lowKeyEdge },   { 69, 100, Map::moveZones },
        { 128, 100, Map::highKeyEdge }, { 127, 100, Map::moveZones },
        { 100, 15, Map::topEdge },     { 100, 18, Map::topEdge },      { 100, 19, Map::moveZones },
        { 100, 202, Map::bottomEdge }, { 100, 201, Map::moveZones },
        { 64, 15, Map::lowKeyEdge },                                     // a side before the top
        { 442, 100, Map::moveZones },  { 448, 100, Map::moveZones },    // one key wide: no sides
        { 600, 104, Map::moveZones },  { 600, 116, Map::moveZones },    // 13.6 tall: no velocity edges
        { 570, 110, Map::lowKeyEdge },
        { 700, 101, Map::topEdge },    { 700, 116, Map::bottomEdge },  { 700, 108, Map::moveZones },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        rig.processor.currentLayer = 0;
        rig.processor.selection.clear();
        // The press leaves the button down, so the drag mode can be read before mouseUp resets it.
        press (map(), (float) c.x, (float) c.y);
        EXPECT_EQ (map().dragMode, c.mode);
        // The comparison leans on the order of the enum: both side edges come no later than
        // highKeyEdge, the top and bottom edges after it. moveZones is picked out first, so its
        // place doesn't matter.
        EXPECT_EQ (map().cursorAt ({ c.x, c.y }),
                   c.mode == Map::moveZones ? juce::MouseCursor::DraggingHandCursor
                   : c.mode <= Map::highKeyEdge ? juce::MouseCursor::LeftRightResizeCursor
                                                : juce::MouseCursor::UpDownResizeCursor);
        map().mouseUp (mouseAt (map(), { (float) c.x, (float) c.y }));
        EXPECT_EQ (map().dragMode, Map::noDrag);
    }

    EXPECT_EQ (map().cursorAt ({ 500, 100 }), juce::MouseCursor::NormalCursor);
}

TEST_F (KeyMap, AOneKeyZoneMovesWhole)
{
    // A copy of the zones, not a reference, since the drag replaces the instrument they belong to.
    const auto before = now().zones;
    // 13 / 6.3125 is 2.06, which rounds to 2 keys. Low key, high key and root all go from 70 to
    // 72.
    drag (map(), { 445, 100 }, { 458, 100 });   // 13 pixels: two keys

    const auto& z = now().zones[5];
    EXPECT_EQ (z.lo, 72);
    EXPECT_EQ (z.hi, 72);
    EXPECT_EQ (z.root, 72);
    EXPECT_EQ (z.lovel, 1);
    EXPECT_EQ (z.hivel, 127);
    for (size_t i = 0; i < before.size(); ++i)
        if (i != 5)
            EXPECT_EQ (now().zones[i].lo, before[i].lo) << i;
}

TEST_F (KeyMap, AGroupStopsWhereItsFirstZoneWouldLeaveTheKeys)
{
    smp::Instrument i;
    i.zones = { zone (0, 0, 10, 20, 100), zone (0, 110, 120, 30, 120) };
    i.zones[0].root = 5;
    // This root lies above its zone's high key, so it reaches the end of the keys before the zone
    // does.
    i.zones[1].root = 124;
    use (i);

    click (map(), 700, 100);                                                            // zone 1
    // 30 pixels is key 4, in zone 0. Shift puts it in front of zone 1, giving { 0, 1 }.
    click (map(), 30, 100, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier));
    ASSERT_EQ (rig.processor.selection, (std::vector<int> { 0, 1 }));

    // Left first: the group is already at key 0, so nothing moves or is committed.
    const int revision = rig.processor.revision.load();
    drag (map(), { 30, 100 }, { 0, 100 }, left, 4);
    EXPECT_EQ (rig.processor.revision.load(), revision);

    // Zone 1 ends at key 120, so the group has room for 7 of the 20 keys and both zones move by 7.
    // The roots don't limit the group: 5 becomes 12, while 124 + 7 would be 131 and stops at 127.
    drag (map(), { 30, 100 }, { 30 + 20 * kw, 100 }, left, 6);   // asks for +20 keys
    EXPECT_EQ (now().zones[0].lo, 7);
    EXPECT_EQ (now().zones[0].hi, 17);
    EXPECT_EQ (now().zones[0].root, 12);
    EXPECT_EQ (now().zones[1].lo, 117);
    EXPECT_EQ (now().zones[1].hi, 127);
    EXPECT_EQ (now().zones[1].root, 127);    // the root is held in range by itself

    // Straight up by a lot: the top zone reaches velocity 127, the other follows by as much.
    drag (map(), { 80, 150 }, { 80, -150 });
    EXPECT_EQ (now().zones[0].hivel, 107);
    EXPECT_EQ (now().zones[1].hivel, 127);
    EXPECT_EQ (now().zones[1].lovel, 37);
}

TEST_F (KeyMap, VelocitiesHoldUntilTheMoveLeavesTheRowBy14Pixels)
{
    smp::Instrument i;
    i.zones = { zone (0, 60, 70, 40, 80) };
    use (i);

    // dy -13 would be 9 velocity steps; it is held back, the keys follow.
    drag (map(), { 410, 120 }, { 423, 107 });
    EXPECT_EQ (now().zones[0].lo, 62);
    EXPECT_EQ (now().zones[0].lovel, 40);
    EXPECT_EQ (now().zones[0].hivel, 80);

    // The hold works downwards as well: 13 pixels still leave the velocities alone.
    drag (map(), { 420, 120 }, { 420, 133 });
    EXPECT_EQ (now().zones[0].lovel, 40);

    // Exactly 14 pixels is enough to let go. The whole distance then counts, not just the part
    // past the limit, so 9.3 rounds to 9 and 40..80 becomes 49..89.
    drag (map(), { 420, 120 }, { 420, 106 });   // 14 pixels up: 127 * 14 / 192 = 9.3
    EXPECT_EQ (now().zones[0].lovel, 49);
    EXPECT_EQ (now().zones[0].hivel, 89);
    EXPECT_EQ (now().zones[0].lo, 62);
}

TEST_F (KeyMap, EdgesAreClampedZoneByZone)
{
    // Two zones selected, the press on the first one's edge decides the mode.
    struct Case { const char* what; juce::Point<float> from, to; Range first, second; };
    // Unlike a move, an edge drag doesn't stop the group at its first obstacle; each zone is
    // limited by its own other edge. In the first case +15 keys would take both low keys to 75:
    // the first zone stops at its high key 71, the second has room up to 90 and gets 75. In the
    // third, -24 keys leave the first at 60 and bring the second from 90 to 66.
    const Case cases[] {
        { "low key past the high key", { 380, 110 }, { 380 + 15 * kw, 110 }, { 71, 71, 40, 80 }, { 75, 90, 10, 30 } },
        { "low key below 0", { 380, 110 }, { 0, 110 }, { 0, 71, 40, 80 }, { 0, 90, 10, 30 } },
        { "high key below the low key", { 452, 110 }, { 300, 110 }, { 60, 60, 40, 80 }, { 60, 66, 10, 30 } },
        { "high key past 127", { 452, 110 }, { 808, 110 }, { 60, 127, 40, 80 }, { 60, 127, 10, 30 } },
        { "top below the bottom", { 410, 86 }, { 410, 200 }, { 60, 71, 40, 40 }, { 60, 90, 10, 10 } },
        { "top a little up", { 410, 86 }, { 410, 81 }, { 60, 71, 40, 83 }, { 60, 90, 10, 33 } },
        { "bottom to velocity 1", { 410, 146 }, { 410, 400 }, { 60, 71, 1, 80 }, { 60, 90, 1, 30 } },
        { "bottom past the top", { 410, 146 }, { 410, 0 }, { 60, 71, 80, 80 }, { 60, 90, 30, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        smp::Instrument i;
        // First: x 378.75 .. 454.5, y 85.1 .. 147.0 (keys 60..71, velocities 40..80).
        i.zones = { zone (0, 60, 71, 40, 80), zone (0, 60, 90, 10, 30) };
        // Each case needs fresh zones, as the drag before it has changed them.
        use (i);
        // Zone 1 is listed first on purpose: the press lands on zone 0, which takes the lead, and
        // its edge sets the mode for both zones.
        rig.processor.selection = { 1, 0 };

        drag (map(), c.from, c.to);
        const auto a = rangeOf (now().zones[0]), b = rangeOf (now().zones[1]);
        EXPECT_EQ (a.lo, c.first.lo);
        EXPECT_EQ (a.hi, c.first.hi);
        EXPECT_EQ (a.lovel, c.first.lovel);
        EXPECT_EQ (a.hivel, c.first.hivel);
        EXPECT_EQ (b.lo, c.second.lo);
        EXPECT_EQ (b.hi, c.second.hi);
        EXPECT_EQ (b.lovel, c.second.lovel);
        EXPECT_EQ (b.hivel, c.second.hivel);
    }
}

TEST_F (KeyMap, OneDragIsOneUndoStepAndComesBackToWhereItStarted)
{
    auto& p = rig.processor;
    const auto start = p.current;
    const auto steps = p.undoStack.size();

    auto& m = map();
    const juce::Point<float> from { 100, 100 };
    m.mouseDown (mouseAt (m, from));
    // The id is given at the press and shared by the commits of that drag, which is how they merge
    // into one undo step. The next drag gets the following id and stays separate, even though the
    // test clock stands still.
    const int id = m.dragMergeId;
    EXPECT_GT (id, 1000);

    int revision = p.revision.load();
    for (float dx : { 3.0f, 7.0f, 14.0f, 19.0f, 19.4f, 6.0f, 0.0f })
    {
        // Each move is measured from the press, not from the previous move, and applied to the
        // zones as they were at the press. That is why the low key is 10 + dk throughout and
        // rounding doesn't add up.
        m.mouseDrag (mouseAt (m, from + juce::Point<float> (dx, 0), left, 1, from));
        // Rounded twice, first to whole pixels and then to keys: 19.4 becomes 19 and gives 3 keys,
        // like 19 before it, so that move commits nothing.
        const int dk = juce::roundToInt (juce::roundToInt (dx) / kw);
        EXPECT_EQ (now().zones[0].lo, 10 + dk) << dx;
    }
    // Committed once per new delta: (0 as at the press: skipped), 1, 2, 3, (3 again: skipped), 1, 0.
    EXPECT_EQ (p.revision.load(), revision + 5);
    m.mouseUp (mouseAt (m, from, {}, 1, from));

    // The drag ended where it began, yet it committed on the way and so leaves a step.
    EXPECT_EQ (p.undoStack.size(), steps + 1);
    EXPECT_EQ (rangeOf (now().zones[0]).lo, 10);
    EXPECT_EQ (now().zones[0].root, 10);

    // The next drag is a step of its own.
    drag (map(), from, from + juce::Point<float> (20, 0));
    EXPECT_EQ (map().dragMergeId, id + 1);
    EXPECT_EQ (p.undoStack.size(), steps + 2);
    EXPECT_EQ (now().zones[0].lo, 13);

    // One undo for the second drag and one for the drag that came back. The instrument is then the
    // very object from the start, compared by pointer.
    p.undo();
    p.undo();
    EXPECT_EQ (p.current, start);
}

TEST_F (KeyMap, ADragSkipsZonesThatWentAway)
{
    rig.processor.selection = { 7, 5 };
    map().mouseDown (mouseAt (map(), { 445, 100 }));   // zone 5 leads: {5, 7}
    ASSERT_EQ (map().dragStart.size(), 2u);

    // Replaced in mid-drag. Of the two dragged zones, index 7 no longer exists, while index 5 now
    // holds a zone at key 11.
    smp::Instrument fewer;
    fewer.zones = { zone (0, 1, 2), zone (0, 3, 4), zone (0, 5, 6), zone (0, 7, 8), zone (0, 9, 10), zone (0, 11, 12) };
    rig.processor.commit (std::make_shared<smp::Instrument> (fewer), 0);

    // 25 pixels are 3.96, so 4 keys. The result is 70 + 4 from the copy taken at the press, not 11
    // + 4 from the new zone.
    map().mouseDrag (mouseAt (map(), { 470, 100 }, left, 1, { 445, 100 }));
    // Still six: zone 7 isn't put back by the drag.
    ASSERT_EQ (now().zones.size(), 6u);
    EXPECT_EQ (now().zones[5].lo, 74);   // index 5 still names a zone: its press copy moved by 4
    EXPECT_EQ (now().zones[4].lo, 9);
}

TEST_F (KeyMap, ShiftDeselectingLeavesTheRestToDrag)
{
    rig.processor.selection = { 0 };
    map().mouseDown (mouseAt (map(), { 445, 100 }, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier)));
    ASSERT_EQ (rig.processor.selection, (std::vector<int> { 5, 0 }));

    // Shift on zone 5 again takes it out; the drag that follows moves zone 0 only.
    const juce::Point<float> from { 445, 100 };
    const auto shift = ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier);
    // drag presses first, and with Shift that press removes zone 5. What is left, zone 0, moves by
    // 13 pixels or 2 keys, from 10 to 12, though the pointer is over zone 5.
    drag (map(), from, from + juce::Point<float> (13, 0), shift);
    EXPECT_EQ (rig.processor.selection, (std::vector<int> { 0 }));
    EXPECT_EQ (now().zones[0].lo, 12);
    EXPECT_EQ (now().zones[5].lo, 70);

    // With nothing left selected the drag does nothing.
    rig.processor.selection = { 5 };
    const int revision = rig.processor.revision.load();
    drag (map(), from, from + juce::Point<float> (13, 0), shift);
    EXPECT_TRUE (rig.processor.selection.empty());
    EXPECT_EQ (rig.processor.revision.load(), revision);
}

TEST_F (KeyMap, TheZoneMenuListsItsItems)
{
    auto& p = rig.processor;
    // Zone 5 isn't part of this selection, so the right press replaces it, and the menu opens for
    // zone 5 alone.
    p.selection = { 2 };
    press (map(), 445, 100, right);       // zone 5, key 70
    EXPECT_TRUE (closeMenus());
    EXPECT_EQ (map().dragMode, Map::noDrag);
    EXPECT_EQ (map().opened.zone, 5);
    EXPECT_EQ (map().opened.key, 70);
    EXPECT_EQ (map().opened.selection, (std::vector<int> { 5 }));

    std::vector<std::pair<int, juce::String>> items;
    std::map<int, bool> ticked;
    const auto menu = map().buildMenu (map().opened);
    // The second argument makes the iterator enter submenus, so the layers follow "Move to" in one
    // flat list. "Move to" itself shows up with id 0.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! it.getItem().isSeparator)
        {
            items.emplace_back (it.getItem().itemID, it.getItem().text);
            ticked[it.getItem().itemID] = it.getItem().isTicked;
        }

    // The root item names the key that was clicked: 70 reads as A#3, counting key 60 as C3. The
    // layer ids are 20 plus the layer, and the tick marks the layer of zone 5.
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Delete this zone" }, { 2, "Set the root note to A#3" }, { 3, "Find a loop" }, { 4, "Find the pitch" },
        { 5, "Slice at the hits, one per key" }, { 6, "Slice into 8" }, { 7, "Slice into 16" }, { 8, "Slice into 32" },
        { 0, "Move to" }, { 20, "Layer A" }, { 21, "Layer B" }, { 22, "Layer C" }, { 23, "Layer D" },
        { 24, "Layer E" }, { 25, "Layer F" }, { 26, "Layer G" }, { 27, "Layer H" },
        { 9, "Select every zone on this layer" },
    };
    EXPECT_EQ (items, expected);
    EXPECT_TRUE (ticked[20]);
    EXPECT_FALSE (ticked[22]);

    // buildMenu goes by the target it is given, so a changed copy is enough to get the wording for
    // two zones.
    auto target = map().opened;
    target.selection = { 1, 2 };
    const auto two = map().buildMenu (target);
    juce::PopupMenu::MenuItemIterator it (two);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Delete 2 zones");

    // A press on empty space opens nothing.
    press (map(), 500, 100, right);
    EXPECT_FALSE (closeMenus());
}

TEST_F (KeyMap, DeletingTwoZonesFromTheMenuActsOnTheSelectionItOpenedWith)
{
    auto& p = rig.processor;
    const auto before = p.current;
    p.selection = { 2, 5 };
    press (map(), 445, 100, right);
    ASSERT_TRUE (closeMenus());
    ASSERT_EQ (map().opened.selection, (std::vector<int> { 5, 2 }));

    p.selection = { 0 };   // changed while the menu was open
    const auto steps = p.undoStack.size();
    // The real menu has been dismissed, so the choice is handed over directly. The target carries
    // its own selection, { 5, 2 }, and zone 0, selected meanwhile, must survive.
    map().menuChosen (map().opened, Map::deleteItem);

    ASSERT_EQ (now().zones.size(), 6u);
    const int kept[] { 0, 1, 3, 4, 6, 7 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (rangeOf (now().zones[i]).lo, before->zones[(size_t) kept[i]].lo) << i;
    // Deleting shifts the zones behind, zone 6 becoming index 4, so old indices can't stay
    // selected.
    EXPECT_TRUE (p.selection.empty());
    EXPECT_EQ (p.undoStack.size(), steps + 1);
}

TEST_F (KeyMap, MoveToLayerCKeepsTheSelection)
{
    auto& p = rig.processor;
    p.selection = { 0, 2 };
    press (map(), 287, 50, right);   // zone 2 leads
    ASSERT_TRUE (closeMenus());

    // Adds the layer to the first id, so 2 means layer C. The chosen layer follows the zones
    // there, which keeps them selected on the layer being edited.
    map().menuChosen (map().opened, Map::moveToFirstItem + 2);
    EXPECT_EQ (now().zones[0].layer, 2);
    EXPECT_EQ (now().zones[2].layer, 2);
    EXPECT_EQ (now().zones[3].layer, 0);
    EXPECT_EQ (p.currentLayer, 2);
    EXPECT_EQ (p.selection, (std::vector<int> { 2, 0 }));

    // Select every zone on the layer the menu opened on.
    map().menuChosen (map().opened, Map::selectLayerItem);
    // The menu opened on layer A, and that still counts although the clicked zone and the chosen
    // layer are now C. Zones 0 and 2 have left A, so 3, 4 and 5 remain.
    EXPECT_EQ (p.selection, (std::vector<int> { 3, 4, 5 }));
}

TEST_F (KeyMap, ZoneCommandsSayWhatTheyDid)
{
    smp::Instrument i;
    // Three kinds of zone for the tools: one with no sample, one with a second of silence and a
    // given pitch, and one with a single frame, too short to cut up.
    i.zones = { zone (0, 10, 20), zone (0, 30, 40, 1, 127, sampleNamed ("Loop", 44100, false, 69.2f)),
                zone (0, 50, 60, 1, 127, sampleNamed ("Blip", 1)) };
    use (i);
    auto& p = rig.processor;
    auto& ctx = rig.ctx();

    const auto target = [this] (int zone, std::vector<int> selection)
    {
        Map::MenuTarget t;
        t.zone = zone;
        t.key = 64;
        t.selection = std::move (selection);
        return t;
    };

    // The order matters: the last case turns zone 1 into eight zones and moves zone 2 to index 9,
    // so cases that name zones by index have to run before it. The pitch cases show that this tool
    // follows the selection, whereas slicing takes the zone clicked.
    const struct { int zone; std::vector<int> selection; int item; const char* status; } cases[] {
        { 0, { 0 }, Map::sliceHitsItem, "Couldn't find hits to slice at" },
        { 0, { 0 }, Map::slice8Item, "Couldn't slice that into equal pieces" },
        { 2, { 2 }, Map::slice16Item, "Couldn't slice that into equal pieces" },   // one frame
        { 0, { 0, 2 }, Map::loopItem, "0 looped" },
        { 0, { 0, 2 }, Map::pitchItem, "No clear pitch in that sound" },
        { 0, { 1 }, Map::pitchItem, "Root note set from the sound" },
        { 1, { 0 }, Map::slice8Item, "8 slices, one per key" },   // the zone clicked, not the selection
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        // Two cases in a row expect the same text, so a message left over from the first would
        // hide a silent second one.
        ctx.status.clear();
        const auto steps = p.undoStack.size();
        map().menuChosen (target (c.zone, c.selection), c.item);
        EXPECT_EQ (ctx.status, c.status);
        // Commands that found nothing to do add an undo step as well.
        EXPECT_EQ (p.undoStack.size(), steps + 1);
    }

    // 3 zones less the sliced one plus 8 slices. They take its place at indices 1 to 8, on keys 30
    // to 37.
    ASSERT_EQ (now().zones.size(), 10u);
    EXPECT_EQ (now().zones[1].lo, 30);
    EXPECT_EQ (now().zones[8].lo, 37);
    EXPECT_EQ (p.selection, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Setting the root acts on the selection at the key clicked; a dismissal changes nothing.
    map().menuChosen (target (0, { 0, 9 }), Map::rootItem);
    EXPECT_EQ (now().zones[0].root, 64);
    EXPECT_EQ (now().zones[9].root, 64);
    EXPECT_EQ (now().zones[1].root, 30);

    const auto steps = p.undoStack.size();
    // 0 is what a popup menu returns when it is dismissed without a choice.
    map().menuChosen (target (0, { 0 }), 0);
    EXPECT_EQ (p.undoStack.size(), steps);
}

TEST_F (KeyMap, AZoneListedTwiceInTheSelectionCountsOnce)
{
    auto& p = rig.processor;
    const auto shift = ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier);

    // Shift on a zone takes it out of the selection, however often it is listed.
    p.selection = { 5, 0, 5 };
    press (map(), 445, 100, shift);
    EXPECT_EQ (p.selection, (std::vector<int> { 0 }));

    // One zone, listed twice: the menu offers to delete that one zone.
    p.selection = { 5, 5 };
    press (map(), 445, 100, right);
    ASSERT_TRUE (closeMenus());
    const auto menu = map().buildMenu (map().opened);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Delete this zone");

    // The tools look at it once too.
    auto tone = std::make_shared<smp::SampleData>();
    tone->name = "Tone";
    tone->sampleRate = 44100.0;
    tone->pitch = 57.0f;
    tone->buffer.setSize (1, 44100);
    for (int i = 0; i < 44100; ++i)
        tone->buffer.setSample (0, i, 0.5f * (float) std::sin (i * 2.0 * juce::MathConstants<double>::pi * 220.0 / 44100.0));

    smp::Instrument i;
    i.zones = { zone (0, 10, 20), zone (0, 30, 40, 1, 127, tone) };
    use (i);

    const struct { int item; const char* status; } cases[] {
        { Map::loopItem, "1 looped" },
        { Map::pitchItem, "Root note set from the sound" },
    };
    for (const auto& c : cases)
    {
        Map::MenuTarget target;
        target.zone = 1;
        // Zone 1 is listed twice and would give "2 looped" if counted twice. Zone 0 has no sample
        // and adds nothing to the count.
        target.selection = { 1, 1, 0 };
        map().menuChosen (target, c.item);
        EXPECT_EQ (rig.ctx().status, c.status);
    }
    EXPECT_EQ (now().zones[1].loop, 1);
    EXPECT_EQ (now().zones[1].root, 57);
}

TEST_F (KeyMap, TakesBrowserRowsOnly)
{
    using SD = juce::DragAndDropTarget::SourceDetails;
    // The prefix has to stand at the very start and in lower case; what follows it isn't looked
    // at, so "file:" alone is taken.
    const struct { const char* text; bool taken; } cases[] {
        { "file:/samples/kick.wav", true }, { "file:", true }, { "/samples/kick.wav", false },
        { "File:/samples/kick.wav", false }, { " file:/samples/kick.wav", false }, { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (map().isInterestedInDragSource (SD (juce::var (c.text), nullptr, { 10, 10 })), c.taken) << c.text;

    map().itemDragMove (SD (juce::var ("file:/a.wav"), nullptr, { 100, 50 }));
    EXPECT_EQ (map().dropKey, 15);
    // Key 16 starts at exactly 16 * 6.3125 = 101, so one pixel further right changes the key. The
    // position is rounded down, not to the nearest key.
    map().itemDragMove (SD (juce::var ("file:/a.wav"), nullptr, { 101, 50 }));
    EXPECT_EQ (map().dropKey, 16);

    map().itemDragMove (SD (juce::var ("file:/a.wav"), nullptr, { 500, 50 }));
    EXPECT_EQ (map().dropKey, 79);

    // Key 79 covers x 498.7 to 505. That puts 501 inside the drop column and 495 on key 78 beside
    // it, while y 10 is in the label strip, which the column leaves free.
    const auto image = snapshot (map());
    expectNear (image.getPixelAt (501, 190), rig.ctx().panel.overlaidWith (rig.ctx().accent.withAlpha ((juce::uint8) 0x59)),
                "drop column");
    expectNear (image.getPixelAt (495, 190), rig.ctx().panel, "beside it");
    expectNear (image.getPixelAt (501, 10), rig.ctx().panel, "above it");

    map().itemDragExit (SD (juce::var ("file:/a.wav"), nullptr, { 101, 50 }));
    EXPECT_EQ (map().dropKey, -1);
}

TEST_F (KeyMap, ADroppedRowOrFileMapsFromTheKeyUnderIt)
{
    morvin_test::TempFolder tmp { "map-drop" };
    const auto file = tmp.dir.getChildFile ("Hit.wav");
    ASSERT_TRUE (morvin_test::writeWav (file, morvin_test::makeAudio (1, 4410)));

    using SD = juce::DragAndDropTarget::SourceDetails;
    rig.processor.currentLayer = 2;   // a layer with zones: a drop lays the sample on its key
    map().itemDragMove (SD (juce::var ("file:" + file.getFullPathName()), nullptr, { 300, 50 }));
    // The drop clears the highlighted key itself; no itemDragExit is sent here.
    map().itemDropped (SD (juce::var ("file:" + file.getFullPathName()), nullptr, { 300, 50 }));
    EXPECT_EQ (map().dropKey, -1);

    ASSERT_EQ (now().zones.size(), 9u);
    EXPECT_EQ (now().zones[8].layer, 2);
    EXPECT_EQ (now().zones[8].lo, 47);   // 300 / 6.3125

    // A file from the desktop over the same spot lands on the same key.
    rig.editor->filesDropped ({ file.getFullPathName() }, 254 + 300, 94 + 50);
    ASSERT_EQ (now().zones.size(), 10u);
    EXPECT_EQ (now().zones[9].lo, now().zones[8].lo);
}

TEST (KeyMapPicture, ZonesOnThreeLayersInBothLooks)
{
    for (bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Rig rig (dark);
        smp::Instrument i;
        // "Under" comes last in the list and would lie on top within one layer. It is on B while A
        // is chosen, so it has to be painted beneath "Bass".
        i.zones = {
            zone (0, 10, 30, 1, 127, sampleNamed ("Piano C3", 100)),   // selected
            zone (0, 40, 60, 1, 127, sampleNamed ("Bass", 100)),
            zone (1, 70, 90, 1, 127, sampleNamed ("Pad", 100)),
            zone (2, 100, 120, 64, 127, sampleNamed ("Choir", 100)),
            zone (0, 100, 120, 1, 63, sampleNamed ("Gone", 100, true)),
            zone (1, 45, 55, 1, 127, sampleNamed ("Under", 100)),
        };
        i.zones[0].rr = 2;
        i.zones[0].root = 20;
        rig.setInstrument (i);
        rig.processor.currentLayer = 0;
        rig.processor.selection = { 0 };
        rig.root().refreshAll();

        auto& m = rig.root().map;
        keepPicture (m, dark ? "map-dark" : "map-light");
        const auto image = snapshot (m);
        const auto& ctx = rig.ctx();
        const auto A = smpui::layerColour (0), B = smpui::layerColour (1), C = smpui::layerColour (2);
        // The colour expected when a zone's fill is laid over the bare panel. A selected zone uses
        // the strongest alpha, 0xCC, the chosen layer 0x6B and other layers 0x21.
        const auto over = [&] (juce::Colour c, int alpha) { return ctx.panel.overlaidWith (c.withAlpha ((juce::uint8) alpha)); };

        expectNear (image.getPixelAt (100, 120), over (A, 0xCC), "selected zone");
        expectNear (image.getPixelAt (260, 120), over (A, 0x6B), "zone on the chosen layer");
        // x 320 is key 50, where "Bass" covers "Under", so the two fills are blended in painting
        // order: B on the panel first, then A.
        expectNear (image.getPixelAt (320, 120), over (B, 0x21).overlaidWith (A.withAlpha ((juce::uint8) 0x6B)),
                    "the chosen layer over another");
        expectNear (image.getPixelAt (500, 120), over (B, 0x21), "zone on another layer");
        expectNear (image.getPixelAt (650, 60), over (C, 0x21), "zone on a third layer");
        // The zone is on the chosen layer, but a missing sample replaces the layer colour with the
        // warning colour.
        expectNear (image.getPixelAt (650, 160), over (ctx.warning, 0x59), "missing sample");
        expectNear (image.getPixelAt (420, 120), ctx.panel, "no zone");
        // The root tick of the selected zone: key 20, 2 by 5 at the box's foot.
        expectNear (image.getPixelAt ((int) (kw * 20.5f), 203), ctx.white, "root tick");
        expectNear (image.getPixelAt ((int) (kw * 40.5f), 203), A.darker (0.3f), "root tick, not selected");
    }
}

TEST (KeyMapPicture, AnEmptyMapInvitesADrop)
{
    Rig rig (false, true);
    auto& m = rig.root().map;
    keepPicture (m, "map-empty");
    const auto image = snapshot (m);

    // Only the panel, the C lines and the two lines of text: no layer colour anywhere.
    int textPixels = 0;
    for (int y = 14; y < m.getHeight(); ++y)
        for (int x = 4; x < m.getWidth() - 4; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Lines and text may differ from the panel in brightness but hardly in saturation,
            // whereas a layer colour would stand out by its saturation.
            EXPECT_LT (std::abs (c.getSaturation() - rig.ctx().panel.getSaturation()), 0.25f) << x << "," << y;
            textPixels += c != rig.ctx().panel ? 1 : 0;
            // Stops at the first bad pixel; a coloured area could otherwise report thousands of
            // failures.
            if (HasFailure())
                return;
        }
    EXPECT_GT (textPixels, 500);
}
