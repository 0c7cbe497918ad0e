/*
 * Tests the page that edits one layer, from its value boxes and choices to the whole-layer tools
 * and the MIDI export. The processor's currentLayer decides which layer the page shows and
 * changes; edits go to the current instrument and become undo steps, while switching layers does
 * neither. The export fixture adds a temporary folder and a scripted answer to the replace
 * question, then reads the written file back. A pixel suite at the end checks the drawing in both
 * looks.
 */
#include "EditorTestKit.h"
#include "PanelKit.h"
#include "TempFolder.h"

#include "editor/LayerColour.h"
#include "editor/LayerPanel.h"

namespace
{

struct LayerPage : ::testing::Test
{
    edtest::Rig rig;
    smpui::LayerPanel& page = dynamic_cast<smpui::LayerPanel&> (*rig.root().pages[1]);

    void SetUp() override { rig.root().selectPage (1); }

    // An instrument whose layers are told apart by name and cutoff.
    void use (smp::Instrument i, int layer = 0)
    {
        // The current layer is kept in the processor, not in the instrument, so it has to be set
        // apart from it. It goes first, so the new instrument arrives with the right layer already
        // chosen.
        rig.processor.currentLayer = layer;
        rig.setInstrument (i);
    }

    // Captions repeat on this page. nth picks among equal ones: 0 is the volume envelope's box and
    // 1 the filter envelope's, as with SUSTAIN and DECAY below.
    template <typename T>
    T& get (const char* caption, int nth = 0) { return edtest::control<T> (page, caption, nth); }

    const smp::Layer& layer (int i) const { return rig.processor.current->layers[(size_t) i]; }
    size_t steps() const { return rig.processor.undoStack.size(); }
};

TEST_F (LayerPage, ChoosingAFilterPullsAWideOpenCutoffDownOnlyWhenAFilterIsOn)
{
    struct Case { int filterBefore; float cutoffBefore; int chosen; float cutoffAfter; };
    // The cutoff drops to 4000 when a filter is chosen and the cutoff is above 19000, since a
    // filter that far open would hardly be heard. The comparison is strict: 19000 is kept and
    // 19000.5 is not.
    const Case cases[] {
        { 0, 20000.0f, 1, 4000.0f },     // Low-Pass 12 on a closed-off layer
        { 0, 19000.0f, 2, 19000.0f },    // exactly at the limit: kept
        { 0, 19000.5f, 4, 4000.0f },
        { 1, 4000.0f, 0, 4000.0f },      // "Off" leaves the cutoff alone
        { 1, 20000.0f, 0, 20000.0f },
        { 2, 20000.0f, 5, 4000.0f },     // from one filter to another
    };

    for (const auto& c : cases)
    {
        smp::Instrument i;
        i.layers[2].filter = c.filterBefore;
        i.layers[2].cutoff = c.cutoffBefore;
        use (i, 2);
        const auto before = steps();

        // Choice ids start at 1 while the stored filter starts at 0, so "Off" is id 1.
        get<smpui::Pick> ("FILTER").chosen (c.chosen + 1);

        EXPECT_EQ (layer (2).filter, c.chosen) << "choice " << c.chosen;
        EXPECT_FLOAT_EQ (layer (2).cutoff, c.cutoffAfter) << "cutoff " << c.cutoffBefore << ", choice " << c.chosen;
        // The edit goes to layer index 2, so the first layer must still have its own default
        // cutoff.
        EXPECT_FLOAT_EQ (layer (0).cutoff, 20000.0f) << "only the current layer changes";
        EXPECT_EQ (steps(), before + 1) << "filter and cutoff change in one step";
    }
}

TEST_F (LayerPage, DoubleClickSetsThePageDefaults)
{
    smp::Instrument i;
    i.layers[0].cutoff = 20000.0f;
    // Starts each field away from its default, so the double click has something to change.
    i.layers[0].ampEnv = { 1.0f, 2.0f, 0.5f, 1.0f };
    i.layers[0].filterEnv = { 1.0f, 2.0f, 0.5f, 1.0f };
    use (i);

    // A row names a box by caption and position, and reads the stored field through a function, so
    // text and value are both checked.
    struct Case { const char* caption; int nth; const char* text; std::function<float (const smp::Layer&)> field; float value; };
    const Case cases[] {
        { "CUTOFF", 0, "4.00 kHz", [] (const smp::Layer& l) { return l.cutoff; }, 4000.0f },
        { "DECAY", 0, "300 ms", [] (const smp::Layer& l) { return l.ampEnv.d; }, 0.3f },
        { "SUSTAIN", 0, "100%", [] (const smp::Layer& l) { return l.ampEnv.s; }, 1.0f },
        { "SUSTAIN", 1, "0%", [] (const smp::Layer& l) { return l.filterEnv.s; }, 0.0f },
        { "DECAY", 1, "300 ms", [] (const smp::Layer& l) { return l.filterEnv.d; }, 0.3f },
        { "ATTACK", 1, "2.0 ms", [] (const smp::Layer& l) { return l.filterEnv.a; }, 0.002f },
    };

    for (const auto& c : cases)
    {
        auto& box = get<smpui::Val> (c.caption, c.nth);
        edtest::doubleClick (box, 10.0f, 10.0f);
        EXPECT_EQ (box.text, juce::String (c.text)) << c.caption << " " << c.nth;
        EXPECT_FLOAT_EQ (c.field (layer (0)), c.value) << c.caption << " " << c.nth;
    }
}

TEST_F (LayerPage, SwitchingTheLayerRelabelsThePageWithoutAnUndoStep)
{
    smp::Instrument i;
    i.layers[0].cutoff = 20000.0f;
    i.layers[1].cutoff = 440.0f;
    i.layers[1].oneShot = true;
    use (i, 0);

    auto& root = rig.root();
    // These references are kept across the switch, so the same controls have to show the new
    // layer's values after a refresh.
    const auto& cutoff = get<smpui::Val> ("CUTOFF");
    const auto& oneShot = get<smpui::Tog> ("ONE-SHOT");
    const auto before = edtest::rootPicture (root);
    const auto revision = rig.processor.revision.load();
    const auto undo = steps();
    ASSERT_EQ (cutoff.text, "20.0 kHz");
    ASSERT_FALSE (oneShot.on);

    // Setting the layer changes no instrument data; the refresh is what makes the page read the
    // other layer.
    rig.processor.currentLayer = 1;
    root.refreshAll();

    EXPECT_EQ (cutoff.text, "440 Hz");
    EXPECT_TRUE (oneShot.on);
    EXPECT_EQ (steps(), undo);
    EXPECT_EQ (rig.processor.revision.load(), revision);

    // The header names the layer and the volume envelope takes its colour.
    const auto after = edtest::rootPicture (root);
    const auto header = juce::Rectangle<int> (254, 376, 300, 16);
    const auto ampEnv = juce::Rectangle<int> (254 + 308, 376 + 158, 92, 40);
    // Any differing pixel will do: the check is that the header was redrawn, without fixing its
    // exact text.
    bool headerChanged = false;
    for (int y = header.getY(); y < header.getBottom(); ++y)
        for (int x = header.getX(); x < header.getRight(); ++x)
            headerChanged = headerChanged || before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (headerChanged);
    EXPECT_GT (edtest::countNear (before, ampEnv, smpui::layerColour (0)), 20);
    // Not one pixel of the old layer's colour may remain, or the envelope was drawn over instead
    // of repainted.
    EXPECT_EQ (edtest::countNear (after, ampEnv, smpui::layerColour (0)), 0);
    EXPECT_GT (edtest::countNear (after, ampEnv, smpui::layerColour (1)), 20);
}

TEST_F (LayerPage, EmptyLayerRemovesOnlyItsZonesAndKeepsTheOthersInOrder)
{
    // Each zone's lowest key marks where it began: zone k gets 10 * (k + 1). Removing layer 0
    // takes out zones 0, 2 and 5, which leaves 20, 40 and 50 in that order.
    smp::Instrument i;
    const int layers[] { 0, 1, 0, 2, 1, 0 };
    for (int k = 0; k < 6; ++k)
        i.zones.push_back (edtest::zoneOn (layers[k], 10 * (k + 1), edtest::sine (100)));
    i.layers[0].name = "Kick";
    i.layers[0].filter = 3;
    use (i, 0);
    // The selection holds zone indices. Zone 4 survives but moves to index 2, so keeping the old
    // numbers would select the wrong zones or none; the selection is cleared instead.
    rig.processor.selection = { 4, 0, 2 };
    const auto before = steps();

    edtest::press (get<smpui::Tog> ("EMPTY LAYER"), 5.0f, 5.0f);

    const auto& zones = rig.processor.current->zones;
    ASSERT_EQ (zones.size(), 3u);
    EXPECT_EQ (zones[0].lo, 20);
    EXPECT_EQ (zones[1].lo, 40);
    EXPECT_EQ (zones[2].lo, 50);
    EXPECT_TRUE (rig.processor.selection.empty());
    EXPECT_EQ (steps(), before + 1);
    // Only the zones go. The layer's name and settings stay.
    EXPECT_EQ (layer (0).name, "Kick");
    EXPECT_EQ (layer (0).filter, 3);
}

TEST_F (LayerPage, ToolsReportHowManyOfTheLayersZonesTheyReached)
{
    smp::Instrument i;
    // Layer B: three zones long enough to loop, two too short; one more on layer A.
    for (int frames : { 44100, 3000, 44100, 2000, 44100 })
        i.zones.push_back (edtest::zoneOn (1, 40, edtest::sine (frames, 0.0f, frames > 3000 ? 59.5f : -1.0f)));
    i.zones.push_back (edtest::zoneOn (0, 40, edtest::sine (44100)));
    use (i, 1);

    auto& loop = get<smpui::Tog> ("LOOP EVERY ZONE");
    edtest::press (loop, 5.0f, 5.0f);
    EXPECT_EQ (rig.ctx().status, "3 of 5 zones looped");
    // Zone 5 is just as long as the looped ones, so only its layer can have spared it.
    EXPECT_EQ (rig.processor.current->zones[5].loop, 0) << "a zone on another layer is left alone";
    EXPECT_EQ (rig.processor.current->zones[0].loop, 1);

    auto& tune = get<smpui::Tog> ("TUNE EVERY ZONE");
    edtest::press (tune, 5.0f, 5.0f);
    EXPECT_EQ (rig.ctx().status, "3 of 5 zones tuned");

    // A layer without zones must still report, with zero out of zero.
    use (smp::Instrument(), 3);
    edtest::press (loop, 5.0f, 5.0f);
    EXPECT_EQ (rig.ctx().status, "0 of 0 zones looped");
}

TEST_F (LayerPage, SemitonesAreWholeNumbersWithASignAboveZero)
{
    use (smp::Instrument());
    auto& semi = get<smpui::Val> ("SEMITONES");

    struct Case { float set; int stored; const char* text; };
    // The value is rounded to the nearest whole number: 6.6 becomes 7 and -3.2 becomes -3. 0.4
    // becomes 0, which is shown without a sign.
    const Case cases[] { { 6.6f, 7, "+7" }, { -3.2f, -3, "-3" }, { 0.4f, 0, "0" }, { 48.0f, 48, "+48" } };

    for (const auto& c : cases)
    {
        semi.set (c.set);
        semi.refresh();
        EXPECT_EQ (layer (0).semi, c.stored);
        EXPECT_EQ (semi.text, juce::String (c.text));
    }

    // From 0 (the middle of the travel) 11 pixels down: -4.8, stored as -5, one
    // step of its own once the merge window of the last setting has passed.
    juce::uint32 clock = 0;
    // Replaces the processor's clock with a local variable, so the test can pass the merge window
    // without waiting.
    rig.processor.millisecondClock = [&clock] { return clock; };
    semi.set (0.0f);
    // Without this jump the drag could be merged into the step of the set call before it, and the
    // count below would not rise.
    clock += 2000;
    const auto before = steps();
    // The range of 96 semitones takes 220 pixels, so 11 pixels are 96 * 11 / 220 = 4.8.
    edtest::drag (semi, { 30.0f, 20.0f }, { 30.0f, 31.0f });
    EXPECT_EQ (layer (0).semi, -5);
    EXPECT_EQ (semi.text, "-5");
    EXPECT_EQ (steps(), before + 1);
}

TEST_F (LayerPage, EachValueBoxDragIsOneUndoStepOfItsOwn)
{
    use (smp::Instrument());
    const auto before = steps();

    // The drag is sent as 8 moves, yet counts as one step because they belong to one press.
    edtest::drag (get<smpui::Val> ("CUTOFF"), { 40.0f, 20.0f }, { 40.0f, 60.0f }, edtest::left, 8);
    EXPECT_EQ (steps(), before + 1);
    edtest::drag (get<smpui::Val> ("RESONANCE"), { 40.0f, 20.0f }, { 40.0f, 0.0f }, edtest::left, 8);
    edtest::drag (get<smpui::Val> ("RELEASE", 1), { 40.0f, 20.0f }, { 40.0f, 0.0f }, edtest::left, 8);
    // Three different boxes were dragged and three steps came of it: changes to different fields
    // are not merged, even in quick succession.
    EXPECT_EQ (steps(), before + 3);
    EXPECT_LT (layer (0).cutoff, 20000.0f);
    EXPECT_GT (layer (0).res, 0.1f);
    // nth 1 has to reach the filter envelope's release and not the volume envelope's.
    EXPECT_GT (layer (0).filterEnv.r, 0.2f);
}

TEST (LayerPageExport, TempoIsTheFirstTempoOnTheLayerElse120)
{
    struct Z { int layer; float bpm; bool sample; bool missing; };
    struct Case { std::vector<Z> zones; double tempo; };
    // Layer 1 is asked for. Zones are searched in list order, and those on other layers, without a
    // sample or with a tempo of 0 are passed over, so the third row skips 100 and 0 and takes 128
    // ahead of 90. A missing sample still knows its tempo, hence 140 in the last row.
    const Case cases[] {
        { {}, 120.0 },
        { { { 1, 0.0f, true, false } }, 120.0 },
        { { { 0, 100.0f, true, false }, { 1, 0.0f, true, false }, { 1, 128.0f, true, false }, { 1, 90.0f, true, false } }, 128.0 },
        { { { 1, 0.0f, false, false }, { 1, 95.5f, true, false } }, 95.5 },
        { { { 1, 140.0f, true, true }, { 1, 90.0f, true, false } }, 140.0 },
    };

    for (const auto& c : cases)
    {
        smp::Instrument i;
        for (const auto& z : c.zones)
            i.zones.push_back (edtest::zoneOn (z.layer, 36, z.sample ? edtest::sine (10, z.bpm, -1.0f, z.missing) : nullptr));
        EXPECT_DOUBLE_EQ (smpui::LayerPanel::exportTempo (i, 1), c.tempo) << c.zones.size() << " zones";
    }
}

struct LayerExport : LayerPage
{
    morvin_test::TempFolder folder { "morvin-slices" };
    std::vector<juce::String> questions;
    bool replace = false;

    void SetUp() override
    {
        // The base SetUp selects the page first, and has to be called by hand because this
        // override hides it.
        LayerPage::SetUp();
        page.askReplace = [this] (const juce::String& q, std::function<void (bool)> answer)
        {
            questions.push_back (q);
            answer (replace);
        };

        smp::Instrument i;
        // The first zone has no tempo and the second has 128, so an export that looked at the
        // first zone alone would fall back to 120.
        i.zones.push_back (edtest::zoneOn (1, 38, edtest::sine (22050, 0.0f)));
        i.zones.push_back (edtest::zoneOn (1, 36, edtest::sine (22050, 128.0f)));
        use (i, 1);
    }

    // Reads the first tempo event back as BPM. A file that can't be opened or parsed, or that has
    // no tempo, gives 0.0, which fails the comparisons with 128.
    static double fileTempo (const juce::File& f)
    {
        juce::FileInputStream in (f);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in))
            return 0.0;
        juce::MidiMessageSequence tempos;
        midi.findAllTempoEvents (tempos);
        // MIDI stores microseconds per quarter note. 128 BPM is 468750 of them, a whole number, so
        // nothing is lost in the round trip.
        return tempos.getNumEvents() > 0 ? 60.0 / tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote() : 0.0;
    }
};

TEST_F (LayerExport, WritesTheMidExtensionAndSaysWhatItDid)
{
    // The name has no extension, so ".mid" is added before anything is written.
    page.exportTo (folder.dir.getChildFile ("groove"));

    const auto written = folder.dir.getChildFile ("groove.mid");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (folder.dir.getChildFile ("groove").exists());
    EXPECT_NEAR (fileTempo (written), 128.0, 0.001);
    EXPECT_EQ (rig.ctx().status, "Exported groove at 128.0 BPM");
    EXPECT_TRUE (questions.empty()) << "nothing was in the way";

    // Another extension is replaced, not kept.
    page.exportTo (folder.dir.getChildFile ("break.wav"));
    EXPECT_TRUE (folder.dir.getChildFile ("break.mid").existsAsFile());
    EXPECT_FALSE (folder.dir.getChildFile ("break.wav").exists());
}

TEST_F (LayerExport, AsksBeforeReplacingTheFileWithTheExtension)
{
    const auto existing = folder.dir.getChildFile ("groove.mid");
    ASSERT_TRUE (existing.replaceWithText ("mine"));

    replace = false;
    page.exportTo (folder.dir.getChildFile ("groove"));
    ASSERT_EQ (questions.size(), 1u);
    // The question names the final file with its extension, the one that would be overwritten.
    EXPECT_TRUE (questions[0].contains ("\"groove.mid\""));
    EXPECT_EQ (existing.loadFileAsString(), "mine") << "declining keeps the file";
    // Declining leaves the status empty too, so nobody reads of an export that didn't happen.
    EXPECT_TRUE (rig.ctx().status.isEmpty());

    replace = true;
    page.exportTo (folder.dir.getChildFile ("groove"));
    // The question comes up again for the second export: an earlier answer is not remembered.
    EXPECT_EQ (questions.size(), 2u);
    EXPECT_NEAR (fileTempo (existing), 128.0, 0.001);
    EXPECT_EQ (rig.ctx().status, "Exported groove at 128.0 BPM");
}

TEST_F (LayerExport, ACancelledDialogOrAnEmptyLayerWritesNothing)
{
    // An empty File stands for a cancelled dialog: no question, no message.
    page.exportTo (juce::File());
    EXPECT_TRUE (rig.ctx().status.isEmpty());
    EXPECT_TRUE (questions.empty());

    // The zones of this fixture are on layer 1, so layer 0 is empty.
    rig.processor.currentLayer = 0;
    page.exportTo (folder.dir.getChildFile ("nothing"));
    EXPECT_EQ (rig.ctx().status, "Nothing on this layer to export");
    EXPECT_FALSE (folder.dir.getChildFile ("nothing.mid").exists());

    // Layer A's only zone has a missing sample: nothing to play either.
    smp::Instrument i;
    // The fourth argument marks the sample missing. There is a zone, but no audio to play, so the
    // result is the same as for an empty layer.
    i.zones.push_back (edtest::zoneOn (0, 36, edtest::sine (100, 0.0f, -1.0f, true)));
    use (i, 0);
    page.exportTo (folder.dir.getChildFile ("nothing"));
    EXPECT_EQ (rig.ctx().status, "Nothing on this layer to export");
    EXPECT_FALSE (folder.dir.getChildFile ("nothing.mid").exists());
}

TEST_F (LayerPage, ExportStartsAtALegalFileNameInTheUserFolder)
{
    smp::Instrument i;
    // Holds several characters that file names may not contain. JUCE drops them, so "AC/DC" turns
    // into "ACDC" and the slash can't be taken for a folder.
    i.name = "AC/DC: Break? <2>";
    use (i);

    const auto start = page.exportStartFile();
    EXPECT_EQ (start.getParentDirectory(), SampleQuarnProcessor::userFolder());
    EXPECT_TRUE (start.getFileName().endsWith (" slices.mid"));
    // Making a legal name legal again changes nothing, so equality shows that the name was already
    // legal.
    EXPECT_EQ (start.getFileName(), juce::File::createLegalFileName (start.getFileName()));
    EXPECT_FALSE (start.getFileName().containsAnyOf ("/\\:?<>"));
    EXPECT_TRUE (start.getFileName().startsWith ("ACDC"));
}

struct LayerPagePixels : ::testing::TestWithParam<bool> {};

TEST_P (LayerPagePixels, DrawsHeadersEnvelopesAndTip)
{
    edtest::Rig rig (GetParam());
    smp::Instrument i;
    // Zero times with full sustain give a flat line whose place can be predicted; it is checked
    // near the end.
    i.layers[0].ampEnv = { 0.0f, 0.0f, 1.0f, 0.0f };
    rig.setInstrument (i);
    rig.root().selectPage (1);
    auto& page = *rig.root().pages[1];
    const auto& ctx = rig.ctx();
    const auto picture = edtest::rootPicture (rig.root());
    // Turns page coordinates into root picture coordinates; the page starts at (254, 376).
    const auto at = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (254 + x, 376 + y, w, h); };

    // Headers are found by counting pixels near the accent text colour, which tolerates
    // differences in how fonts are smoothed.
    for (auto header : { at (0, 0, 120, 16), at (510, 0, 100, 16), at (0, 70, 60, 16), at (620, 70, 100, 16),
                         at (0, 140, 120, 16), at (410, 140, 120, 16), at (0, 214, 60, 16) })
        EXPECT_GT (edtest::countNear (picture, header, ctx.accentText, 40), 3) << header.toString();

    EXPECT_GT (edtest::countNear (picture, at (0, 270, 500, 18), ctx.textDim, 40), 20);

    // Envelope backdrops in `panel`, the lines in the layer's colour and in darkened amber.
    EXPECT_EQ (picture.getPixelAt (254 + 308 + 80, 376 + 158 + 3), ctx.panel);
    // Each probe is 80 pixels into an envelope and 3 below its upper edge, above the line, so it
    // meets the plain backdrop.
    EXPECT_EQ (picture.getPixelAt (254 + 718 + 80, 376 + 158 + 3), ctx.panel);
    EXPECT_GT (edtest::countNear (picture, at (308, 158, 92, 40), smpui::layerColour (0)), 20);
    const auto& layerPage = dynamic_cast<smpui::LayerPanel&> (page);
    // The colour must be the same and fully opaque in both looks, since the test runs once for
    // each.
    const auto darkAmber = layerPage.filterEnvColour();
    EXPECT_EQ (darkAmber.getRed(), 231);
    EXPECT_NEAR (darkAmber.getGreen(), 160, 1);
    EXPECT_EQ (darkAmber.getBlue(), 29);
    EXPECT_EQ (darkAmber.getAlpha(), 255);
    EXPECT_GT (edtest::countNear (picture, at (718, 158, 90, 40), layerPage.filterEnvColour()), 20);

    // All times 0 at full sustain: the line runs along the top from the left edge.
    const int top = 376 + 158 + 5;
    // A band 3 pixels high around the expected line allows for smoothing. More than 10 matches in
    // 12 columns mean the line has no ramp at its start.
    EXPECT_GT (edtest::countNear (picture, { 254 + 308 + 4, top - 1, 12, 3 }, smpui::layerColour (0), 30), 10);

    // The last choice box of the second row ends inside the page.
    EXPECT_EQ (picture.getPixelAt (254 + 805, 376 + 120), ctx.control);
    // Page x 718 lies in the gap before that box, so the plain background has to show there.
    EXPECT_EQ (picture.getPixelAt (254 + 718, 376 + 120), ctx.bg);

    edtest::keepPicture (rig.root(), juce::String ("layer-page-") + (GetParam() ? "dark" : "light"));
}

INSTANTIATE_TEST_SUITE_P (BothLooks, LayerPagePixels, ::testing::Values (false, true));

} // namespace
