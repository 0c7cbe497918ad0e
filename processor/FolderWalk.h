#pragma once

// Walking every file below a folder, hidden ones included. Each real folder
// is walked once, so a symbolic link back up the tree (a cycle) ends there.

#include <juce_core/juce_core.h>

#include <functional>

namespace smp
{

// Calls `visit` for every file below `root`, depth first, sub-folders in the
// order they are listed. `visit` gives false to end the walk early.
void walkFiles (const juce::File& root, const std::function<bool (const juce::File&)>& visit);

} // namespace smp
