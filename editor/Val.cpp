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
    lastDragY = e.position.y;

    if (param != nullptr)
        param->beginChangeGesture();

    if (onEditStart)
        onEditStart();
}

void Val::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // A value beyond the box's range (read from a file) moves only when the
    // pointer goes towards the range: the press position stands at its end.
    const float moved = e.position.y - lastDragY;
    lastDragY = e.position.y;
    const float now = get();
    if ((now > max && moved <= 0.0f) || (now < min && moved >= 0.0f))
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

    if (dragging && onEditEnd)
        onEditEnd();

    dragging = false;
}

void Val::mouseDoubleClick (const juce::MouseEvent&)
{
    inOwnGesture (param, [this] { edit ([this] { set (def); }); refresh(); });
}

void Val::edit (const std::function<void()>& change)
{
    if (onEditStart)
        onEditStart();

    change();

    if (onEditEnd)
        onEditEnd();
}

void Val::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (std::abs (wheel.deltaY) < 0.0001f)
        return;

    // A value beyond the box's range (read from a file) is left alone by a
    // step that would bring it back across the range towards the other end.
    const float now = get();
    const bool up = wheel.deltaY > 0.0f;
    if ((up && now > max) || (! up && now < min))
        return;

    // One step of the travel per event; a box whose setter rounds (whole
    // semitones on a short range) would turn that step back into the same
    // value, so the step goes on until the value it lands on shows
    // differently or the travel ends, and only that one is set.
    const float step = up ? wheelStep : -wheelStep;
    const auto before = fmt (now);
    float p = positionOf (now);

    for (int i = 0; i < 100; ++i)
    {
        p = juce::jlimit (0.0f, 1.0f, p + step);
        if (fmt (valueAt (p)) != before || p <= 0.0f || p >= 1.0f)
            break;
    }

    edit ([this, p] { set (valueAt (p)); });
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
