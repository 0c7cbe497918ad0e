#pragma once

// How the sampler reads a sample's path text. Only a full path ("/..." or
// "~...") names a file; "factory:" names a built-in sound made from the text.

#include <juce_core/juce_core.h>

namespace smp
{

inline bool isFullPathText (const juce::String& path)
{
    return path.startsWithChar ('/') || path.startsWithChar ('~');
}

inline bool isFactoryPath (const juce::String& path)
{
    return path.startsWith ("factory:");
}

} // namespace smp
