// The waveform view: picking and dragging markers, zoom, following the
// sample on show, the play cursor and what it paints.

#include "SamplePageKit.h"

#include "editor/LayerColour.h"

using namespace sampletest;

namespace
{
    // 8080 frames over the view's 808 pixels: ten frames a pixel at full view.
    constexpr int frames = 8080;

    // The four positions are nested with at least 1000 frames between neighbours, so markers lie
    // well apart on screen. The crossfade of 500 is below both of its limits, ls - start = 1000
    // and half of le - ls = 1000.
    smp::Zone loopedZone (smp::SamplePtr s)
    {
        auto z = zoneOf (std::move (s));
        z.start = 1000;    // x 100
        z.end = 5000;      // x 500
        z.loop = 1;
        z.ls = 2000;       // x 200
        z.le = 4000;       // x 400
        z.xfade = 500;
        return z;
    }

    // The position under a pixel column as a fraction of the sample.
    double fractionAt (const smpui::WaveView& w, float px)
    {
        return px * (w.viewEnd - w.viewStart) / w.getWidth() + w.viewStart;
    }
}

// Markers are numbered 0 start, 1 end, 2 ls and 3 le, with -1 for none. The distance must be under
// 9 pixels, the nearest marker wins, and a tie goes to the lower number: with le at x 490 and end
// at x 500, a press at 495 is 5 from both and takes 1, while 492 is 2 from le and takes 3.
TEST (WaveMarkers, PressTakesTheNearestMarkerWithinNinePixels)
{
    struct Case
    {
        const char* what;
        std::function<void (smp::Zone&)> change;
        float px;
        int marker;
    };

    const auto same = [] (smp::Zone&) {};
    const Case cases[] {
        { "on the start", same, 100.0f, 0 },
        { "just inside the reach", same, 108.9f, 0 },
        { "nine pixels is too far", same, 109.0f, -1 },
        { "left of the start", same, 91.5f, 0 },
        { "between markers", same, 300.0f, -1 },
        { "loop start", same, 195.0f, 2 },
        { "loop end", same, 404.0f, 3 },
        { "end", same, 500.0f, 1 },
        { "loop markers only while looping", [] (smp::Zone& z) { z.loop = 0; }, 200.0f, -1 },
        { "start over the loop start picks the start", [] (smp::Zone& z) { z.ls = 1000; }, 101.0f, 0 },
        { "equal distances pick the earlier", [] (smp::Zone& z) { z.le = 4900; }, 495.0f, 1 },
        { "the nearer one otherwise", [] (smp::Zone& z) { z.le = 4900; }, 492.0f, 3 },
        { "no end set: the sample's end", [] (smp::Zone& z) { z.end = 0; }, 805.0f, 1 },
    };

    for (const auto& c : cases)
    {
        PageRig rig;
        auto z = loopedZone (makeSample (frames));
        c.change (z);
        rig.show ({ z }, { 0 });
        auto& wave = rig.wave();
        const int counter = rig.ctx().gestureCounter;

        edtest::press (wave, c.px, 60.0f);

        EXPECT_EQ (wave.drag, c.marker) << c.what;
        // The counter goes up even when the press hits no marker.
        EXPECT_EQ (rig.ctx().gestureCounter, counter + 1) << c.what;
        EXPECT_EQ (wave.gesture, counter + 1) << c.what;
    }
}

// Neighbouring markers keep 16 frames apart, and the crossfade is cut again after a move. Dragging
// ls to x 450 asks for 4500 but stops at 4000 - 16 = 3984; the loop is then 16 frames long, so the
// crossfade of 500 falls to half of that, 8.
TEST (WaveMarkers, DragsKeepTheirLimits)
{
    struct Case
    {
        const char* what;
        std::function<void (smp::Zone&)> change;
        float from, to;
        std::function<int (const smp::Zone&)> field;
        int expected;
    };

    const auto same = [] (smp::Zone&) {};
    const auto start = [] (const smp::Zone& z) { return z.start; };
    const auto end = [] (const smp::Zone& z) { return z.end; };
    const auto ls = [] (const smp::Zone& z) { return z.ls; };
    const auto le = [] (const smp::Zone& z) { return z.le; };
    const auto xfade = [] (const smp::Zone& z) { return z.xfade; };

    const Case cases[] {
        { "start past the end stops 16 short", same, 100.0f, 790.0f, start, 4984 },
        { "start past the end leaves no crossfade", same, 100.0f, 790.0f, xfade, 0 },
        { "start off the left edge", same, 100.0f, -50.0f, start, 0 },
        { "end before the start stops 16 after it", same, 500.0f, 0.0f, end, 1016 },
        { "end beyond the sample is the sample's end", same, 500.0f, 900.0f, end, frames },
        { "loop start never before the start", same, 200.0f, 50.0f, ls, 1000 },
        { "loop start keeps 16 before the loop end", same, 200.0f, 450.0f, ls, 3984 },
        { "crossfade within half the loop", same, 200.0f, 450.0f, xfade, 8 },
        { "loop end stops at the effective end", same, 400.0f, 700.0f, le, 5000 },
        { "loop end keeps 16 after the loop start", same, 400.0f, 150.0f, le, 2016 },
        { "no loop points: moving the start clears the crossfade",
          [] (smp::Zone& z) { z.loop = 0; z.ls = z.le = 0; z.xfade = 300; }, 100.0f, 150.0f, xfade, 0 },
    };

    for (const auto& c : cases)
    {
        PageRig rig;
        auto z = loopedZone (makeSample (frames));
        c.change (z);
        rig.show ({ z }, { 0 });
        const auto steps = rig.processor.undoStack.size();

        // The drag starts exactly on the marker, so the pointer's position is also the frame asked
        // for: x 790 means 7900.
        edtest::drag (rig.wave(), { c.from, 60.0f }, { c.to, 60.0f });

        EXPECT_EQ (c.field (rig.zone (0)), c.expected) << c.what;
        EXPECT_EQ (rig.processor.undoStack.size(), steps + 1) << c.what << ": one drag, one step";
    }
}

// x 300 is 100 pixels from the nearest markers, ls and le. Passing over others on the way to 700
// must not pick one up.
TEST (WaveMarkers, PressAwayFromEveryMarkerMovesNothing)
{
    PageRig rig;
    rig.show ({ loopedZone (makeSample (frames)) }, { 0 });
    const auto before = rig.processor.current;

    edtest::drag (rig.wave(), { 300.0f, 60.0f }, { 700.0f, 60.0f });

    EXPECT_EQ (rig.wave().drag, -1);
    EXPECT_EQ (rig.processor.current, before);
}

// The second drag starts where the first left the marker, at x 120. Undoing once must return to
// about 1200 and not to 1000, with a pixel's worth of frames as tolerance.
TEST (WaveMarkers, EachPressStartsItsOwnUndoStep)
{
    PageRig rig;
    rig.show ({ loopedZone (makeSample (frames)) }, { 0 });
    const auto steps = rig.processor.undoStack.size();

    edtest::drag (rig.wave(), { 100.0f, 60.0f }, { 120.0f, 60.0f });
    edtest::drag (rig.wave(), { 120.0f, 60.0f }, { 150.0f, 60.0f });

    EXPECT_EQ (rig.processor.undoStack.size(), steps + 2);
    rig.processor.undo();
    EXPECT_NEAR (rig.zone (0).start, 1200, 10);
}

// A load finishing during a drag selects its new zones: the drag stays on
// the zone it began on, and stops if that zone now holds another sample.
TEST (WaveMarkers, ADragStaysOnTheZoneItBeganOn)
{
    PageRig rig;
    const auto a = makeSample (frames), b = makeSample (frames);
    rig.show ({ loopedZone (a), loopedZone (b) }, { 0 });
    auto& wave = rig.wave();

    // The last argument leaves the button down, so the mouseDrag() calls below carry on the same
    // drag.
    edtest::drag (wave, { 100.0f, 60.0f }, { 120.0f, 60.0f }, edtest::left, 2, false);
    EXPECT_NEAR (rig.zone (0).start, 1200, 10);

    // The selection changes in the middle of the drag. Following it would move zone 1's start,
    // which is checked to be still 1000.
    rig.select ({ 1 });
    wave.mouseDrag (edtest::mouseAt (wave, { 150.0f, 60.0f }, edtest::left, 1, { 100.0f, 60.0f }));
    EXPECT_NEAR (rig.zone (0).start, 1500, 10);
    EXPECT_EQ (rig.zone (1).start, 1000);

    // After the swap, zone 0 holds the other sample. The index still matches the one the drag
    // began on, so the sample has to be compared as well.
    auto swapped = *rig.processor.current;
    std::swap (swapped.zones[0], swapped.zones[1]);
    rig.setInstrument (swapped);
    const auto before = rig.processor.current;
    wave.mouseDrag (edtest::mouseAt (wave, { 180.0f, 60.0f }, edtest::left, 1, { 100.0f, 60.0f }));
    wave.mouseUp (edtest::mouseAt (wave, { 180.0f, 60.0f }, {}, 1, { 100.0f, 60.0f }));
    EXPECT_EQ (rig.processor.current, before);
}

// A press on a missing sample doesn't raise the gesture counter, unlike a press that finds no
// marker on a sample that is there. The zoom belongs to the view alone, so one wheel step still
// narrows it to 0.8.
TEST (WaveMarkers, MissingSampleTakesNoPressButStillZooms)
{
    PageRig rig;
    auto s = makeSample (frames);
    s->missing = true;
    rig.show ({ loopedZone (s) }, { 0 });
    auto& wave = rig.wave();
    const int counter = rig.ctx().gestureCounter;

    edtest::drag (wave, { 100.0f, 60.0f }, { 300.0f, 60.0f });
    EXPECT_EQ (wave.drag, -1);
    EXPECT_EQ (rig.ctx().gestureCounter, counter);
    EXPECT_EQ (rig.zone (0).start, 1000);

    edtest::wheel (wave, 400.0f, 60.0f, 1.0f);
    EXPECT_NEAR (wave.viewEnd - wave.viewStart, 0.8, 1.0e-12);

    // The file's path in the warning colour instead of a waveform.
    const auto image = edtest::snapshot (wave);
    int warned = 0;
    // These are the rows around the middle of the view. The tolerance lets in the softened edges
    // of the letters.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 88; y < 108; ++y)
            warned += near (image.getPixelAt (x, y), rig.ctx().warning, 24) ? 1 : 0;
    EXPECT_GT (warned, 20);
}

// Each step in multiplies the visible width by 0.8 about the pointer, so three give 0.8 * 0.8 *
// 0.8 = 0.512. The pointer moves between steps, so the second and third start from a view that is
// already zoomed.
TEST (WaveZoom, KeepsTheFrameUnderThePointer)
{
    PageRig rig;
    rig.show ({ loopedZone (makeSample (frames)) }, { 0 });
    auto& wave = rig.wave();

    for (float px : { 202.0f, 700.0f, 10.0f })
    {
        const double before = fractionAt (wave, px);
        edtest::wheel (wave, px, 60.0f, 1.0f);
        EXPECT_NEAR (fractionAt (wave, px), before, 1.0e-12) << px;
    }

    EXPECT_NEAR (wave.viewEnd - wave.viewStart, 0.512, 1.0e-12);

    // Zooming out near the right edge stays within the sample.
    for (int i = 0; i < 3; ++i)
        edtest::wheel (wave, 800.0f, 60.0f, -1.0f);
    EXPECT_GE (wave.viewStart, 0.0);
    EXPECT_LE (wave.viewEnd, 1.0 + 1.0e-12);
}

// The visible width runs from 64 frames to the whole sample. Sixty steps of 0.8 would take 8080
// frames far below one, so they end at the lower limit; a sample shorter than 64 frames can't be
// zoomed at all.
TEST (WaveZoom, StaysWithinTheSampleAndShowsAllOnDoubleClick)
{
    PageRig rig;
    rig.show ({ zoneOf (makeSample (50)), loopedZone (makeSample (frames)) }, { 0 });
    auto& wave = rig.wave();

    edtest::wheel (wave, 400.0f, 60.0f, 1.0f);
    EXPECT_EQ (wave.viewStart, 0.0) << "50 frames: fewer than the 64 a view shows";
    EXPECT_EQ (wave.viewEnd, 1.0);

    rig.select ({ 1 });
    edtest::wheel (wave, 400.0f, 60.0f, -1.0f);
    EXPECT_EQ (wave.viewStart, 0.0) << "zooming out from the full view stays there";
    EXPECT_EQ (wave.viewEnd, 1.0);

    edtest::wheel (wave, 400.0f, 60.0f, 0.00005f);
    EXPECT_EQ (wave.viewEnd, 1.0) << "too small a wheel step";

    for (int i = 0; i < 60; ++i)
        edtest::wheel (wave, 400.0f, 60.0f, 1.0f);
    EXPECT_NEAR ((wave.viewEnd - wave.viewStart) * frames, 64.0, 1.0e-6);

    edtest::doubleClick (wave, 400.0f, 60.0f);
    EXPECT_EQ (wave.viewStart, 0.0);
    EXPECT_EQ (wave.viewEnd, 1.0);
}

// The zoom goes with the sample and not with the zone, so two zones on one sample share it.
// Showing another sample or nothing in between loses it.
TEST (WaveZoom, KeptWhileTheSameSampleIsOnShow)
{
    const auto shared = makeSample (frames);
    PageRig rig;
    rig.show ({ zoneOf (shared), zoneOf (shared), zoneOf (makeSample (frames)) }, { 0 });
    auto& wave = rig.wave();

    edtest::wheel (wave, 400.0f, 60.0f, 1.0f);
    const double start = wave.viewStart;
    // A view starting at 0 would make the comparisons below pass without proving anything.
    ASSERT_GT (start, 0.0);

    rig.select ({ 1 });
    EXPECT_EQ (wave.viewStart, start) << "a sibling slice of the same sample keeps the zoom";

    rig.select ({ 2 });
    EXPECT_EQ (wave.viewStart, 0.0) << "another sample shows whole";

    rig.select ({ 0 });
    edtest::wheel (wave, 400.0f, 60.0f, 1.0f);
    rig.select ({});
    rig.select ({ 0 });
    EXPECT_EQ (wave.viewStart, 0.0) << "after nothing was selected";
    EXPECT_EQ (wave.viewEnd, 1.0);
}

TEST (WaveZoom, ANewSampleWhereAFreedOneLivedShowsWhole)
{
    // Both samples are built in one piece of storage, so the second has the
    // first one's address exactly.
    alignas (smp::SampleData) unsigned char storage[sizeof (smp::SampleData)];
    // The deleter runs the destructor and frees nothing, because the memory is the array above.
    // That array is declared before the rig, so it outlives whatever zones still hold the sample
    // at the end. A second build is allowed only once the first object is gone.
    const auto build = [&storage]
    {
        auto* s = new (storage) smp::SampleData();
        s->buffer.setSize (1, frames);
        s->buffer.clear();
        return smp::SamplePtr (s, [] (const smp::SampleData* p) { p->~SampleData(); });
    };

    PageRig rig;
    auto first = build();
    rig.show ({ zoneOf (first) }, { 0 });
    edtest::wheel (rig.wave(), 400.0f, 60.0f, 1.0f);
    ASSERT_LT (rig.wave().viewEnd - rig.wave().viewStart, 1.0);

    // The first sample goes entirely, without the view seeing the change.
    rig.processor.commit (std::make_shared<smp::Instrument>(), 0);
    // Undo and redo entries hold earlier instruments, whose zones would keep the sample alive, and
    // pull() brings the context to the empty instrument. The use count of 1 then proves that first
    // is the last owner. The page isn't refreshed, so the view still remembers the old sample.
    rig.processor.undoStack.clear();
    rig.processor.redoStack.clear();
    rig.ctx().pull();
    ASSERT_EQ (first.use_count(), 1);
    const void* address = first.get();
    first.reset();

    const auto second = build();
    ASSERT_EQ ((const void*) second.get(), address);
    rig.show ({ zoneOf (second) }, { 0 });

    EXPECT_EQ (rig.wave().viewStart, 0.0);
    EXPECT_EQ (rig.wave().viewEnd, 1.0);
}

// The engine gives a sample pointer and a position, and the view shows the position only when the
// pointer is its own sample. In the second part 1234 is still stored but belongs to another
// sample, so the cursor goes to -1.
TEST (WaveCursor, FollowsTheNewestVoiceOnlyOnTheSampleOnShow)
{
    const auto shownSample = makeSample (frames);
    const auto other = makeSample (frames);
    PageRig rig;
    rig.show ({ zoneOf (shownSample) }, { 0 });
    auto& engine = rig.processor.engine;

    engine.playSample.store (shownSample.get());
    engine.playPos.store (1234);
    rig.root().refreshAll();
    EXPECT_EQ (rig.wave().cursor, 1234);

    engine.playSample.store (other.get());
    rig.root().refreshAll();
    EXPECT_EQ (rig.wave().cursor, -1);

    engine.playSample.store (shownSample.get());
    engine.playPos.store (-1);
    rig.root().refreshAll();
    EXPECT_EQ (rig.wave().cursor, -1);
}

// At ten frames a pixel the start is x 100, the end 700, the loop 300 to 600, and the crossfade
// its last 100 pixels, 500 to 600. The pixels below are picked inside one of these stretches, or
// on a line, with the play cursor alone at x 200.
TEST (WavePicture, LoopedZoneWithOnsetsInBothLooks)
{
    for (bool dark : { false, true })
    {
        PageRig rig (dark);
        const auto s = makeSample (frames);
        s->hits = { 800, 2500, 4500, 6500 };
        auto z = zoneOf (s);
        z.layer = 2;
        z.start = 1000;
        z.end = 7000;
        z.loop = 1;
        z.ls = 3000;
        z.le = 6000;
        z.xfade = 1000;
        rig.show ({ z }, { 0 });
        rig.processor.engine.playSample.store (s.get());
        rig.processor.engine.playPos.store (2000);
        rig.root().refreshAll();

        auto& page = rig.page();
        const auto image = edtest::snapshot (page);
        const auto& c = rig.ctx();
        const auto pixel = [&image] (int x, int y) { return image.getPixelAt (x, y); };
        // Expected colours are built by laying the translucent ones over the panel in drawing
        // order. The crossfade lies inside the loop area, so it is blended over the loop colour
        // and not over the bare panel.
        const auto dim = c.panel.overlaidWith (c.textDim.withAlpha ((juce::uint8) 0x73));
        const auto loop = c.panel.overlaidWith (c.amber.withAlpha ((juce::uint8) 0x29));
        const auto fade = loop.overlaidWith (c.amber.withAlpha ((juce::uint8) 0x33));
        const auto tick = c.textDim.withAlpha ((juce::uint8) 0x80);
        const auto loopMarker = juce::Colour ((juce::uint8) (c.amber.getRed() * 0.8f), (juce::uint8) (c.amber.getGreen() * 0.8f),
                                              (juce::uint8) (c.amber.getBlue() * 0.8f));
        const auto look = dark ? " (dark)" : " (light)";

        EXPECT_TRUE (near (pixel (150, 98), smpui::layerColour (2))) << "played stretch" << look;
        EXPECT_TRUE (near (pixel (50, 98), dim)) << "before the start" << look;
        EXPECT_TRUE (near (pixel (750, 98), dim)) << "after the end" << look;
        EXPECT_TRUE (near (pixel (150, 20), c.panel)) << "above the waveform" << look;
        EXPECT_TRUE (near (pixel (350, 20), loop)) << "loop area" << look;
        EXPECT_TRUE (near (pixel (350, 98), smpui::layerColour (2).overlaidWith (c.amber.withAlpha ((juce::uint8) 0x29))))
            << "loop area over the waveform" << look;
        EXPECT_TRUE (near (pixel (550, 20), fade)) << "crossfade area" << look;

        EXPECT_TRUE (near (pixel (80, 2), c.panel.overlaidWith (tick))) << "onset tick" << look;
        EXPECT_TRUE (near (pixel (250, 4), c.panel.overlaidWith (tick))) << "onset tick" << look;
        EXPECT_TRUE (near (pixel (450, 2), loop.overlaidWith (tick))) << "onset tick in the loop" << look;
        EXPECT_TRUE (near (pixel (80, 6), c.panel)) << "ticks are 5 pixels tall" << look;

        EXPECT_TRUE (near (pixel (100, 30), c.accentText)) << "start line" << look;
        EXPECT_TRUE (near (pixel (113, 183), c.accentText)) << "start tag, right of its line" << look;
        EXPECT_TRUE (near (pixel (700, 30), c.accentText)) << "end line" << look;
        EXPECT_TRUE (near (pixel (687, 183), c.accentText)) << "end tag, left of its line" << look;
        EXPECT_TRUE (near (pixel (300, 30), loopMarker)) << "loop start line" << look;
        EXPECT_TRUE (near (pixel (313, 183), loopMarker)) << "loop start tag" << look;
        EXPECT_TRUE (near (pixel (600, 30), loopMarker)) << "loop end line" << look;
        EXPECT_TRUE (near (pixel (587, 183), loopMarker)) << "loop end tag" << look;
        EXPECT_TRUE (near (pixel (200, 30), c.text)) << "play cursor" << look;

        edtest::keepPicture (page, juce::String ("sample-page-looped-") + (dark ? "dark" : "light"));
        edtest::keepPicture (rig.root(), juce::String ("sample-root-looped-") + (dark ? "dark" : "light"));
    }
}

TEST (WavePicture, LoopAndCrossfadeAreasLookAsIfBlendedOverEverything)
{
    // Zoomed to 0 .. 0.8: eight frames a pixel; the loop runs off the right
    // edge over the rounded corner, and the crossfade starts mid-pixel (x 500.5).
    PageRig rig;
    auto z = zoneOf (makeSample (frames));
    z.loop = 1;
    z.ls = 2000;
    z.le = 8000;
    z.xfade = 3996;
    rig.show ({ z }, { 0 });
    auto& wave = rig.wave();
    // The wheel turns at x 0, so the left edge stays at frame 0. The view then spans 6464 frames
    // over 808 pixels, which puts ls at 2000 / 8 = 250 and le at 1000, beyond the right edge.
    edtest::wheel (wave, 0.0f, 60.0f, 1.0f);
    ASSERT_NEAR (wave.viewEnd, 0.8, 1.0e-12);

    // The same picture the plain way: waveform first, then both areas over it all.
    const auto& c = rig.ctx();
    const float w = (float) wave.getWidth(), h = (float) wave.getHeight();
    juce::Image expected (juce::Image::ARGB, wave.getWidth(), wave.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.setColour (c.panel);
        g.fillRoundedRectangle (wave.getLocalBounds().toFloat(), 4.0f);
        g.setColour (smpui::layerColour (0));
        // The sample's waveform is expected as a plain band, 0.46 of the view's height and
        // centred.
        g.fillRect (juce::Rectangle<float> (0.0f, h * 0.5f - 0.5f * 0.46f * h, w, 0.46f * h));
        g.setColour (c.amber.withAlpha ((juce::uint8) 0x29));
        g.fillRect (juce::Rectangle<float> (250.0f, 0.0f, 1000.0f - 250.0f, h));
        g.setColour (c.amber.withAlpha ((juce::uint8) 0x33));
        g.fillRect (juce::Rectangle<float> (500.5f, 0.0f, 1000.0f - 500.5f, h));
    }

    const auto image = edtest::snapshot (wave);
    const auto same = [&] (int x, int y)
    {
        const auto a = image.getPixelAt (x, y), b = expected.getPixelAt (x, y);
        // Alpha is compared too, because the rounded corner leaves pixels partly or fully
        // transparent.
        return near (a, b) && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
    };

    // Columns start at 270 to stay clear of the marker line at 250 and its tag.
    for (int x = 270; x < wave.getWidth(); ++x)
        for (int y : { 20, 70, 98, 120, 180 })
            EXPECT_TRUE (same (x, y)) << x << ", " << y;

    for (int x = wave.getWidth() - 5; x < wave.getWidth(); ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_TRUE (same (x, y)) << "corner " << x << ", " << y;
}

TEST (WavePicture, AreasAndCursorFarBeyondTheViewStillDrawRight)
{
    // Zoomed to 64 frames in the middle of two million: the loop's ends and
    // the cursor lie over ten million pixels away, beyond what the renderer's
    // fixed-point coordinates hold.
    constexpr int n = 2000000;
    PageRig rig;
    // Silence draws as a flat line in the middle, so the rows checked below show nothing but the
    // loop area.
    auto z = zoneOf (makeSample (n, 44100.0, 1, [] (int, int) { return 0.0f; }));
    z.loop = 1;
    z.ls = 10;
    z.le = n - 10;
    z.xfade = 1000;
    rig.show ({ z }, { 0 });
    rig.processor.engine.playSample.store (z.sample.get());
    rig.processor.engine.playPos.store (n - 20);
    rig.root().refreshAll();
    auto& wave = rig.wave();
    // Eighty steps are enough to reach the 64-frame limit. A frame is then 808 / 64 = 12.6 pixels
    // wide, and about a million frames on either side make more than ten million pixels.
    for (int i = 0; i < 80; ++i)
        edtest::wheel (wave, 404.0f, 60.0f, 1.0f);
    ASSERT_NEAR ((wave.viewEnd - wave.viewStart) * n, 64.0, 1.0e-6);
    ASSERT_GT (wave.xOf (n - 10, n), 1.0e7f);

    const auto& c = rig.ctx();
    const auto loop = c.panel.overlaidWith (c.amber.withAlpha ((juce::uint8) 0x29));
    const auto image = edtest::snapshot (wave);
    // Columns are close together at both edges, where an area cut off too early would leave a gap.
    for (int x : { 0, 1, 2, 3, 4, 100, 400, 700, 803, 804, 805, 806, 807 })
        for (int y : { 20, 60, 150, 170 })
            EXPECT_TRUE (near (image.getPixelAt (x, y), loop)) << x << ", " << y;
}

// The view reads the overview while a column covers more frames than an overview point, here
// 100000 / 808 = 124 against 100000 / 1024 = 98. Three wheel steps bring a column down to 0.512 *
// 124 = 63, too fine for it. Row 70 is 28 pixels above the middle, so silence leaves it empty.
TEST (WavePicture, FullViewDrawsTheOverviewAndAZoomedViewTheFrames)
{
    // Silent frames under an overview that says +-0.5: the picture tells
    // which of the two was read.
    constexpr int n = 100000;
    const auto s = makeSample (n, 44100.0, 1, [] (int, int) { return 0.0f; });
    std::fill (s->peakMin.begin(), s->peakMin.end(), -0.5f);
    std::fill (s->peakMax.begin(), s->peakMax.end(), 0.5f);
    ASSERT_EQ (s->peakMin.size(), 1024u);

    PageRig rig;
    rig.show ({ zoneOf (s) }, { 0 });
    auto& wave = rig.wave();
    const auto colour = smpui::layerColour (0);

    // About 124 frames a column against 98 a point: the overview.
    EXPECT_TRUE (near (edtest::pixel (wave, 400, 70), colour));

    for (int i = 0; i < 3; ++i)
        edtest::wheel (wave, 400.0f, 60.0f, 1.0f);

    // About 63 frames a column: the frames themselves, a flat line.
    EXPECT_TRUE (near (edtest::pixel (wave, 400, 70), rig.ctx().panel));
    EXPECT_TRUE (near (edtest::pixel (wave, 400, 98), colour));
}

// The hints are told apart by how many dim pixels they leave in the middle of the view: first with
// no zones at all, then with a zone that isn't selected, whose longer text must leave more.
TEST (WavePicture, HintsWithoutASampleOnShow)
{
    PageRig rig;
    const auto centre = [&rig]
    {
        const auto image = edtest::snapshot (rig.wave());
        int dimPixels = 0;
        for (int x = 300; x < 508; ++x)
            for (int y = 90; y < 106; ++y)
                dimPixels += near (image.getPixelAt (x, y), rig.ctx().textDim, 40) ? 1 : 0;
        return dimPixels;
    };

    rig.show ({}, {});
    const int noSamples = centre();
    EXPECT_GT (noSamples, 10) << "No samples yet";

    rig.show ({ zoneOf (makeSample (frames)) }, {});
    EXPECT_GT (centre(), noSamples) << "the longer hint to click a zone";
}
