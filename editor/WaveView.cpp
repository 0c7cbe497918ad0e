/*
 * Shows the primary zone's sample with its loop areas, markers and play cursor, and turns drags
 * into edits of the instrument. The visible part is kept as two fractions of the sample's length,
 * viewStart and viewEnd; xOf and frameAt convert between frames and pixels through them, for
 * painting and mouse work alike. A press picks a marker and remembers its zone and sample, and the
 * drag steps that follow commit changed copies of the instrument under one gesture number. Zooming
 * changes the view fractions alone, never the instrument.
 */
#include "editor/WaveView.h"

#include "editor/Fonts.h"
#include "editor/LayerColour.h"
#include "editor/PrimaryZone.h"
#include "editor/WaveShading.h"
#include "processor/SampProcessor.h"

#include <cmath>

namespace smpui
{

namespace
{
    // The primary zone when it has a sample.
    const smp::Zone* zoneWithSample (const Ctx& ctx)
    {
        const auto* z = primaryZone (ctx);
        return z != nullptr && z->sample != nullptr ? z : nullptr;
    }

    juce::Colour loopMarkerColour (juce::Colour amber)
    {
        return juce::Colour ((juce::uint8) (amber.getRed() * 0.8f), (juce::uint8) (amber.getGreen() * 0.8f),
                             (juce::uint8) (amber.getBlue() * 0.8f), amber.getAlpha());
    }
}

WaveView::WaveView (Ctx& c) : ctx (&c)
{
    getProperties().set ("help", "SAMPLE: drag S and E to set where it starts and ends, and the two loop markers "
                                 "when LOOP is on. Scroll to zoom, double-click to see it all.");
}

WaveView::~WaveView() = default;

bool WaveView::isShowing (const smp::SamplePtr& sample) const
{
    // Owner identity as well as address: a weak reference keeps the old
    // sample's control block, so a new sample built at a freed sample's
    // address still counts as a different one.
    return ! shown.owner_before (sample) && ! sample.owner_before (shown) && shown.lock() == sample;
}

// Returns true when the sample is a different one, and then also drops the old zoom. Calling it
// again with the same sample keeps the zoom.
bool WaveView::show (const smp::SamplePtr& sample)
{
    if (isShowing (sample))
        return false;

    shown = sample;
    viewStart = 0.0;
    viewEnd = 1.0;
    repaint();
    return true;
}

void WaveView::setCursor (int frame)
{
    if (frame != cursor)
    {
        cursor = frame;
        repaint();
    }
}

float WaveView::xOf (double frame, int frames) const
{
    const double f0 = viewStart * frames;
    const double span = (viewEnd - viewStart) * frames;

    if (! (span > 0.0))
        return -1.0e9f;   // nothing on show: no frame has a place

    // With 1000 frames, a view of 0.25 to 0.75 and a width of 400, frame 500 lands at 400 * 250 /
    // 500 = 200. Frames out of view give positions outside the width, which callers must check.
    return (float) (getWidth() * (frame - f0) / span);
}

// The inverse of xOf, rounded down to a frame. A pointer outside the view is allowed, and the
// result may equal frames itself, because an end marker stands one past the last frame played.
int WaveView::frameAt (float px, int frames) const
{
    const double w = juce::jmax (1, getWidth());
    const double f = (double) frames * ((double) px * (viewEnd - viewStart) / w + viewStart);
    return (int) juce::jlimit (0.0, (double) juce::jmax (0, frames), std::trunc (f));
}

void WaveView::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the early return, so a press that finds no usable sample cannot carry on the
    // previous drag.
    drag = none;

    const auto* z = zoneWithSample (*ctx);
    if (z == nullptr || z->sample->missing)
        return;

    const int n = z->sample->frames();
    const float px = e.position.x;
    // The order must match the marker constants, since the index found here becomes drag and
    // selects the case in mouseDrag.
    const double frames[4] { (double) z->start, (double) effectiveEnd (*z), (double) z->ls, (double) z->le };
    const int count = z->loop != smp::loopmode::off ? 4 : 2;
    float best = pickPixels;

    // Strictly nearer only, so a tie goes to the marker checked first.
    for (int m = 0; m < count; ++m)
    {
        const float d = std::abs (px - xOf (frames[m], n));
        if (d < best)
        {
            best = d;
            drag = m;
        }
    }

    // The index alone could name another zone after an edit, so the sample is remembered with it
    // and mouseDrag compares both. The weak reference does not keep the sample alive.
    dragIndex = primaryIndex (*ctx);
    dragSample = z->sample;
    // Taken once per press, so that the commits of one drag share a number and the next drag gets
    // a new one.
    gesture = ++ctx->gestureCounter;
}

void WaveView::mouseDrag (const juce::MouseEvent& e)
{
    if (drag < 0)
        return;

    const int index = dragIndex;
    const auto sample = dragSample.lock();
    const auto& zones = ctx->processor.current->zones;
    if (sample == nullptr || index < 0 || index >= (int) zones.size() || zones[(size_t) index].sample != sample)
        return;

    // The edit goes into a copy; the current instrument stays as it is until the commit.
    auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);

    auto& z = copy->zones[(size_t) index];
    const int n = z.sample->frames();
    const int t = frameAt (e.position.x, n);
    const int end = effectiveEnd (z);

    // Only the dragged marker moves, and it stops minGap frames from its partner. The loop start
    // is also held at or after the start marker.
    switch (drag)
    {
        case startMarker:     z.start = juce::jmax (0, juce::jmin (t, end - minGap)); break;
        case endMarker:       z.end = juce::jmax (z.start + minGap, juce::jmin (t, n)); break;
        // The upper bound is raised to z.start if needed, because jlimit requires ordered bounds.
        // A loop ending less than minGap after the start marker thus pins its start there.
        case loopStartMarker: z.ls = juce::jlimit (z.start, juce::jmax (z.le - minGap, z.start), t); break;
        case loopEndMarker:   z.le = juce::jmax (z.ls + minGap, juce::jmin (t, end)); break;
        default: break;
    }

    // Whatever moved, the crossfade fits the sound before the loop and half the
    // loop; a loop turned inside out leaves no room at all.
    z.xfade = juce::jmax (0, juce::jmin (z.xfade, juce::jmax (0, z.ls - z.start), (z.le - z.ls) / 2));

    // z refers into the copy that is handed over here, so it must not be used after this call.
    ctx->processor.commit (std::move (copy), gesture);
    ctx->pull();
    repaint();
}

void WaveView::mouseDoubleClick (const juce::MouseEvent&)
{
    viewStart = 0.0;
    viewEnd = 1.0;
    repaint();
}

void WaveView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto* z = zoneWithSample (*ctx);
    // The zoom direction comes from the sign alone, so without this test a purely sideways scroll,
    // with deltaY at zero, would zoom out.
    if (z == nullptr || std::abs (wheel.deltaY) < 0.0001f)
        return;

    const int n = z->sample->frames();
    const double w = getWidth() < 2 ? 1.0 : (double) getWidth();
    const double span = viewEnd - viewStart;
    const double anchor = e.position.x * span / w + viewStart;

    // The smallest span shows minFramesOnShow frames. A sample no longer than that gives 1, so it
    // cannot be zoomed.
    const double minSpan = (double) minFramesOnShow / (double) juce::jmax (n, minFramesOnShow);
    // The two factors cancel out, so a step in and a step out restore the span unless a limit cut
    // in. From the full view with the pointer a quarter across, a step in gives span 0.8 and start
    // 0.25 - 0.25 * 0.8 = 0.05, which leaves 0.25 under the pointer.
    const double newSpan = juce::jlimit (minSpan, 1.0, span * (wheel.deltaY > 0.0f ? 0.8 : 1.25));

    // The frame under the pointer stays under it.
    const double start = juce::jlimit (0.0, 1.0 - newSpan, anchor - (anchor - viewStart) * newSpan / span);
    viewStart = start;
    viewEnd = start + newSpan;
    repaint();
}

void WaveView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (ctx->panel);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setFont (fnt (13.0f, true));

    const auto* z = zoneWithSample (*ctx);

    if (z == nullptr)
    {
        g.setColour (ctx->textDim);
        g.drawText (ctx->snapshot == nullptr || ctx->snapshot->zones.empty()
                        ? "No samples yet" : "Click a zone in the map above to see its sample",
                    getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto& s = *z->sample;

    if (s.missing)
    {
        g.setColour (ctx->warning);
        const auto inset = juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20));
        g.drawText ("Missing file: " + s.path, inset, juce::Justification::centred, true);
        return;
    }

    const int n = s.frames();
    if (n < 2)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    WaveShading shading (ctx->panel, getWidth());

    // A loop turned inside out gets no shading, though its markers are still drawn below. The loop
    // is added first and the crossfade second, which makes them bits 1 and 2 of the column masks.
    if (z->loop != smp::loopmode::off && z->le > z->ls)
    {
        const float x1 = xOf (z->le, n);
        shading.add (xOf (z->ls, n), x1, ctx->amber.withAlpha ((juce::uint8) 0x29));

        if (z->xfade > 0)
            shading.add (xOf ((double) z->le - z->xfade, n), x1, ctx->amber.withAlpha ((juce::uint8) 0x33));
    }

    // These three calls depend on their order: the wave is drawn in premixed colours on the
    // finished backgrounds, and the partly covered columns are blended once their wave is there.
    shading.paintBackgrounds (g, getHeight());
    paintWave (g, *z, s, shading);
    shading.paintRest (g, h);

    g.setColour (ctx->textDim.withAlpha ((juce::uint8) 0x80));
    for (int hit : s.hits)
    {
        const float x = xOf (hit, n);
        if (x >= 0.0f && x < w)
            g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.0f, 5.0f));
    }

    // The start tags point right and the end tags left, so each pair of tags lies between its two
    // lines.
    paintMarker (g, xOf (z->start, n), "S", ctx->accentText, false);
    paintMarker (g, xOf (effectiveEnd (*z), n), "E", ctx->accentText, true);

    if (z->loop != smp::loopmode::off)
    {
        const auto c = loopMarkerColour (ctx->amber);
        paintMarker (g, xOf (z->ls, n), "L", c, false);
        paintMarker (g, xOf (z->le, n), "L", c, true);
    }

    const float xc = xOf (cursor, n);
    // A negative cursor draws nothing. The line is one pixel wide, so a position just above -1
    // still shows a sliver of it.
    if (cursor >= 0 && xc > -1.0f && xc < w)
    {
        g.setColour (ctx->text);
        g.fillRect (juce::Rectangle<float> (xc, 0.0f, 1.0f, h));
    }
}

void WaveView::paintWave (juce::Graphics& g, const smp::Zone& zone, const smp::SampleData& s, const WaveShading& shading)
{
    const int w = getWidth();
    const float h = (float) getHeight();
    const int n = s.frames();
    const double f0 = viewStart * n;
    const double span = (viewEnd - viewStart) * n;
    // The shorter of the two lists, so one index is valid in both.
    const int points = (int) juce::jmin (s.peakMin.size(), s.peakMax.size());
    const int end = effectiveEnd (zone);

    // A column that spans at least one overview point reads the overview, so
    // the full view of a long sample never touches its frames.
    const bool useOverview = points > 0 && span / w >= (double) n / points;
    // For 4096000 frames, 1024 overview points and 500 columns, the full view has 8192 frames per
    // column against 4000 per point and reads the overview. At a span of 0.3 a column has about
    // 2458 frames and uses the detail level; at 0.1 it has about 819 and reads the raw frames.
    const bool useDetail = ! useOverview && WaveDetail::worthIt (s, span / w);
    const float* raw = s.channels() > 0 ? s.buffer.getReadPointer (0) : nullptr;

    // The column colours in and out of the played stretch, under each mix of areas.
    const auto dim = ctx->textDim.withAlpha ((juce::uint8) 0x73);
    // Two areas give four masks: none, loop, crossfade and both.
    juce::Colour inside[4], outside[4];
    for (int k = 0; k < 4; ++k)
    {
        inside[k] = shading.through (layerColour (zone.layer), k);
        // Outside an area the dim colour stays translucent over the plain panel. Inside one it is
        // first flattened onto the panel and then tinted, because the background there already
        // holds the area's tint and blending over it would mix in the wrong order.
        outside[k] = k == 0 ? dim : shading.through (ctx->panel.overlaidWith (dim), k);
    }

    const juce::Colour* current = nullptr;

    for (int col = 0; col < w; ++col)
    {
        const double from = f0 + span * col / w;
        const double to = f0 + span * (col + 1) / w;
        // The overview branch widens from zero, so its bars always touch the middle line. The
        // other branches replace both values, and with no data at all the column becomes a
        // one-pixel line.
        float lo = 0.0f, hi = 0.0f;

        if (useOverview)
        {
            const int i0 = juce::jlimit (0, points - 1, (int) (from * points / n));
            const int i1 = juce::jlimit (i0, points - 1, (int) (to * points / n));

            for (int i = i0; i <= i1; ++i)
            {
                lo = juce::jmin (lo, s.peakMin[(size_t) i]);
                hi = juce::jmax (hi, s.peakMax[(size_t) i]);
            }
        }
        else if (useDetail)
        {
            const auto range = detail.range (zone.sample, (int) from, (int) to);
            lo = range.getStart();
            hi = range.getEnd();
        }
        else if (raw != nullptr)
        {
            const int a0 = juce::jlimit (0, n - 1, (int) from);
            const int a1 = juce::jlimit (a0, n - 1, (int) to);
            // Just short of the overview's reach a column still covers
            // thousands of frames of a long sample: the vector search is
            // several times quicker than a plain loop there.
            const auto range = juce::FloatVectorOperations::findMinAndMax (raw + a0, a1 - a0 + 1);
            lo = range.getStart();
            hi = range.getEnd();
        }

        // A dirty column is negative and takes the untinted colours of mask 0; paintRest lays the
        // areas over it afterwards.
        const int k = juce::jmax (0, shading.kind (col));
        // The first frame of a column decides its colour, and end itself is outside the played
        // stretch.
        const auto* colour = zone.start <= from && from < end ? &inside[k] : &outside[k];
        if (colour != current)
        {
            g.setColour (*colour);
            current = colour;
        }

        // At height 100, values from -0.5 to 0.5 give a top of 50 - 23 = 27 and a height of 46.
        // The one-pixel minimum keeps silence visible.
        g.fillRect (juce::Rectangle<float> ((float) col, h * 0.5f - hi * 0.46f * h, 1.0f,
                                            juce::jmax ((hi - lo) * 0.46f * h, 1.0f)));
    }
}

void WaveView::paintMarker (juce::Graphics& g, float x, const juce::String& letter, juce::Colour colour, bool leftTag)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The margin exceeds the 15-pixel tag, so a tag reaching into view is drawn even when its line
    // is outside: at x = -10 a right-hand tag still covers 0 to 5.
    if (x < -20.0f || x > w + 20.0f)
        return;

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x - 0.5f, 0.0f, 1.5f, h));

    const juce::Rectangle<float> tag (leftTag ? x - 15.0f : x, h - 15.0f, 15.0f, 14.0f);
    g.fillRoundedRectangle (tag, 2.0f);

    g.setColour (ctx->white);
    g.setFont (fnt (9.5f, true));
    g.drawText (letter, tag, juce::Justification::centred, false);
}

} // namespace smpui
