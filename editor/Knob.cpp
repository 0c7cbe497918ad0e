/*
 * Maps mouse movement to a value through the get and set callbacks and draws that value as an arc,
 * a pointer and two lines of text. The knob doesn't own the value: handlers call set and then
 * refresh, which reads it back into shown, and painting uses only shown. When a host parameter is
 * attached, a drag is wrapped in a change gesture that opens on mouse-down and closes on mouse-up.
 * Painting keeps the costly fixed parts in cached images and stacks the moving parts around them.
 */
#include "editor/Knob.h"

#include "editor/Fonts.h"
#include "editor/OwnGesture.h"
#include "editor/PopupClick.h"

#include <cmath>

namespace smpui
{

Knob::Knob (Ctx& c, std::function<juce::String()> cap, float lo, float hi, float d,
            Getter g, Setter s, Formatter f, const juce::String& help)
    : ctx (c), captionFn (std::move (cap)), min (lo), max (hi), def (d),
      get (std::move (g)), set (std::move (s)), fmt (std::move (f))
{
    getProperties().set ("help", help);
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // A popup click must not start a drag or open a gesture. Clearing dragging makes mouseDrag
    // ignore any movement that follows while the button is held.
    if (isPopupClick (e))
    {
        dragging = false;
        if (onRightClick)
            onRightClick (e);
        return;
    }

    dragging = true;
    startValue = get();

    if (param != nullptr)
    {
        param->beginChangeGesture();
        gestureOpen = true;
    }
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // The value is worked out from the start of the drag and not step by step, so rounding doesn't
    // build up. With a range of 0 to 1 and a start of 0.5, moving up 50 pixels gives dy = -50 and
    // 0.5 + 50 / 200 = 0.75; with Shift it gives about 0.556.
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const float pixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    set (juce::jlimit (min, max, startValue - (max - min) * (float) dy / pixels));
    refresh();
}

void Knob::mouseUp (const juce::MouseEvent&)
{
    // Only a gesture that mouseDown opened is closed, because a popup click also ends in a
    // mouse-up and the host expects begin and end in pairs.
    if (gestureOpen && param != nullptr)
        param->endChangeGesture();

    gestureOpen = false;
    dragging = false;
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    // The double-click arrives after mouseUp has closed the gesture of the press, so the reset
    // can't rely on that one.
    inOwnGesture (param, [this] { set (def); refresh(); });
}

void Knob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (std::abs (wheel.deltaY) < 0.0001f)
        return;

    // Each wheel event moves 1% of the range whatever its size, so a range of -1 to 1 moves by
    // 0.02. Near-zero and purely sideways events are dropped above, since they would otherwise
    // count as a step down.
    const float step = 0.01f * (max - min);
    set (juce::jlimit (min, max, get() + (wheel.deltaY > 0.0f ? step : -step)));
    refresh();
}

void Knob::refresh()
{
    const float v = get();
    const auto cap = captionFn ? captionFn() : caption;

    // Repaints only on a visible change. shown is left alone below the threshold, so a slow drift
    // adds up until it passes 0.0005 and is then drawn. The starting value of -999 makes the first
    // refresh of an ordinary range paint.
    if (std::abs (v - shown) > 0.0005f || cap != caption)
    {
        shown = v;
        caption = cap;
        repaint();
    }
}

// The arc starts at the low end, or at zero when the range goes below zero. For -1 to 1, zero is
// straight up, and a value of 0.5 ends the arc 67.5 degrees to the right. The end can come before
// the start.
juce::Point<float> Knob::arcAngles() const
{
    const float range = 2.0f * travel;
    const float a0 = min < 0.0f ? -travel + range * (0.0f - min) / (max - min) : -travel;
    const float a1 = -travel + range * juce::jlimit (0.0f, 1.0f, (shown - min) / (max - min));
    return { a0, a1 };
}

void Knob::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The 30 pixels kept free below hold the two text lines, which end at D + 28. A knob of 80 by
    // 80 gets D = 46 and r = 18.5; on a very small one r can go negative, hence the checks on r
    // below.
    const float D = juce::jmin (W - 34.0f, H - 30.0f);
    const float r = (D - 9.0f) / 2.0f;
    const juce::Point<float> centre (W / 2.0f, 3.0f + D / 2.0f);

    const auto bg = ctx.bg;
    const bool darkStyle = juce::jmax (bg.getRed(), bg.getGreen(), bg.getBlue()) / 255.0f < 0.5f;
    const auto angles = arcAngles();

    // The track and the body never change with the value: they are drawn once
    // per size, style and pixel scale, and only the arc, the pointer and the
    // texts are drawn every time.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (layers.scale != scale || layers.dark != darkStyle || layers.size != getLocalBounds().getBottomRight())
    {
        layers.scale = scale;
        layers.dark = darkStyle;
        layers.size = getLocalBounds().getBottomRight();
        // Only the square the track and the body's shadow reach: the rest of
        // the knob would be blended in as empty pixels on every paint.
        const float reach = juce::jmax (0.0f, r) + 12.0f;
        // Rounded out to whole pixels and cut to the knob's bounds, so the images start on a pixel
        // edge and hold nothing that could not be seen.
        layers.area = juce::Rectangle<float> (centre.x - reach, centre.y - reach, 2.0f * reach, 2.0f * reach)
                          .getSmallestIntegerContainer()
                          .getIntersection (getLocalBounds());
        layers.track = layer (layers.area, scale, [&] (juce::Graphics& lg) { paintTrack (lg, centre, r, darkStyle); });
        layers.body = layer (layers.area, scale, [&] (juce::Graphics& lg) { if (r > 0.0f) paintBody (lg, centre, r, darkStyle); });
    }

    // The images are in screen pixels, so they are shrunk back and then moved to their place. At
    // scale 2, an area 60 wide is a 120-pixel image drawn at half size.
    const auto unscale = juce::AffineTransform::scale (1.0f / scale)
                             .translated ((float) layers.area.getX(), (float) layers.area.getY());
    g.drawImageTransformed (layers.track, unscale);

    // At the arc's own starting point there is nothing to show, and the rounded ends would leave a
    // dot.
    if (std::abs (angles.y - angles.x) > 0.01f)
    {
        juce::Path arc;
        // Values below zero end to the left of the start, so the two angles are put in order
        // first.
        arc.addCentredArc (centre.x, centre.y, r + 2.5f, r + 2.5f, 0.0f,
                           juce::jmin (angles.x, angles.y), juce::jmax (angles.x, angles.y), true);
        g.setColour (ctx.accent);
        g.strokePath (arc, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The body goes over the arc so that its shadow falls on it. This is why the track and the
    // body are two images and not one.
    g.drawImageTransformed (layers.body, unscale);

    if (r > 0.0f)
        paintPointer (g, centre, r, angles.y, darkStyle);

    g.setColour (ctx.accentText);
    valueLine.draw (g, fmt (shown), fnt (11.5f, true), juce::Rectangle<float> (0.0f, std::floor (D + 3.0f), W, 13.0f),
                    juce::Justification::centred, false);

    g.setColour (ctx.textDim);
    captionLine.draw (g, caption.toUpperCase(), fnt (9.5f, true), juce::Rectangle<float> (0.0f, D + 16.0f, W, 12.0f),
                      juce::Justification::centred, true);
}

juce::Image Knob::layer (juce::Rectangle<int> area, float scale, const std::function<void (juce::Graphics&)>& draw) const
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true);
    juce::Graphics lg (image);
    // Moves the area's corner to the origin and then scales, so the draw callbacks can use the
    // knob's own coordinates. The minimum of one pixel above keeps the image valid for an empty
    // area.
    lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    draw (lg);
    return image;
}

void Knob::paintTrack (juce::Graphics& g, juce::Point<float> c, float r, bool darkStyle) const
{
    juce::Path track;
    track.addCentredArc (c.x, c.y, r + 2.5f, r + 2.5f, 0.0f, -travel, travel, true);
    g.setColour (juce::Colour (darkStyle ? 0x38FFFFFFu : 0x30000000u));
    g.strokePath (track, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Knob::paintPointer (juce::Graphics& g, juce::Point<float> c, float r, float angle, bool darkStyle) const
{
    juce::Path pointer;
    // Drawn pointing straight up and then turned about the centre, which matches angles measured
    // clockwise from the top.
    if (darkStyle)
        pointer.addRoundedRectangle (c.x - 1.5f, c.y - r + 6.0f, 3.0f, 0.42f * r, 1.5f);
    else
        pointer.addRoundedRectangle (c.x - 1.6f, c.y - r + 4.0f, 3.2f, 0.52f * r, 1.6f);

    g.setColour (ctx.accent);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle, c.x, c.y));
}

void Knob::paintBody (juce::Graphics& g, juce::Point<float> c, float r, bool darkStyle) const
{
    const auto body = juce::Rectangle<float> (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    // Painted from back to front: shadow, rim, grip marks, then the cap that covers the middle.
    // The dark style returns at the end of its block, so what follows is the light style alone.
    if (darkStyle)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x80000000u), c.x, c.y + 3.0f,
                                                 juce::Colours::transparentBlack, c.x, c.y + 3.0f + r + 5.0f, true));
        g.fillEllipse (body.expanded (6.0f).translated (0.0f, 4.0f));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A4D52u), c.x, body.getY(),
                                                 juce::Colour (0xFF111213u), c.x, body.getBottom(), false));
        g.fillEllipse (body);

        g.setColour (juce::Colour (0x30FFFFFFu));
        for (int i = 0; i < 28; ++i)
        {
            // The 28 marks sit about 12.9 degrees apart. Sine for x and minus cosine for y start
            // them at the top and run clockwise.
            const float a = juce::MathConstants<float>::twoPi * (float) i / 28.0f;
            const float sx = std::sin (a), sy = -std::cos (a);
            g.drawLine (c.x + sx * (r - 3.5f), c.y + sy * (r - 3.5f), c.x + sx * (r - 0.8f), c.y + sy * (r - 0.8f), 1.0f);
        }

        const auto cap = body.reduced (4.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2C2E32u), c.x, body.getY() + 4.0f,
                                                 juce::Colour (0xFF1A1B1Du), c.x, body.getBottom() - 4.0f, false));
        g.fillEllipse (cap);
        return;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x70000000u), c.x, c.y + 3.0f,
                                             juce::Colours::transparentBlack, c.x, c.y + 3.0f + r + 4.0f, true));
    g.fillEllipse (body.expanded (5.0f).translated (0.0f, 3.5f));

    g.setColour (juce::Colour (0xFF8D9196u));
    g.fillEllipse (body.reduced (1.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colours::white, c.x - 0.35f * r, c.y - 0.45f * r,
                                             juce::Colour (0xFFC4C8CCu), c.x + 0.5f * r, c.y + 0.9f * r, true));
    g.fillEllipse (body.reduced (2.4f));

    g.setColour (juce::Colour (0x18000000u));
    g.drawEllipse (body.reduced (0.3f * r), 1.0f);
}

} // namespace smpui
