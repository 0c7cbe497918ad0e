#pragma once

// The menu a right-click on a value box opens: link one of the eight macros to
// the box's modulation destination, or remove everything that moves it.

#include "editor/Ctx.h"

namespace smpui
{

namespace macroLink
{
    constexpr int removeId = 99;
    constexpr int firstMacroId = 100;

    // The destination's display name, empty when out of range.
    juce::String destName (int dest);

    juce::PopupMenu build (const Ctx& ctx, int dest);

    // Acts on a chosen item id; 0 (dismissed) and unknown ids do nothing.
    void choose (Ctx& ctx, int dest, int result);

    // Shows the menu asynchronously at `target`; acts only while `target` lives.
    void show (Ctx& ctx, int dest, juce::Component& target);
}

} // namespace smpui
