#pragma once

// A value box: a small caption over the value text, changed by dragging up
// and down (220 pixels for the whole range, 900 with Shift), by the wheel in
// steps of 1 % of the travel, and set to its default by a double-click.

#include "editor/Ctx.h"
#include "editor/Refreshable.h"
#include "editor/TextLine.h"

#include <functional>

namespace smpui
{

class Val : public juce::Component, public Refreshable
{
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void (float)>;
    using Formatter = std::function<juce::String (float)>;

    static constexpr float dragPixels = 220.0f;
    static constexpr float fineDragPixels = 900.0f;
    static constexpr float wheelStep = 0.01f;

    Val (Ctx& c, const juce::String& caption, float min, float max, float def,
         Getter get, Setter set, Formatter fmt, const juce::String& help);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void refresh() override;

    float skew = 1.0f;
    bool compact = false;
    int dest = 0;
    std::function<juce::String()> captionFn;
    juce::AudioProcessorParameter* param = nullptr;
    // Around every edit: a press to its release, one wheel step, a
    // double-click's default. A box over several things takes what they hold
    // at the start, so that each edit moves them from there.
    std::function<void()> onEditStart, onEditEnd;

    Ctx& ctx;
    juce::String caption;
    juce::String text;
    float min, max, def;
    float startPos = 0.0f;
    bool dragging = false;
    Getter get;
    Setter set;
    Formatter fmt;

private:
    TextLine captionLine, valueLine;
    float lastDragY = 0.0f;

    void edit (const std::function<void()>& change);

    float positionOf (float value) const;
    float valueAt (float position) const;
};

} // namespace smpui
