/*
 * Couples a clickable component to optional callbacks, whose answers are kept in plain fields
 * between refreshes.
 */
#pragma once

// A toggle or push button. It acts on the press, not the release.

#include "editor/Ctx.h"
#include "editor/Refreshable.h"
#include "editor/TextLine.h"

#include <functional>

namespace smpui
{

class Tog : public juce::Component, public Refreshable
{
public:
    Tog (Ctx& c, const juce::String& caption, const juce::String& help);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void refresh() override;

    std::function<void (const juce::MouseEvent&)> onClick;
    // When unset, refresh takes the button as off.
    std::function<bool()> isOn;
    // When unset, refresh takes the button as enabled.
    std::function<bool()> isEnabled;
    // When set, its result overwrites caption on refresh.
    std::function<juce::String()> captionFn;

    // Held by reference, so it must outlive the button.
    Ctx& ctx;
    juce::String caption;
    bool on = false;
    bool pressed = false;
    bool enabled = true;

private:
    TextLine captionLine;
};

} // namespace smpui
