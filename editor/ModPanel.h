#pragma once

// The MODULATION page: LFOs, the modulation envelope and the sixteen rows.

#include "editor/Panel.h"

namespace smpui
{

class ModPanel : public Panel
{
public:
    explicit ModPanel (Ctx& c) : Panel (c) {}
};

} // namespace smpui
