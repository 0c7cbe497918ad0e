#pragma once

// The twelve colours of the light and the dark look.

#include <juce_graphics/juce_graphics.h>

namespace smpui
{

struct Palette
{
    juce::Colour bg, panel, control, button, line, text, textDim, accent, accentText, amber, warning, white;

    static Palette forLook (bool dark);
};

} // namespace smpui
