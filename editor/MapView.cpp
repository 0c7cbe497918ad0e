/*
 * Shows the instrument's zones as boxes, keys across and velocity upwards, and edits them by
 * mouse, menu and dropped files. mouseDown picks a zone with hit, updates the selection and stores
 * copies of the selected zones; mouseDrag works out each new position from those copies and the
 * total travel. Changes made here go into a copy of the processor's instrument, which is committed
 * and then pulled, with one merge id for a whole drag. The selection is a list of zone indices on
 * the processor, so it has to be cleared when zones are removed. paint renders through an image at
 * screen resolution.
 */
#include "editor/MapView.h"

#include "editor/BoxRaster.h"
#include "editor/Fonts.h"
#include "editor/LayerColour.h"
#include "editor/PopupClick.h"
#include "editor/SelectedZones.h"
#include "processor/SampProcessor.h"

#include <algorithm>
#include <cmath>

namespace smpui
{

namespace
{
    constexpr int edge = 5;               // pixels from a side that grab the edge
    constexpr float minWideBox = 12.0f;   // narrower boxes have no key edges
    constexpr float minTallBox = 14.0f;   // shorter boxes have no velocity edges
    constexpr int velocityHold = 14;      // vertical travel a move needs before velocities follow
    // Indexed by the menu id minus sliceHitsItem, so the order here has to follow those ids.
    constexpr int sliceCounts[4] { 0, 8, 16, 32 };   // 0: at the detected hits

    // Middle C, key 60, is written C3, which makes key 0 C-2.
    juce::String noteName (int key)
    {
        return juce::MidiMessage::getMidiNoteName (key, true, true, 3);
    }

    // A selection can outlast the zones it was made for, so its indices are checked before use.
    bool valid (int index, const smp::Instrument& instrument)
    {
        return index >= 0 && index < (int) instrument.zones.size();
    }

    // v limited to lower..upper; a range that is already inverted (zones out
    // of range to begin with) gives no movement rather than a jump.
    int limit (int v, int lower, int upper)
    {
        // A zone on keys 0 to 130 would allow a move from 0 to -3; that inverted range yields 0.
        if (lower > upper)
            return 0;
        return juce::jlimit (lower, upper, v);
    }
}

MapView::MapView (Ctx& c)
    : ctx (c)
{
    getProperties().set ("help", "KEY MAP: each box is one sample. Drag it to move, drag its edges to change the keys "
                                 "or the velocity range. Shift-click selects several. Right-click for more.");
}

MapView::~MapView() = default;

// The high key is included, so a zone on key 60 alone spans 60 to 61 key widths. Velocities run
// from 1 to 127, and the low one is drawn from one step below so that velocity 1 reaches the
// bottom: in a zone area 127 high, velocities 64 to 127 fill the upper 64 pixels.
juce::Rectangle<float> MapView::zoneBox (const smp::Zone& z) const
{
    const float kw = keyWidth(), zh = zoneHeight();
    const float x0 = (float) z.lo * kw, x1 = (float) (z.hi + 1) * kw;
    const float top = labelStrip + zh * (1.0f - (float) z.hivel / 127.0f);
    const float bottom = labelStrip + zh * (1.0f - (float) (z.lovel - 1) / 127.0f);
    return { x0, top, x1 - x0, bottom - top };
}

int MapView::keyAt (float x) const
{
    const float kw = juce::jmax (keyWidth(), 1.0f / 128.0f);
    // The inner limit keeps the float within what an int can hold before the cast; the outer one
    // gives a real key. With keys 8 wide, x 83 is key 10.
    return juce::jlimit (0, 127, (int) juce::jlimit (-1.0f, 128.0f, x / kw));
}

// Returns the index of the topmost zone at p, or -1. The current layer is searched first and each
// search runs from the last zone back, which mirrors paint: later zones cover earlier ones and the
// current layer lies over the rest.
int MapView::hit (juce::Point<int> p) const
{
    const auto& zones = ctx.snapshot->zones;
    const int layer = ctx.layer();
    const float kw = keyWidth(), zh = zoneHeight();
    const auto x = (float) p.x, y = (float) p.y;

    // Compared with the edges themselves: x0 <= x < x1 and top <= y < bottom.
    const auto inBox = [&] (const smp::Zone& z)
    {
        // Two adjoining zones compute their shared border from the same numbers, so a point on it
        // falls in exactly one of them. Going through zoneBox would add a width back to a
        // position, and that can round differently.
        return (float) z.lo * kw <= x && x < (float) (z.hi + 1) * kw
            && labelStrip + zh * (1.0f - (float) z.hivel / 127.0f) <= y
            && y < labelStrip + zh * (1.0f - (float) (z.lovel - 1) / 127.0f);
    };

    for (int i = (int) zones.size(); --i >= 0;)
        if (zones[(size_t) i].layer == layer && inBox (zones[(size_t) i]))
            return i;

    for (int i = (int) zones.size(); --i >= 0;)
        if (inBox (zones[(size_t) i]))
            return i;

    return -1;
}

// The key edges are tested first, so they win in the corners. In a box from x 100 to 130, x below
// 105 grabs the low key and x above 125 the high key. A box too small for a pair of edges leaves
// that space to moving, so it can still be dragged.
int MapView::dragModeFor (juce::Rectangle<float> box, juce::Point<int> p)
{
    const auto x = (float) p.x, y = (float) p.y;

    if (box.getWidth() > minWideBox)
    {
        if (x < box.getX() + edge)
            return lowKeyEdge;
        if (x > box.getRight() - edge)
            return highKeyEdge;
    }

    if (box.getHeight() > minTallBox)
    {
        if (y < box.getY() + edge)
            return topEdge;
        if (y > box.getBottom() - edge)
            return bottomEdge;
    }

    return moveZones;
}

// Asks hit and dragModeFor just as mouseDown does, so the cursor foretells what a press will grab.
juce::MouseCursor::StandardCursorType MapView::cursorAt (juce::Point<int> p) const
{
    const int i = hit (p);
    if (i < 0)
        return juce::MouseCursor::NormalCursor;

    switch (dragModeFor (zoneBox (ctx.snapshot->zones[(size_t) i]), p))
    {
        case lowKeyEdge:
        case highKeyEdge: return juce::MouseCursor::LeftRightResizeCursor;
        case topEdge:
        case bottomEdge:  return juce::MouseCursor::UpDownResizeCursor;
        default:          return juce::MouseCursor::DraggingHandCursor;
    }
}

void MapView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (cursorAt (e.getPosition()));
}

void MapView::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int i = hit (p);
    auto& proc = ctx.processor;
    auto& sel = proc.selection;
    const bool shift = e.mods.isShiftDown();

    // Reset before the early returns below, so that a press on empty space or for the menu leaves
    // mouseDrag with nothing to do.
    dragMode = noDrag;
    dragStart.clear();

    if (i < 0)
    {
        // Shift on empty space keeps the selection, so a near miss does not lose a group being
        // gathered.
        if (! shift)
            sel.clear();
        repaint();
        return;
    }

    const auto& zones = ctx.snapshot->zones;
    // The layer follows the zone pressed, because hit also finds zones of other layers.
    proc.currentLayer = zones[(size_t) i].layer;

    const auto at = std::find (sel.begin(), sel.end(), i);
    if (shift)
    {
        // Shift adds an unselected zone at the front and takes a selected one out.
        if (at == sel.end())
            sel.insert (sel.begin(), i);
        else
            sel.erase (std::remove (sel.begin(), sel.end(), i), sel.end());   // listed twice, still out
    }
    else if (at == sel.end())
    {
        sel = { i };
    }
    else
    {
        // The zone pressed leads, the rest of the group stays selected.
        sel.erase (at);
        sel.insert (sel.begin(), i);
    }

    repaint();

    // Comes after the selection is settled, since the menu acts on that selection. dragMode is
    // still noDrag, so moving the mouse now changes nothing.
    if (isPopupClick (e))
    {
        menu (i, keyAt ((float) p.x));
        return;
    }

    dragMode = dragModeFor (zoneBox (zones[(size_t) i]), p);

    // Copies are taken of the valid selected zones only. If shift has just removed the last one,
    // the list stays empty and mouseDrag returns at once.
    for (int s : sel)
        if (valid (s, *ctx.snapshot))
            dragStart.emplace_back (s, zones[(size_t) s]);

    // Every commit of this drag carries the same id, and the next press gets a new one.
    dragMergeId = ++ctx.gestureCounter;
    lastDelta = { 0, 0 };
}

void MapView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == noDrag || dragStart.empty())
        return;

    // Travel is measured from the press, not from the previous event, so rounding does not add up
    // over a long drag.
    const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    int dk = juce::roundToInt ((float) dx / keyWidth());
    // Negative because y grows downwards: in a zone area 254 high, moving up 20 pixels raises the
    // velocities by 10.
    int dv = juce::roundToInt (-127.0f * (float) dy / zoneHeight());

    if (dragMode == moveZones)
    {
        // Keeps a sideways move from disturbing velocities. Once 14 pixels are reached the full
        // offset applies at once, not just the part beyond 14.
        if (std::abs (dy) < velocityHold)
            dv = 0;

        // The whole group stops where its first zone would leave the map.
        int minLo = 127, maxHi = 0, minLovel = 127, maxHivel = 1;
        // Finds the outer bounds of the group; the start values above are the extremes that the
        // first zone in range replaces.
        for (const auto& [index, z] : dragStart)
        {
            minLo = juce::jmin (minLo, z.lo);
            maxHi = juce::jmax (maxHi, z.hi);
            minLovel = juce::jmin (minLovel, z.lovel);
            maxHivel = juce::jmax (maxHivel, z.hivel);
        }

        // For zones on 48..59 and 60..71, dk is held to -48..56. One shared limit keeps the
        // distances between the zones, which separate limits would squash.
        dk = limit (dk, -minLo, 127 - maxHi);
        dv = limit (dv, 1 - minLovel, 127 - maxHivel);
    }

    // Many mouse events round to the same step; without this each would copy and commit the
    // instrument again. lastDelta starts at 0, 0, so a slight tremble after the press commits
    // nothing.
    if (std::make_pair (dk, dv) == lastDelta)
        return;
    lastDelta = { dk, dv };

    auto& proc = ctx.processor;
    auto copy = std::make_shared<smp::Instrument> (*proc.current);
    const int count = (int) copy->zones.size();

    // Always from the copies taken at the press, never from the live zones.
    for (const auto& [index, from] : dragStart)
    {
        // The instrument may have fewer zones now than at the press.
        if (index >= count)
            continue;

        auto& z = copy->zones[(size_t) index];
        switch (dragMode)
        {
            case moveZones:
                z.lo = from.lo + dk;
                z.hi = from.hi + dk;
                z.lovel = from.lovel + dv;
                z.hivel = from.hivel + dv;
                // The root moves with the keys but is limited by itself, since it may lie outside
                // the zone's range. Root 126 moved up 3 stops at 127, and comes back to 126 when
                // the drag returns.
                z.root = juce::jlimit (0, 127, from.root + dk);
                break;
            // Each edge stops at the zone's own opposite edge: a zone on 48..59 with its low key
            // dragged up 20 ends as 59..59. The inner jmax or jmin keeps the limits in order even
            // when the stored zone is out of range.
            case lowKeyEdge:  z.lo = juce::jlimit (0, juce::jmax (0, from.hi), from.lo + dk); break;
            case highKeyEdge: z.hi = juce::jlimit (juce::jmin (from.lo, 127), 127, from.hi + dk); break;
            case topEdge:     z.hivel = juce::jlimit (juce::jmin (from.lovel, 127), 127, from.hivel + dv); break;
            // Velocity stops at 1 here, not 0, to match the lowest value zoneBox draws.
            case bottomEdge:  z.lovel = juce::jlimit (1, juce::jmax (1, from.hivel), from.lovel + dv); break;
            default: break;
        }
    }

    proc.commit (std::move (copy), dragMergeId);
    ctx.pull();
    repaint();
}

void MapView::mouseUp (const juce::MouseEvent&)
{
    dragMode = noDrag;
}

// Takes a copy of the selection and the layer, so the action applies to what was selected when the
// menu opened, even if that changes before the answer.
MapView::MenuTarget MapView::menuTarget (int zone, int key) const
{
    return { zone, juce::jlimit (0, 127, key), ctx.layer(), ctx.processor.selection };
}

void MapView::menu (int zone, int key)
{
    opened = menuTarget (zone, key);
    juce::Component::SafePointer<MapView> safe (this);

    buildMenu (opened).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                      [safe, target = opened] (int result)
                                      {
                                          if (safe != nullptr)
                                              safe->menuChosen (target, result);
                                      });
}

juce::PopupMenu MapView::buildMenu (const MenuTarget& target) const
{
    // Counts what selectedZones returns for the snapshot rather than the raw length of the stored
    // list.
    const int selected = (int) selectedZones (target.selection, *ctx.snapshot).size();
    juce::PopupMenu menu;

    menu.addItem (deleteItem, selected < 2 ? juce::String ("Delete this zone")
                                           : "Delete " + juce::String (selected) + " zones");
    menu.addItem (rootItem, "Set the root note to " + noteName (target.key));
    menu.addItem (loopItem, "Find a loop");
    menu.addItem (pitchItem, "Find the pitch");
    menu.addSeparator();
    menu.addItem (sliceHitsItem, "Slice at the hits, one per key");
    menu.addItem (slice8Item, "Slice into 8");
    menu.addItem (slice16Item, "Slice into 16");
    menu.addItem (slice32Item, "Slice into 32");
    menu.addSeparator();

    juce::PopupMenu layers;
    // Item ids run on from moveToFirstItem, one per layer, and menuChosen subtracts it again. The
    // tick marks the layer that was current when the menu opened.
    for (int l = 0; l < 8; ++l)
        layers.addItem (moveToFirstItem + l, "Layer " + juce::String::charToString ((juce::juce_wchar) ('A' + l)),
                        true, l == target.layer);
    menu.addSubMenu ("Move to", layers);
    menu.addItem (selectLayerItem, "Select every zone on this layer");
    return menu;
}

void MapView::menuChosen (const MenuTarget& target, int result)
{
    auto& proc = ctx.processor;
    const auto& sel = target.selection;

    if (result == deleteItem)
    {
        auto copy = std::make_shared<smp::Instrument> (*proc.current);
        auto indices = selectedZones (sel, *copy);
        // Erasing from the highest index down keeps the remaining ones valid: for 1 and 3,
        // removing 3 first leaves zone 1 in place, while the other order would shift 3 to 2.
        std::sort (indices.begin(), indices.end(), std::greater<int>());

        for (int i : indices)
            copy->zones.erase (copy->zones.begin() + i);

        proc.commit (std::move (copy), 0);
        ctx.pull();
        // The indices in the selection no longer name the same zones.
        proc.selection.clear();
    }
    else if (result == rootItem)
    {
        auto copy = std::make_shared<smp::Instrument> (*proc.current);
        // The whole selection gets the key under the mouse as its root, not just the zone pressed.
        for (int i : sel)
            if (valid (i, *copy))
                copy->zones[(size_t) i].root = target.key;

        proc.commit (std::move (copy), 0);
        ctx.pull();
    }
    else if (result == loopItem)
    {
        // Looping, pitch finding and slicing are done by the processor, so no copy is made here;
        // the returned number only shapes the message.
        ctx.say (juce::String (proc.autoLoop (selectedZones (sel, *proc.current))) + " looped");
    }
    else if (result == pitchItem)
    {
        ctx.say (proc.detectRoot (selectedZones (sel, *proc.current)) > 0 ? "Root note set from the sound"
                                                                          : "No clear pitch in that sound");
    }
    else if (result >= sliceHitsItem && result <= slice32Item)
    {
        const int count = sliceCounts[result - sliceHitsItem];
        // Slices the zone pressed alone, whatever else is selected.
        const int n = proc.slice (target.zone, count);

        if (n >= 1)
            ctx.say (juce::String (n) + " slices, one per key");
        else
            ctx.say (count == 0 ? "Couldn't find hits to slice at" : "Couldn't slice that into equal pieces");
    }
    else if (result == selectLayerItem)
    {
        std::vector<int> all;
        const auto& zones = ctx.snapshot->zones;
        for (int i = 0; i < (int) zones.size(); ++i)
            if (zones[(size_t) i].layer == target.layer)
                all.push_back (i);
        proc.selection = std::move (all);
    }
    else if (result >= moveToFirstItem && result < moveToFirstItem + 8)
    {
        const int layer = result - moveToFirstItem;
        auto copy = std::make_shared<smp::Instrument> (*proc.current);
        for (int i : sel)
            if (valid (i, *copy))
                copy->zones[(size_t) i].layer = layer;

        proc.commit (std::move (copy), 0);
        // The editor follows the zones to their new layer, so they stay in front and editable.
        proc.currentLayer = layer;
        proc.selection = sel;   // the moved zones stay selected
        ctx.pull();
    }

    // Picks up what the processor changed in the branches that did not pull themselves.
    ctx.pull();
    repaint();
}

bool MapView::isInterestedInDragSource (const SourceDetails& details)
{
    // Only drags whose description starts with "file:" are accepted; the rest of the text is the
    // path.
    return details.description.toString().startsWith ("file:");
}

void MapView::itemDragMove (const SourceDetails& details)
{
    const int key = keyAt ((float) details.localPosition.x);
    // Repaints only when the key under the mouse changes, not on each pixel of movement.
    if (key != dropKey)
    {
        dropKey = key;
        repaint();
    }
}

void MapView::itemDragExit (const SourceDetails&)
{
    // -1 means that no drop column is shown.
    dropKey = -1;
    repaint();
}

void MapView::itemDropped (const SourceDetails& details)
{
    // Cleared before the text is checked, so the marker also goes when the drop is refused.
    dropKey = -1;
    repaint();

    const auto text = details.description.toString();
    if (! text.startsWith ("file:"))
        return;

    // Skips the five characters of "file:" and maps the path from the key under the mouse on the
    // current layer.
    ctx.processor.addFilesAsync ({ text.substring (5) }, ctx.layer(), keyAt ((float) details.localPosition.x));
}

void MapView::paint (juce::Graphics& g)
{
    // Drawn into an image at the screen's pixel scale, then copied out.
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    // Rounded up so that the last partial pixel is covered: 301 units at scale 1.5 need 452
    // pixels.
    const int cw = (int) std::ceil ((float) getWidth() * scale), ch = (int) std::ceil ((float) getHeight() * scale);
    if (cw <= 0 || ch <= 0)
        return;

    // The image is kept between paints and renewed only when its size changes. Otherwise it has to
    // be cleared, or the old picture would show through where the new one is transparent, as at
    // the rounded corners.
    if (canvas.getWidth() != cw || canvas.getHeight() != ch)
        canvas = juce::Image (juce::Image::ARGB, cw, ch, true, juce::SoftwareImageType());
    else
        canvas.clear (canvas.getBounds());

    drawInto (canvas, scale);

    // The image already has the screen's resolution, so copying it back needs no smoothing.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (canvas, juce::AffineTransform::scale (1.0f / scale));
}

// Draws by two routes into one image: g works in component units with the scale as a transform,
// while raster takes pixels, so whatever goes to raster passes through toPixels or is multiplied
// by scale.
void MapView::drawInto (juce::Image& image, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    raster.target (image);

    const float W = (float) getWidth(), H = (float) getHeight();
    const float kw = keyWidth();

    g.setColour (ctx.panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const auto cLine = ctx.line.withAlpha ((juce::uint8) 0xB2);
    g.setFont (fnt (9.0f, true));
    // One line and label for each C, from C-2 at key 0 to C8 at key 120.
    for (int note = 0; note <= 120; note += 12)
    {
        const float x = kw * (float) note;
        g.setColour (cLine);
        g.fillRect (x, labelStrip, 1.0f, H - labelStrip);
        g.setColour (ctx.textDim);
        g.drawText (noteName (note), (int) x + 3, 1, 40, 12, juce::Justification::centredLeft, false);
    }

    const auto& zones = ctx.snapshot->zones;
    if (zones.empty())
    {
        g.setColour (ctx.textDim);
        g.setFont (fnt (15.0f, true));
        g.drawText ("Drop samples or a whole folder here",
                    juce::Rectangle<float> (0.0f, 2.0f, W, juce::jmax (H - labelStrip, 0.0f)),
                    juce::Justification::centred, false);
        g.setFont (fnt (11.5f, false));
        g.drawText ("They map themselves: note names in the file names, the pitch they are tuned to, or one drum per key.",
                    juce::Rectangle<float> (0.0f, 26.0f, W, juce::jmax (H - labelStrip, 0.0f)),
                    juce::Justification::centred, false);
        return;
    }

    const int layer = ctx.layer();
    // One flag per zone saves searching the selection for every box drawn; stale indices are
    // dropped here.
    std::vector<bool> selected (zones.size(), false);
    for (int s : ctx.processor.selection)
        if (valid (s, *ctx.snapshot))
            selected[(size_t) s] = true;

    const auto view = getLocalBounds().toFloat();
    const auto labelFont = fnt (9.5f, true);
    const auto toPixels = [scale] (juce::Rectangle<float> r) { return r * scale; };

    // The current layer's zones last, so that they lie on top.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool onCurrent = pass == 1;

        for (size_t i = 0; i < zones.size(); ++i)
        {
            const auto& z = zones[i];
            if ((z.layer == layer) != onCurrent)
                continue;

            const auto box = zoneBox (z);
            // Boxes out of view are skipped, with 2 units of margin so that an outline at the
            // border is still drawn.
            if (! box.expanded (2.0f).intersects (view))
                continue;

            // Half a unit in on each side, so a box from 10 to 20 becomes 10.5 to 19.5 and
            // neighbours stay apart. Boxes less than one unit wide or high end at 0 instead of
            // going negative.
            const juce::Rectangle<float> inset (box.getX() + 0.5f, box.getY() + 0.5f,
                                                juce::jmax (box.getWidth() - 1.0f, 0.0f),
                                                juce::jmax (box.getHeight() - 1.0f, 0.0f));
            const auto L = layerColour (z.layer);
            const bool isSelected = selected[i];
            const bool missing = z.sample != nullptr && z.sample->missing;

            // A missing sample replaces the layer's colour in the fill but not in the outline, so
            // the layer can still be told. Otherwise the opacity rises from other layers, through
            // the current layer, to selected zones.
            const auto fill = missing ? ctx.warning.withAlpha ((juce::uint8) 0x59)
                                      : L.withAlpha ((juce::uint8) (! onCurrent ? 0x21 : isSelected ? 0xCC : 0x6B));
            const auto outline = L.withAlpha ((juce::uint8) (onCurrent ? 0xF2 : 0x4C));
            raster.box (toPixels (inset), 2.0f * scale, fill, outline, (isSelected ? 2.0f : 1.0f) * scale);

            // Zones of other layers get a faint box only, without root mark or name.
            if (! onCurrent)
                continue;

            // The mark is centred on the root key: with keys 10 wide, root 60 is drawn from 604 to
            // 606. A root outside the zone's keys has no place in the box and gets no mark.
            if (z.lo <= z.root && z.root <= z.hi)
                raster.rect (toPixels ({ kw * ((float) z.root + 0.5f) - 1.0f, inset.getBottom() - 6.0f, 2.0f, 5.0f }),
                             isSelected ? ctx.white : L.darker (0.3f));

            if (inset.getHeight() > 13.0f && inset.getWidth() > 46.0f && z.sample != nullptr)
            {
                // The name is drawn by g and the box by raster, so pending boxes have to be in the
                // image first or they could end up over the text.
                raster.flush();
                // A zone with rr 2 and a sample called Snare reads "RR2 Snare".
                const auto label = (z.rr > 0 ? "RR" + juce::String (z.rr) + " " : juce::String()) + z.sample->name;
                g.setColour (isSelected ? ctx.white : ctx.text);
                g.setFont (labelFont);
                g.drawText (label,
                            juce::Rectangle<float> (box.getX() + 3.5f, box.getY() + 1.5f,
                                                    juce::jmax (inset.getWidth() - 6.0f, 0.0f),
                                                    juce::jmin (juce::jmax (inset.getHeight() - 2.0f, 0.0f), 12.0f)),
                            juce::Justification::centredLeft, true);
            }
        }
    }

    // Brings out the boxes added since the last label, before the drop column is laid over them.
    raster.flush();

    if (dropKey >= 0)
    {
        g.setColour (ctx.accent.withAlpha ((juce::uint8) 0x59));
        g.fillRect ((float) dropKey * kw, labelStrip, kw, H - labelStrip);
    }
}

} // namespace smpui
