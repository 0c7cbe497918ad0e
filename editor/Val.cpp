#include "editor/Val.h"

#include "editor/Fonts.h"
#include "editor/OwnGesture.h"
#include "editor/MacroLinkMenu.h"
#include "editor/PopupClick.h"

#include <cmath>

namespace smpui
{

Val::Val (Ctx& c, const juce::String& cap, float lo, float hi, float d,
          Getter g, Setter s, Formatter f, const juce::String& help)
    : ctx (c), caption (cap), min (lo), max (hi), def (d), get (std::move (g)), set (std::move (s)), fmt (std::move (f))
{
    getProperties().set ("help", help);
}

float Val::positionOf (float value) const
{
    return std::pow (juce::jlimit (0.0f, 1.0f, (value - min) / (max - min)), skew);
}

float Val::valueAt (float position) const
{
    return min + (max - min) * std::pow (juce::jlimit (0.0f, 1.0f, position), 1.0f / skew);
}

void Val::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) && dest != 0)
    {
        dragging = false;
        macroLink::show (ctx, dest, *this);
        return;
    }

    dragging = true;
    startPos = positionOf (get());

    if (param != nullptr)
        param->beginChangeGesture();
}

void Val::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const float pixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    set (valueAt (startPos - (float) dy / pixels));
    refresh();
}

void Val::mouseUp (const juce::MouseEvent&)
{
    if (dragging && param != nullptr)
        param->endChangeGesture();

    dragging = false;
}

void Val::mouseDoubleClick (const juce::MouseEvent&)
{
    inOwnGesture (param, [this] { set (def); refresh(); });
}

void Val::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (std::abs (wheel.deltaY) < 0.0001f)
        return;

    // One step of the travel per event; a box whose setter rounds (whole
    // semitones on a short range) would turn that step back into the same
    // value, so it takes further steps until what it shows changes or the
    // travel ends.
    const float step = wheel.deltaY > 0.0f ? wheelStep : -wheelStep;
    const auto before = fmt (get());
    float p = positionOf (get());

    for (int i = 0; i < 100; ++i)
    {
        p = juce::jlimit (0.0f, 1.0f, p + step);
        set (valueAt (p));
        if (fmt (get()) != before || p <= 0.0f || p >= 1.0f)
            break;
    }

    refresh();
}

void Val::refresh()
{
    const auto t = fmt (get());
    const auto cap = captionFn ? captionFn() : caption;

    if (t != text || cap != caption)
    {
        text = t;
        caption = cap;
        repaint();
    }
}

void Val::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (ctx.control);
    g.fillRoundedRectangle (box, 4.0f);

    if (compact)
    {
        g.setColour (ctx.accentText);
        valueLine.draw (g, text, fnt (12.0f, true), box, juce::Justification::centred, false);
        return;
    }

    const float h = box.getHeight();
    auto rest = box;
    const auto top = rest.removeFromTop (0.42f * h);

    g.setColour (ctx.textDim);
    captionLine.draw (g, caption, fnt (9.5f, true), top, juce::Justification::centredBottom, false);

    g.setColour (ctx.accentText);
    valueLine.draw (g, text, fnt (13.0f, true), rest, juce::Justification::centred, false);
}

} // namespace smpui
