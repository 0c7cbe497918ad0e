/*
 * Draws a button from cached state: refresh asks the callbacks for the on state, enabled state and
 * caption, and mouseDown and paint use what it last stored. A change behind the callbacks
 * therefore has no effect here until refresh runs.
 */
#include "editor/Tog.h"

#include "editor/Fonts.h"

namespace smpui
{

Tog::Tog (Ctx& c, const juce::String& cap, const juce::String& help)
    : ctx (c), caption (cap)
{
    getProperties().set ("help", help);
}

void Tog::mouseDown (const juce::MouseEvent& e)
{
    if (! enabled)
        return;

    pressed = true;
    repaint();

    if (onClick)
        onClick (e);
}

void Tog::mouseUp (const juce::MouseEvent&)
{
    // Cleared without looking at enabled, so a button disabled while held does not stay pressed.
    pressed = false;
    repaint();
}

void Tog::refresh()
{
    const bool o = isOn ? isOn() : false;
    const bool en = isEnabled ? isEnabled() : true;
    const auto cap = captionFn ? captionFn() : caption;

    if (o != on || en != enabled || cap != caption)
    {
        on = o;
        enabled = en;
        caption = cap;
        repaint();
    }
}

void Tog::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    // The on colour wins over the pressed one, so a lit button looks the same while held.
    g.setColour (on ? ctx.accent : pressed ? ctx.line : ctx.control);
    g.fillRoundedRectangle (box, 4.0f);

    auto colour = on ? ctx.white : ctx.text;
    g.setColour (enabled ? colour : colour.withMultipliedAlpha (0.35f));
    captionLine.draw (g, caption, fnt (11.0f, true), box.reduced (3.0f, 0.0f), juce::Justification::centred, true);
}

} // namespace smpui
