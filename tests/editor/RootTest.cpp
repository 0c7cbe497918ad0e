/*
 * Tests the editor window and its root view from the outside: scaling, drops, keys, header texts,
 * meter, looks, repaint areas and lifetime. Typically a test changes the processor, the engine or
 * the editor's context, calls refreshAll() to run one refresh cycle by hand, then reads the root's
 * members or the pixels of a snapshot. Steps inside a test build on each other, since they share
 * one processor with its selection and undo history. The tests that switch the look also write
 * Look.txt and delete it at the end, so that the choice does not reach later tests.
 */
#include "EditorTestKit.h"

#include "../AudioFixtures.h"
#include "../TempFolder.h"
#include "editor/Formatters.h"
#include "processor/Brand.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

using namespace edtest;

namespace
{
    // Compares each channel on its own and ignores alpha. With the default tolerance a channel may
    // be 6 apart but not 7, which leaves room for rounding in the renderer.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    smp::SamplePtr sampleOf (int frames, int channels = 2, bool missing = false)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->buffer.setSize (channels, frames);
        // setSize() does not promise silence in new memory, so the buffer is cleared to give the
        // same content on every run.
        s->buffer.clear();
        s->missing = missing;
        s->name = missing ? "gone" : "tone";
        return s;
    }

    smp::Zone zoneOn (int layer, smp::SamplePtr s, int lo = 0, int hi = 127)
    {
        smp::Zone z;
        z.layer = layer;
        // The pointer is shared, so one sample can serve several zones; the test of the info line
        // relies on that.
        z.sample = std::move (s);
        z.lo = lo;
        z.hi = hi;
        return z;
    }

    juce::KeyPress key (int code, int mods = 0)
    {
        // The text character is left at 0, so the key code and the modifiers alone identify the
        // press.
        return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
    }

    // JUCE maps this modifier to Ctrl on Windows and Linux and to Cmd on macOS, so the tests hold
    // on each.
    constexpr int cmd = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
}

TEST (EditorWindow, ScalesTheRootUniformlyWithinItsLimits)
{
    Rig rig;
    auto& editor = *rig.editor;
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 800);

    auto* c = editor.getConstrainer();
    // The limits are 0.75 and 2 times the 1280 x 800 design size, and the fixed ratio 1.6 is 1280
    // / 800.
    EXPECT_EQ (c->getMinimumWidth(), 960);
    EXPECT_EQ (c->getMinimumHeight(), 600);
    EXPECT_EQ (c->getMaximumWidth(), 2560);
    EXPECT_EQ (c->getMaximumHeight(), 1600);
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 1.6);

    // At 1280 the accent bar starts at x 12; at 1600 it starts at 15.
    const auto accent = rig.ctx().accent, bg = rig.ctx().bg;
    EXPECT_TRUE (near (pixel (editor, 14, 30), accent));
    EXPECT_TRUE (near (pixel (editor, 262, 357), accent));   // the lit SAMPLE tab

    editor.setSize (1600, 1000);
    // The root keeps its design size at any window size; only its transform changes, here to 1600
    // / 1280 = 1.25. Child layouts can therefore use fixed coordinates.
    EXPECT_EQ (rig.root().getWidth(), 1280);
    EXPECT_FLOAT_EQ (rig.root().getTransform().mat00, 1.25f);
    EXPECT_FLOAT_EQ (rig.root().getTransform().mat11, 1.25f);
    EXPECT_FLOAT_EQ (rig.root().getTransform().mat01, 0.0f);

    const auto shot = snapshot (editor);
    // The same point lay inside the bar at 1280. Now the bar begins at 12 x 1.25 = 15, so x 14
    // shows background.
    EXPECT_TRUE (near (shot.getPixelAt (14, 30), bg));
    EXPECT_TRUE (near (shot.getPixelAt (18, 30), accent));
    EXPECT_TRUE (near (shot.getPixelAt (460, 447), accent));  // the tab's right end, 372 x 1.25
    EXPECT_TRUE (near (shot.getPixelAt (470, 447), bg));
    keepPicture (editor, "root-1600-light");
}

// A window point is first taken back through the root's scale and offset, then divided by the key
// width of 808 / 128 = 6.3125. Root x 800 gives 546 / 6.3125 = 86.49, truncated to key 86. Points
// outside the map give -1.
TEST (EditorWindow, DropsLandOnTheKeyUnderThePointer)
{
    Rig rig;
    auto& editor = *rig.editor;

    struct Case { int width, x, y, key; };
    const Case cases[] {
        { 1280, 800, 200, 86 },     // trunc ((800 - 254) / (808 / 128))
        { 1600, 1000, 250, 86 },    // the same point scaled by 1.25
        { 1280, 254, 94, 0 },
        { 1280, 1061, 299, 127 },
        { 1280, 1062, 200, -1 },    // just right of the map
        { 1280, 600, 320, -1 },     // below the map, within its span
        { 1600, 1000, 400, -1 },
        { 960, 600, 150, 86 },      // 0.75: root (800, 200)
    };

    for (const auto& c : cases)
    {
        // Multiplying before dividing keeps the integer height exact: 960 gives 600 and 1600 gives
        // 1000.
        editor.setSize (c.width, c.width * 10 / 16);
        EXPECT_EQ (editor.dropKey (c.x, c.y), c.key) << c.width << " at " << c.x << ", " << c.y;
    }

    // A window of another shape (the standalone app under a window manager that
    // sets its size) centres the scaled root: 50 pixels above and below here.
    editor.setSize (1600, 1100);
    // The smaller of the two scales wins: 1600 / 1280 = 1.25 against 1100 / 800 = 1.375. The root
    // is then 1000 high, and half of the 100 pixels left over becomes the offset.
    EXPECT_FLOAT_EQ (rig.root().getTransform().mat00, 1.25f);
    EXPECT_FLOAT_EQ (rig.root().getTransform().mat12, 50.0f);
    // Offset first, then scale: (300 - 50) / 1.25 = 200, the same root point as in the table.
    EXPECT_EQ (editor.dropKey (1000, 300), 86);
    EXPECT_EQ (editor.dropKey (1000, 160), -1);   // root y 88, above the map
}

TEST (EditorWindow, KeyCommandsMatchOnlyTheirExactModifiers)
{
    Rig rig;
    auto& p = rig.processor;
    auto& editor = *rig.editor;

    smp::Instrument inst;
    // Layers alternate, so layer 0 holds the even zone indices and layer 1 the odd ones.
    for (int i = 0; i < 8; ++i)
        inst.zones.push_back (zoneOn (i % 2, sampleOf (100), i * 10, i * 10 + 9));
    rig.setInstrument (inst);
    p.currentLayer = 1;

    const auto undoSteps = p.undoStack.size();
    // Returning false tells JUCE that the key was not used, so it can be offered elsewhere. An
    // extra Alt must therefore neither undo nor claim the press.
    EXPECT_FALSE (editor.keyPressed (key ('z', cmd | alt)));
    EXPECT_FALSE (editor.keyPressed (key ('z', alt)));
    EXPECT_EQ (p.undoStack.size(), undoSteps);

    // The letter's case does not matter, but Shift as a modifier does: 'A' with the command key
    // selects, while adding Shift is refused.
    EXPECT_TRUE (editor.keyPressed (key ('A', cmd)));
    EXPECT_EQ (p.selection, (std::vector<int> { 1, 3, 5, 7 }));
    EXPECT_FALSE (editor.keyPressed (key ('a', cmd | shift)));

    // Backspace with Shift is not ours; plain Delete erases 7, 5 then 3, 1.
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::backspaceKey, shift)));
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (p.selection.empty());
    ASSERT_EQ (p.current->zones.size(), 4u);
    for (const auto& z : p.current->zones)
        EXPECT_EQ (z.layer, 0);
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::backspaceKey)));   // nothing selected

    EXPECT_TRUE (editor.keyPressed (key ('z', cmd)));
    EXPECT_EQ (p.current->zones.size(), 8u);
    // No refreshAll() has run since the key press, so the command itself must have brought the
    // context's snapshot up to date.
    EXPECT_EQ (rig.ctx().snapshot, p.current);
    EXPECT_TRUE (editor.keyPressed (key ('Z', cmd | shift)));
    EXPECT_EQ (p.current->zones.size(), 4u);

    // Layer without zones: Ctrl+A empties the selection and is handled.
    p.currentLayer = 5;
    // A selection is set beforehand so that finding it empty proves the command ran, even though
    // layer 5 has no zone to select.
    p.selection = { 0 };
    EXPECT_TRUE (editor.keyPressed (key ('a', cmd)));
    EXPECT_TRUE (p.selection.empty());

    EXPECT_FALSE (editor.keyPressed (key ('q', cmd)));
}

TEST (EditorWindow, DeleteErasesTheSelectedZonesInOneStep)
{
    Rig rig;
    auto& p = rig.processor;
    smp::Instrument inst;
    // Each zone's low key equals its index, so the keys that remain tell which zones were erased.
    for (int i = 0; i < 9; ++i)
        inst.zones.push_back (zoneOn (0, sampleOf (100), i, i));
    rig.setInstrument (inst);

    // The selection is out of order on purpose. Erasing index 2 first would move zone 7 to index
    // 6, so the removal has to cope with shifting indices.
    p.selection = { 2, 7, 5 };
    EXPECT_TRUE (rig.editor->keyPressed (key (juce::KeyPress::backspaceKey)));
    std::vector<int> left;
    for (const auto& z : p.current->zones)
        left.push_back (z.lo);
    EXPECT_EQ (left, (std::vector<int> { 0, 1, 3, 4, 6, 8 }));

    // A single undo must bring back all three zones, which shows that they were erased in one
    // step.
    p.undo();
    EXPECT_EQ (p.current->zones.size(), 9u);
}

TEST (EditorWindow, SaveKeyWritesTheOpenFile)
{
    Rig rig;
    morvin_test::TempFolder folder;
    const auto file = folder.dir.getChildFile ("Keys.morvinsampler");
    ASSERT_TRUE (rig.processor.saveInstrument (file, false));
    file.deleteFile();

    rig.processor.currentFile = file.getFullPathName();
    // The file is created empty, so the bytes counted below can only come from the key press and
    // not from the save above.
    ASSERT_TRUE (file.create().wasOk());
    EXPECT_TRUE (rig.editor->keyPressed (key ('s', cmd)));
    EXPECT_EQ (rig.ctx().status, "Saved Keys.morvinsampler");
    EXPECT_GT (file.getSize(), 100);
}

TEST (RootInfo, InfoAndLoadingLinesOfAnEmptyAndAMissingInstrument)
{
    Rig rig (false, true);
    EXPECT_EQ (rig.root().infoText, "0 / 32 voices     0 zones     0.0 MB");
    EXPECT_EQ (rig.root().loadText, "all samples loaded");

    smp::Instrument inst;
    // 131072 frames x 2 channels x 4 bytes per float = 1048576 bytes. The memory figure counts
    // distinct samples, while the zone count includes both users and the missing one.
    auto shared = sampleOf (131072, 2);   // 1 MB, counted once for both zones
    inst.zones.push_back (zoneOn (0, shared));
    inst.zones.push_back (zoneOn (1, shared));
    inst.zones.push_back (zoneOn (2, sampleOf (0, 0, true)));
    inst.poly = 12;
    rig.setInstrument (inst);

    EXPECT_EQ (rig.root().infoText, "0 / 12 voices     3 zones     1.0 MB");
    EXPECT_EQ (rig.root().loadText, "1 missing: instrument menu > Find missing samples");

    // The missing line is drawn in the warning colour.
    const auto shot = snapshot (rig.root());
    bool warned = false;
    // Searches the area of the loading line and stops at the first hit. The wide tolerance also
    // accepts pixels softened by text smoothing.
    for (int x = 634; x < 760 && ! warned; ++x)
        for (int y = 28; y < 40 && ! warned; ++y)
            warned = near (shot.getPixelAt (x, y), rig.ctx().warning, 30);
    EXPECT_TRUE (warned);
}

TEST (RootStatus, MessagesTimeOutAndHelpFallsBackToTheParent)
{
    Rig rig;
    auto& root = rig.root();
    auto& ctx = rig.ctx();

    EXPECT_EQ (root.statusLine (nullptr), smpui::Root::defaultHint);

    ctx.say ("Hello");
    EXPECT_EQ (root.statusLine (nullptr), "Hello");
    // Moves the time of posting into the past instead of waiting. A message is still shown at an
    // age of 4499 ms and gone at 4500 ms.
    ctx.statusTime -= 4499;
    EXPECT_EQ (root.statusLine (nullptr), "Hello");
    ctx.statusTime -= 1;
    EXPECT_EQ (root.statusLine (nullptr), smpui::Root::defaultHint);

    ctx.say ("Again");     // posted again: 4.5 s from now
    EXPECT_EQ (root.statusLine (nullptr), "Again");
    ctx.say ({});          // an empty message shows the hover help at once
    EXPECT_EQ (root.statusLine (root.undoButton), root.undoButton->getProperties()["help"].toString());

    // The child has no help of its own, so the search climbs to the parent. A component without a
    // parent, or the root itself, ends at the default hint.
    juce::Component parent, child, outside;
    parent.getProperties().set ("help", "Parent help");
    parent.addAndMakeVisible (child);
    root.addAndMakeVisible (parent);
    EXPECT_EQ (root.statusLine (&child), "Parent help");
    EXPECT_EQ (root.statusLine (&outside), smpui::Root::defaultHint);
    EXPECT_EQ (root.statusLine (&root), smpui::Root::defaultHint);

    // The refresh cycle draws it in the status strip.
    ctx.say ("Shown below");
    root.refreshAll();
    EXPECT_EQ (root.statusText, "Shown below");
    // The root does not own this component, which lives on the stack, so it is detached before the
    // test ends.
    root.removeChildComponent (&parent);
}

TEST (RootMeter, WidthsColoursAndDecayToSilence)
{
    Rig rig;
    auto& root = rig.root();
    auto& peak = rig.processor.engine.peak;
    const auto& ctx = rig.ctx();

    // The scale runs from -60 dB to +6 dB over 94 pixels. Full level, 0 dB, lies 60 / 66 of the
    // way, at about 85.5 pixels; 1.5 is about 3.5 dB and gives 90.5. A factor of 2, slightly above
    // 6 dB, is held at 94.
    EXPECT_FLOAT_EQ (smpui::Root::meterWidth (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (smpui::Root::meterWidth (0.001f), 0.0f);   // -60 dB
    EXPECT_NEAR (smpui::Root::meterWidth (1.0f), 94.0f * 60.0f / 66.0f, 1e-3);
    EXPECT_NEAR (smpui::Root::meterWidth (1.5f), 90.0f, 0.5f);
    EXPECT_FLOAT_EQ (smpui::Root::meterWidth (2.0f), 94.0f);

    struct Case { float peak; int insideX; juce::Colour colour; };
    // 892 is the left end of the bar, and each offset lies just inside the width expected for its
    // peak. A peak above 0 dB colours the whole bar, so the left end is tested as well.
    const Case cases[] { { 2.0f, 892 + 92, ctx.warning }, { 1.5f, 892 + 88, ctx.warning }, { 1.0f, 892 + 83, ctx.accent } };
    for (const auto& c : cases)
    {
        // A level left from the case before would fall only to 2 x 0.82 = 1.64, still above the
        // next peak of 1.5.
        root.level = 0.0f;
        peak = c.peak;
        root.refreshAll();
        EXPECT_FLOAT_EQ (root.level, c.peak);
        const auto shot = snapshot (root);
        EXPECT_TRUE (near (shot.getPixelAt (c.insideX, 25), c.colour)) << c.peak;
        EXPECT_TRUE (near (shot.getPixelAt (894, 25), c.colour)) << c.peak;
    }
    EXPECT_TRUE (near (snapshot (root).getPixelAt (892 + 90, 25), ctx.control));   // past 85 px at 0 dB

    // No new peaks: 0.82 per cycle all the way down, then 0, and the bar is gone.
    int cycles = 0;
    float previous = root.level;
    // Refreshing also uses up the engine's peak, or the level would stay at 1. The limit of 100
    // cycles keeps a meter that never reaches zero from hanging the test.
    while (root.level > 0.0f && cycles < 100)
    {
        root.refreshAll();
        ++cycles;
        // The last step goes straight to 0 and does not follow the factor, so it is left out of
        // the comparison.
        if (root.level > 0.0f)
            EXPECT_NEAR (root.level, previous * 0.82f, 1e-6);
        previous = root.level;
    }
    // 0.82^38 is about 0.00053 and 0.82^39 about 0.00043, so the level drops under 0.0005 at cycle
    // 39.
    EXPECT_EQ (cycles, 39);
    EXPECT_TRUE (near (snapshot (root).getPixelAt (894, 25), ctx.control));
}

TEST (RootMeter, AnOutputThatWentInfiniteShowsFullAndFallsBack)
{
    Rig rig;
    auto& root = rig.root();
    const auto& ctx = rig.ctx();

    // Infinity times 0.82 stays infinite and comparisons with NaN are false, so neither would ever
    // decay. The meter must put a finite full level in their place.
    for (float bad : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        root.level = 0.0f;
        rig.processor.engine.peak = bad;
        root.refreshAll();
        EXPECT_FLOAT_EQ (root.level, smpui::Root::fullMeterLevel) << bad;
        EXPECT_TRUE (near (snapshot (root).getPixelAt (892 + 92, 25), ctx.warning)) << bad;

        // From a full bar down to nothing like any other peak: 2 x 0.82^42 < 0.0005.
        int cycles = 0;
        while (root.level > 0.0f && cycles < 100)
        {
            root.refreshAll();
            ++cycles;
        }
        EXPECT_EQ (cycles, 42) << bad;
        EXPECT_TRUE (near (snapshot (root).getPixelAt (894, 25), ctx.control)) << bad;
    }
}

TEST (RootLook, SwitchWritesTheFileAndRepaintsDark)
{
    const auto file = qw::brand::appDataFile ("Look.txt", "Look.txt");
    // The look is read from this file when an editor is created, so it has to be gone for the
    // first one to open light.
    file.deleteFile();

    SampleQuarnProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& root = *static_cast<SampleQuarnEditor*> (editor.get())->root;
    EXPECT_FALSE (processor.dark);
    // The caption names the look that a press would switch to, not the one in use.
    EXPECT_EQ (root.lookButton->caption, "DARK");
    const auto lightBg = pixel (root, 1000, 360);

    press (*root.lookButton, 10, 10);
    EXPECT_TRUE (processor.dark);
    // The file and the processor's flag change with the press itself; the caption is read after
    // the next refresh.
    EXPECT_EQ (file.loadFileAsString(), "dark");
    EXPECT_EQ (root.ctx.status, "Dark look: remembered for next time");
    root.refreshAll();
    EXPECT_EQ (root.lookButton->caption, "LIGHT");
    const auto darkBg = pixel (root, 1000, 360);
    EXPECT_EQ (darkBg, juce::Colour (0xFF15171Au));
    EXPECT_NE (lightBg, darkBg);

    // The next editor opens dark from the file.
    editor.reset();
    // Cleared by hand, so that only the file can turn the flag on again.
    processor.dark = false;
    editor.reset (processor.createEditor());
    EXPECT_TRUE (processor.dark);
    editor.reset();

    // Spaces and line ends around the word are ignored, but its case counts: "Dark" below is not
    // recognised and gives the light look, even though the flag was still true.
    file.replaceWithText ("  dark\n");
    editor.reset (processor.createEditor());
    EXPECT_TRUE (processor.dark);
    editor.reset();

    file.replaceWithText ("Dark");
    editor.reset (processor.createEditor());
    EXPECT_FALSE (processor.dark);
    editor.reset();
    file.deleteFile();
}

TEST (RootPanic, StopsNotesAndThePreview)
{
    Rig rig;
    auto& engine = rig.processor.engine;
    engine.audition (sampleOf (1000));
    const auto undoSteps = rig.processor.undoStack.size();

    press (*rig.root().panicButton, 10, 10);
    // The flag is a request to the audio side. No block is processed in this test, so it is still
    // set and can be read.
    EXPECT_TRUE (engine.panic.load());
    {
        // The lock guards the preview hand-over. A ready flag together with a null sample is what
        // replaces the playing preview with nothing.
        const juce::SpinLock::ScopedLockType lock (engine.swapLock);
        EXPECT_TRUE (engine.previewReady);
        EXPECT_EQ (engine.pendingPreview, nullptr);
    }
    EXPECT_EQ (rig.processor.undoStack.size(), undoSteps);
    EXPECT_TRUE (rig.ctx().status.isEmpty());
}

TEST (RootRefresh, RepaintsTheHeaderButtonsWhenHistoryChanges)
{
    Rig rig;
    auto& root = rig.root();
    EXPECT_FALSE (root.undoButton->enabled);

    // Edits are made on a copy that is then committed. The old instrument stays untouched, so undo
    // can return to it.
    auto copy = std::make_shared<smp::Instrument> (*rig.processor.current);
    copy->name = "Renamed";
    rig.processor.commit (std::move (copy), 0);
    root.refreshAll();
    EXPECT_TRUE (root.undoButton->enabled);
    EXPECT_FALSE (root.redoButton->enabled);
    EXPECT_EQ (root.instrumentButton->caption, "Renamed   v");

    press (*root.undoButton, 5, 5);
    root.refreshAll();
    EXPECT_TRUE (root.redoButton->enabled);
    EXPECT_NE (root.instrumentButton->caption, "Renamed   v");

    // The selection is pruned to the snapshot's zones at every cycle.
    rig.processor.selection = { -1, 1, 9999, 0 };
    root.refreshAll();
    EXPECT_EQ (rig.processor.selection, (std::vector<int> { 1, 0 }));
}

namespace
{
    // Stands in for the root's painting and keeps every area of the root that
    // was asked to repaint, in the root's own coordinates.
    struct RepaintLog : juce::CachedComponentImage
    {
        std::vector<juce::Rectangle<int>> areas;

        void paint (juce::Graphics&) override {}
        // A full repaint is logged as the whole root, so it cannot pass as one of the small areas.
        // Returning true lets JUCE carry on with the repaint.
        bool invalidateAll() override { areas.push_back ({ 0, 0, smpui::Root::width, smpui::Root::height }); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}
    };
}

TEST (RootRefresh, ACycleRepaintsOnlyWhatChanged)
{
    Rig rig;
    auto& root = rig.root();
    auto& p = rig.processor;
    auto* log = new RepaintLog();
    root.setCachedComponentImage (log);   // the root owns it from here

    const juce::Rectangle<int> header { 630, 0, 360, 50 }, status { 0, 774, 1280, 26 }, tabs { 254, 56, 808, 34 },
                               keys { 254, 302, 808, 38 }, volume { 994, 6, 76, 40 }, name { 212, 11, 288, 30 },
                               undo { 506, 11, 58, 30 }, map = smpui::Root::mapBounds, page = smpui::Root::pageBounds;

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<juce::Rectangle<int>> areas;   // each must be repainted, and nothing outside them
    };

    // The cases share one rig and run in this order, so each starts from the state the previous
    // one left. The changes bypass the root on purpose: the refresh cycle itself has to notice
    // them.
    const Case cases[] {
        { "nothing", [] {}, {} },
        { "a peak", [&] { p.engine.peak = 0.5f; }, { header } },
        { "a status message", [&] { rig.ctx().say ("Hello"); }, { status } },
        { "the selection", [&] { p.selection = { 0 }; }, { map, tabs, page } },
        { "the layer", [&] { p.currentLayer = 2; }, { map, tabs, page } },
        { "the solo mask", [&] { p.soloMask = 4u; }, { tabs } },
        { "a layer mute", [&] { p.apvts.getRawParameterValue ("lmute3")->store (1.0f); }, { tabs } },
        { "a held key", [&] { p.engine.heldKeys[1] = 4u; }, { keys } },
        { "the voice count", [&] { p.engine.activeVoices = 3; }, { header } },
        { "the volume", [&] { p.apvts.getRawParameterValue ("volume")->store (-3.0f); }, { volume } },
        { "an edit", [&]
          {
              auto copy = std::make_shared<smp::Instrument> (*p.current);
              copy->name = "Renamed";
              p.commit (std::move (copy), 0);
          }, { map, tabs, page, name, undo } },
    };

    for (const auto& c : cases)
    {
        // Let the meter fall silent first, so that only this change is left to show.
        root.level = 0.0f;
        // These cycles draw whatever the previous case left pending; the log is cleared
        // afterwards, so that it holds this case's repaints alone.
        root.refreshAll();
        root.refreshAll();
        log->areas.clear();

        c.change();
        root.refreshAll();

        // One single repaint has to cover the wanted area; several that cover it only together do
        // not count.
        for (const auto& want : c.areas)
            EXPECT_TRUE (std::any_of (log->areas.begin(), log->areas.end(), [&] (auto a) { return a.contains (want); }))
                << c.what << " leaves " << want.toString() << " as it was";

        // Each repaint must fit inside one listed area. For "nothing" the list is empty, any_of
        // gives false, and a repaint of any size fails.
        for (const auto& got : log->areas)
            EXPECT_TRUE (std::any_of (c.areas.begin(), c.areas.end(), [&] (auto a) { return a.contains (got); }))
                << c.what << " also repaints " << got.toString();

        // The same state again repaints nothing.
        root.level = 0.0f;
        root.refreshAll();
        log->areas.clear();
        root.refreshAll();
        EXPECT_TRUE (log->areas.empty()) << c.what << ", a second time";
    }

    // Removing the image also deletes the log, so the pointer must not be used after this.
    root.setCachedComponentImage (nullptr);
}

TEST (RootLook, ASwitchedLookPaintsLikeAnEditorOpenedInIt)
{
    // Views that keep drawings of their own (knob bodies, zone sprites, wave
    // images) must not show the old look's colours after the switch.
    for (const bool startDark : { false, true })
    {
        for (int page = 0; page < 4; ++page)
        {
            // The pictures outlive the blocks below, while each rig ends with its block. The first
            // editor is gone before the second is opened.
            juce::Image switched, opened;
            {
                Rig rig (startDark);
                rig.processor.selection = { 0 };
                rig.root().selectPage (page);
                rig.root().refreshAll();
                snapshot (rig.root());   // let every view draw and keep what it keeps
                rig.root().switchLook();
                // The switch posts a status message that a freshly opened editor would not show,
                // so it is cleared before comparing.
                rig.ctx().say ({});
                rig.root().refreshAll();
                switched = snapshot (rig.root());
            }
            {
                Rig rig (! startDark);
                rig.processor.selection = { 0 };
                rig.root().selectPage (page);
                rig.root().refreshAll();
                opened = snapshot (rig.root());
            }

            // Pixels must match exactly, without tolerance. The rectangle grows around all
            // differing pixels to tell where to look when the test fails.
            int differing = 0;
            juce::Rectangle<int> where;
            for (int y = 0; y < smpui::Root::height; ++y)
                for (int x = 0; x < smpui::Root::width; ++x)
                    if (switched.getPixelAt (x, y) != opened.getPixelAt (x, y))
                    {
                        ++differing;
                        where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                    }

            EXPECT_EQ (differing, 0) << (startDark ? "to light" : "to dark") << ", page " << page
                                     << ": within " << where.toString();
        }
    }

    // switchLook() has written the file, which would otherwise decide the look of editors opened
    // by later tests.
    qw::brand::appDataFile ("Look.txt", "Look.txt").deleteFile();
}

TEST (EditorLifetime, OpensAndClosesWhileAudioRuns)
{
    SampleQuarnProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };

    // Plays the part of the host's audio thread, while this thread opens and closes editors. The
    // locals are captured by reference, so the thread must be joined before they go.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n % 24), 0.8f), 0);
            // Ends the note started 12 blocks earlier, as (n + 12) % 24 equals (n - 12) % 24.
            // About twelve notes are therefore held at any time once it is running.
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + ((n + 12) % 24)), 100);
            processor.processBlock (buffer, midi);
            ++n;
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& root = *static_cast<SampleQuarnEditor*> (editor.get())->root;
        root.refreshAll();
        // The editor registers this callback when it is made and must withdraw it when it goes; a
        // callback left behind would point into a deleted editor.
        EXPECT_TRUE (processor.onStatus != nullptr);
        if (i % 10 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);   // let the timer run
        editor.reset();
        ASSERT_TRUE (processor.onStatus == nullptr);
    }

    // The order matters: the loop ends only when it sees the flag, so joining first would wait for
    // ever.
    stop = true;
    audio.join();
}

TEST (EditorLifetime, ALoaderCompletionAfterTheEditorWentReachesNoOne)
{
    morvin_test::TempFolder folder;
    juce::WavAudioFormat wav;
    juce::StringArray files;
    for (auto note : { "C3", "E3", "G3", "C4" })
    {
        const auto f = folder.dir.getChildFile (juce::String ("Piano ") + note + ".wav");
        ASSERT_TRUE (morvin_test::writeAudio (wav, f, morvin_test::makeAudio (1, 4410)));
        files.add (f.getFullPathName());
    }

    SampleQuarnProcessor processor;
    // Starts from an instrument without zones, so the four counted at the end can only come from
    // the four files.
    processor.commit (std::make_shared<smp::Instrument>(), 0);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The editor goes at the end of this block, right after loading was started, so the
        // completion may arrive when no callback is set.
        processor.addFilesAsync (files, 0, -1);
    }
    EXPECT_TRUE (processor.onStatus == nullptr);
    ASSERT_TRUE (waitFor ([&] { return ! processor.loading.load(); }, 30000));
    // Runs the message loop for a moment so that anything the loader posted to this thread is
    // delivered before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (processor.current->zones.size(), 4u);
}

TEST (WindowFocus, AClickOutsideATextFieldGivesTheKeysBackToTheEditor)
{
    Rig rig;
    auto& editor = *rig.editor;
    // Keyboard focus needs a native window, so the editor is put on the desktop by itself.
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (waitFor ([&] { return editor.isShowing(); }));

    // The window takes the keys only once the window manager has made it the
    // active window; ask again until it has.
    ASSERT_TRUE (waitFor ([&]
    {
        editor.toFront (true);
        return editor.getPeer() != nullptr && editor.getPeer()->isFocused();
    }, 10000));

    juce::TextEditor field;
    field.setBounds (20, 60, 200, 24);
    rig.root().addAndMakeVisible (field);
    ASSERT_TRUE (waitFor ([&] { field.grabKeyboardFocus(); return field.hasKeyboardFocus (false); }));

    // A press in the field keeps it; a press on a control that takes no focus gives the keys back.
    editor.mouseDown (mouseAt (field, { 5, 5 }));
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    editor.mouseDown (mouseAt (*rig.root().panicButton, { 5, 5 }));
    EXPECT_TRUE (waitFor ([&] { return editor.hasKeyboardFocus (false); }));

    rig.root().removeChildComponent (&field);
    editor.removeFromDesktop();
}
