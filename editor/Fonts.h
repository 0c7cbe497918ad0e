#pragma once

// The editor's one way to get a font: the framework's default sans-serif at a
// height, bold or plain.

#include <juce_graphics/juce_graphics.h>

namespace smpui
{

inline juce::Font fnt (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

} // namespace smpui
