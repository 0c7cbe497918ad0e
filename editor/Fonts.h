#pragma once

// The editor's one way to get a font: a sans-serif at a height, bold or plain.
// DejaVu Sans where it is installed (nearly every Linux desktop has it), so
// the layout looks the same on every machine and is tested with the widest
// of the common faces; otherwise the framework's default sans-serif.

#include <juce_graphics/juce_graphics.h>

namespace smpui
{

inline const juce::String& editorTypeface()
{
    static const juce::String name = juce::Font::findAllTypefaceNames().contains ("DejaVu Sans")
                                         ? juce::String ("DejaVu Sans")
                                         : juce::Font::getDefaultSansSerifFontName();
    return name;
}

inline juce::Font fnt (float height, bool bold)
{
    return juce::Font (editorTypeface(), height, bold ? juce::Font::bold : juce::Font::plain);
}

} // namespace smpui
