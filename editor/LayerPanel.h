#pragma once

// The LAYER page: how the current layer plays.

#include "editor/Panel.h"

namespace smpui
{

class LayerPanel : public Panel
{
public:
    explicit LayerPanel (Ctx& c) : Panel (c) {}
};

} // namespace smpui
