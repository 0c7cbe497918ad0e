#pragma once

// The eight layer tabs above the key map.

#include "editor/Ctx.h"

namespace smpui
{

class LayerTabs : public juce::Component
{
public:
    explicit LayerTabs (Ctx& c) : ctx (c) {}

    Ctx& ctx;
};

} // namespace smpui
