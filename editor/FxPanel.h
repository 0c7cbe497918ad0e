#pragma once

// The EFFECTS page: the four effect slots on the main output.

#include "editor/Panel.h"

namespace smpui
{

class FxPanel : public Panel
{
public:
    explicit FxPanel (Ctx& c) : Panel (c) {}
};

} // namespace smpui
