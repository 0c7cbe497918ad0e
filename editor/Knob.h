#pragma once

// A rotary knob with its value under it and its caption under that. Linear in
// its value: 200 pixels of vertical travel for the whole range, 900 with Shift.

#include "editor/Ctx.h"
#include "editor/Refreshable.h"
#include "editor/TextLine.h"

#include <functional>

namespace smpui
{

class Knob : public juce::Component, public Refreshable
{
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void (float)>;
    using Formatter = std::function<juce::String (float)>;

    static constexpr float dragPixels = 200.0f;
    static constexpr float fineDragPixels = 900.0f;
    static constexpr float travel = 2.3561945f;   // 135 degrees each side of straight up

    Knob (Ctx& c, std::function<juce::String()> captionFn, float min, float max, float def,
          Getter get, Setter set, Formatter fmt, const juce::String& help);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void refresh() override;

    // The value arc's angles (clockwise from straight up) for the shown value.
    juce::Point<float> arcAngles() const;

    juce::AudioProcessorParameter* param = nullptr;
    std::function<void (const juce::MouseEvent&)> onRightClick;

    Ctx& ctx;
    std::function<juce::String()> captionFn;
    float min, max, def;
    float startValue = 0.0f;
    float shown = -999.0f;
    juce::String caption;
    bool dragging = false;
    Getter get;
    Setter set;
    Formatter fmt;

private:
    bool gestureOpen = false;
    TextLine captionLine, valueLine;

    // What stays the same from paint to paint, drawn at the screen's pixel scale.
    struct Layers
    {
        juce::Image track, body;
        juce::Rectangle<int> area;   // what they cover, in the knob's own pixels
        float scale = 0.0f;
        bool dark = false;
        juce::Point<int> size;
    } layers;

    juce::Image layer (juce::Rectangle<int> area, float scale, const std::function<void (juce::Graphics&)>& draw) const;
    void paintTrack (juce::Graphics& g, juce::Point<float> centre, float r, bool darkStyle) const;
    void paintBody (juce::Graphics& g, juce::Point<float> centre, float r, bool darkStyle) const;
    void paintPointer (juce::Graphics& g, juce::Point<float> centre, float r, float angle, bool darkStyle) const;
};

} // namespace smpui
