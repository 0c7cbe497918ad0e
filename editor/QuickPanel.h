#pragma once

// The quick-control column on the right: macros, quick controls, voices.

#include "editor/Panel.h"

namespace smpui
{

class QuickPanel : public Panel
{
public:
    explicit QuickPanel (Ctx& c) : Panel (c) {}
};

} // namespace smpui
