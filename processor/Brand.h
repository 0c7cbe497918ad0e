#pragma once

// Where the maker's programs keep their small settings files.

#include <juce_core/juce_core.h>

namespace qw::brand
{

// The user's settings folder: $XDG_CONFIG_HOME, else ~/.config.
juce::File appDataFolder();

// `name` in the maker's folder, or `legacyName` in the older maker folder when
// only that one exists as a file. Creates nothing.
juce::File appDataFile (const juce::String& name, const juce::String& legacyName);

} // namespace qw::brand
