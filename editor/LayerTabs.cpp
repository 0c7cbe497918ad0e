/*
 * Draws a strip of eight equal tabs and turns presses on it into layer changes. A press is
 * resolved to a tab by tabAt and then to its M box, S box or body by spotAt, using the same
 * constants as paint, so the picture and the press areas agree. Mute is a host parameter and solo
 * a bit mask on the processor, while names and zones belong to the instrument. The instrument is
 * not edited in place: emptyLayer and rename copy the processor's current one, change the copy,
 * commit it and then pull.
 */
#include "editor/LayerTabs.h"

#include "editor/AskText.h"
#include "editor/Fonts.h"
#include "editor/LayerColour.h"
#include "editor/PopupClick.h"
#include "processor/SampProcessor.h"

namespace smpui
{

namespace
{
    // Clamped to A..H, so an index of 9 still gives H.
    juce::String letter (int layer)
    {
        return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 7, layer)));
    }

    // Parameter ids count from 1: layer 0 is "lmute1" and layer 7 is "lmute8".
    juce::String muteId (int layer)
    {
        return "lmute" + juce::String (layer + 1);
    }

    int zonesOn (const smp::Instrument& instrument, int layer)
    {
        int n = 0;
        for (const auto& z : instrument.zones)
            n += z.layer == layer ? 1 : 0;
        return n;
    }

    // The boxes' size and where they sit from the tab's right edge.
    constexpr int boxW = 16, boxH = 15, boxY = 4;
    // In a strip 800 wide the first tab ends at 100, so M takes x 63 to 78 and S takes 80 to 95,
    // both at y 4 to 18.
    constexpr int muteFromRight = 37, soloFromRight = 20;
}

LayerTabs::LayerTabs (Ctx& c)
    : ctx (c)
{
    getProperties().set ("help", "LAYERS: up to 8 sounds stacked on the keyboard, each with its own filter, envelopes "
                                 "and output. Click to edit one, M = mute, S = solo, double-click to name it.");
}

LayerTabs::~LayerTabs() = default;

// Multiplies before dividing, so the tabs also fit a width that is not a multiple of 8: at width
// 100, x 12 is tab 0 and x 13 is tab 1. A drag beyond either end clamps to the outer tab, and a
// zero width does not divide by zero.
int LayerTabs::tabAt (int x, int width)
{
    return juce::jlimit (0, 7, x * 8 / juce::jmax (width, 1));
}

LayerTabs::Spot LayerTabs::spotAt (int x, int y, int width)
{
    // The right edge uses the same integer division as paint and captionArea. Change all three
    // together, or the boxes drift away from their press areas.
    const int r = (tabAt (x, width) + 1) * (width / 8);
    const bool row = y >= boxY && y < boxY + boxH;

    if (row && x >= r - muteFromRight && x < r - muteFromRight + boxW)
        return Spot::mute;
    if (row && x >= r - soloFromRight && x < r - soloFromRight + boxW)
        return Spot::solo;
    return Spot::tab;
}

bool LayerTabs::isMuted (int layer) const
{
    // An id the host parameters do not know reads as not muted.
    auto* raw = ctx.processor.apvts.getRawParameterValue (muteId (layer));
    return raw != nullptr && raw->load() > 0.5f;
}

bool LayerTabs::isSoloed (int layer) const
{
    // One bit per layer: a mask of 5 (binary 101) means layers 0 and 2 are soloed.
    return (ctx.processor.soloMask.load() >> layer) & 1u;
}

void LayerTabs::toggleMute (int layer)
{
    ctx.processor.setValue (muteId (layer), isMuted (layer) ? 0.0f : 1.0f);
    repaint();
}

void LayerTabs::toggleSolo (int layer)
{
    // The message thread is the mask's only writer; the audio thread only reads it.
    auto& mask = ctx.processor.soloMask;
    // The XOR flips this layer's bit alone: mask 5 with layer 2 becomes 1. Load and store are two
    // separate steps, which loses no change only while there is a single writer.
    mask.store (mask.load() ^ (1u << layer));
    repaint();
}

void LayerTabs::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int t = tabAt (p.x, getWidth());

    switch (spotAt (p.x, p.y, getWidth()))
    {
        // The boxes return early, so muting or soloing a layer leaves the current layer and the
        // selection as they were.
        case Spot::mute: toggleMute (t); return;
        case Spot::solo: toggleSolo (t); return;
        case Spot::tab:  break;
    }

    auto& proc = ctx.processor;
    // The selection holds zone indices chosen on the layer being left, so it is cleared on a real
    // switch. Pressing the current tab keeps it.
    if (t != proc.currentLayer)
    {
        proc.currentLayer = t;
        proc.selection.clear();
    }
    repaint();

    if (! isPopupClick (e))
        return;

    // The menu answers after this method has returned, when the component may be gone, hence the
    // safe pointer and the tab captured by value.
    juce::Component::SafePointer<LayerTabs> safe (this);
    buildMenu (t).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                 [safe, t] (int result)
                                 {
                                     if (safe != nullptr)
                                         safe->menuChosen (t, result);
                                 });
}

void LayerTabs::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // Quick presses on M or S are toggles, not a wish to rename.
    if (spotAt (p.x, p.y, getWidth()) != Spot::tab)
        return;

    rename (tabAt (p.x, getWidth()));
}

juce::PopupMenu LayerTabs::buildMenu (int layer) const
{
    juce::PopupMenu menu;
    menu.addItem (menuRename, "Rename layer " + letter (layer) + "...");
    // Greyed out when the layer has no zones, whatever its settings are.
    menu.addItem (menuEmpty, "Empty this layer", zonesOn (*ctx.snapshot, layer) > 0);
    return menu;
}

void LayerTabs::menuChosen (int layer, int result)
{
    if (result == menuRename)
        rename (layer);
    else if (result == menuEmpty)
        emptyLayer (layer);
}

void LayerTabs::emptyLayer (int layer)
{
    auto& proc = ctx.processor;
    auto copy = std::make_shared<smp::Instrument> (*proc.current);
    auto& zones = copy->zones;

    // Closes the gaps and keeps the order of the remaining zones, but their indices shift.
    zones.erase (std::remove_if (zones.begin(), zones.end(), [layer] (const smp::Zone& z) { return z.layer == layer; }),
                 zones.end());
    copy->layers[(size_t) layer] = smp::Layer();

    proc.commit (std::move (copy), 0);
    ctx.pull();
    // Old indices would now name other zones: with index 1 of three removed, the former zone 2 is
    // zone 1.
    proc.selection.clear();
    repaint();
}

void LayerTabs::rename (int layer)
{
    layer = juce::jlimit (0, 7, layer);
    juce::Component::SafePointer<LayerTabs> safe (this);

    askText (this, "Name layer " + letter (layer), ctx.snapshot->layers[(size_t) layer].name,
             [safe, layer] (const juce::String& name)
             {
                 if (safe == nullptr)
                     return;

                 auto& c = safe->ctx;
                 // Copied when the name arrives, not when the prompt opens, so edits committed in
                 // between are kept.
                 auto copy = std::make_shared<smp::Instrument> (*c.processor.current);
                 copy->layers[(size_t) layer].name = name;
                 c.processor.commit (std::move (copy), 0);
                 c.pull();
                 safe->repaint();
             });
}

juce::Font LayerTabs::captionFont()
{
    return fnt (11.0f, true);
}

// Starts 5 pixels after the colour stripe and ends 2 before the M box. For tab 0 of a strip 800 by
// 40 that is x 11, width 52, height 18; in a very narrow strip the width stops at 0.
juce::Rectangle<float> LayerTabs::captionArea (int t, int width, int height)
{
    const float tw = (float) width / 8.0f;
    const float x = (float) t * tw + 1.0f;
    const float s = juce::jmin (tw - 2.0f, 5.0f);
    // Up to 2 pixels before the M box, so that "H  empty" is not cut.
    const int r = (t + 1) * (width / 8);
    const float w = juce::jmax ((float) (r - muteFromRight - 2) - (x + s + 5.0f), 0.0f);
    return { x + s + 5.0f, 0.0f, w, juce::jmin ((float) height, 18.0f) };
}

void LayerTabs::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const float H = (float) getHeight();
    const float tw = (float) W / 8.0f;
    const int current = ctx.layer();

    // Counted in one pass for all tabs; a zone with a layer outside 0..7 is skipped, as it would
    // write beyond the array.
    std::array<int, 8> counts {};
    for (const auto& z : ctx.snapshot->zones)
        if (juce::isPositiveAndBelow (z.layer, 8))
            ++counts[(size_t) z.layer];

    for (int t = 0; t < 8; ++t)
    {
        const float x = (float) t * tw + 1.0f;
        const int count = counts[(size_t) t];
        const bool selected = t == current;
        const bool empty = count == 0;
        const auto colour = layerColour (t);

        g.setColour (selected ? ctx.control : ctx.panel);
        g.fillRoundedRectangle (x, 0.0f, tw - 2.0f, H, 4.0f);

        const float s = juce::jmin (tw - 2.0f, 5.0f);
        g.setColour (colour.withAlpha (selected || ! empty ? 1.0f : 0.3f));
        g.fillRoundedRectangle (x, 0.0f, s, H, 2.0f);

        if (selected)
            g.fillRect (x + s, H - 2.0f, tw - 2.0f - s, 2.0f);

        const auto& name = ctx.snapshot->layers[(size_t) t].name;
        // An empty layer reads "empty" even when it has a name, and "Layer" stands in for a
        // missing name.
        const auto caption = letter (t) + "  " + (empty ? juce::String ("empty") : name.isEmpty() ? juce::String ("Layer") : name);
        // The zone count sits below the caption and may run on under the boxes, so it gets more
        // room: 83 pixels against 52 in a tab 100 wide.
        const float f = juce::jmax (tw - 2.0f - s - 10.0f, 0.0f);
        const int r = (t + 1) * (W / 8);

        g.setColour (empty ? ctx.textDim : ctx.text);
        g.setFont (captionFont());
        g.drawText (caption, captionArea (t, W, getHeight()), juce::Justification::centredLeft, true);

        if (! empty)
        {
            g.setColour (ctx.textDim);
            g.setFont (fnt (9.0f, false));
            g.drawText (juce::String (count) + (count == 1 ? " zone" : " zones"),
                        juce::Rectangle<float> (x + s + 5.0f, 17.0f, f, juce::jmax (H - 17.0f, 0.0f)),
                        juce::Justification::centredLeft, true);
        }

        const auto drawBox = [&] (int bx, const char* text, bool lit, juce::Colour litColour)
        {
            const juce::Rectangle<float> box ((float) bx, (float) boxY, (float) boxW, (float) boxH);
            g.setColour (lit ? litColour : ctx.button);
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (lit ? ctx.white : ctx.textDim);
            g.setFont (fnt (9.5f, true));
            g.drawText (text, box, juce::Justification::centred, false);
        };

        drawBox (r - muteFromRight, "M", isMuted (t), ctx.warning);
        drawBox (r - soloFromRight, "S", isSoloed (t), ctx.amber.darker (0.1f));
    }
}

} // namespace smpui
