#pragma once

// The copied-path map: a sample's own path to the full path of its copy.
// Keys compare without regard to case, but on a case-sensitive file system
// "Kick.wav" and "kick.wav" are two files, so an exact key always wins. Build
// the map with case-sensitive keys (juce::StringPairArray (false)) so that it
// can hold both.

#include <juce_core/juce_core.h>

namespace smp
{

// The copy's path for `path`, or an empty text when the map has none.
juce::String renamedPath (const juce::StringPairArray& renames, const juce::String& path);

} // namespace smp
