#pragma once

// A modal text prompt with OK (Return) and Cancel (Escape). On OK the entered
// text, trimmed, goes to `done` (also when empty); Cancel calls nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace smpui
{

void askText (juce::Component* parent, const juce::String& title, const juce::String& initial,
              std::function<void (const juce::String&)> done);

} // namespace smpui
