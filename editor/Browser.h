#pragma once

// The sample browser: the left-hand column listing the library.

#include "editor/Ctx.h"

namespace smpui
{

class Browser : public juce::Component
{
public:
    explicit Browser (Ctx& c);

    // Rebuilds the rows from the library and the browser's state.
    void rebuild();
    // True when the library has changed since the last rebuild.
    bool needsRebuild() const;
    // Re-reads the four switches.
    void refreshSwitches();
    // Applies the current look's colours to the search field and the list.
    void applyTheme();

    Ctx& ctx;
    int seenGeneration = -1;
};

} // namespace smpui
