#pragma once

// The colour of each layer, A to H, shared by the tabs, the key map, the
// waveform and the layer page.

#include <juce_graphics/juce_graphics.h>

namespace smpui
{

inline juce::Colour layerColour (int layer)
{
    static const juce::uint32 c[8] { 0xFFFF6A1Au, 0xFF2F80EDu, 0xFF27AE60u, 0xFF9B51E0u,
                                     0xFF00A8A8u, 0xFFEB5757u, 0xFFD9A400u, 0xFF6B7A99u };
    return juce::Colour (c[juce::jlimit (0, 7, layer)]);
}

} // namespace smpui
