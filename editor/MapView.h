#pragma once

// The key map: every zone over keys and velocities.

#include "editor/Ctx.h"

namespace smpui
{

class MapView : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit MapView (Ctx& c) : ctx (c) {}

    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}

    Ctx& ctx;
};

} // namespace smpui
