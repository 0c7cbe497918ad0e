#pragma once

// The one form of every edit the editor makes: copy the current instrument,
// change the copy, commit it with a merge id, then let the context see it.

#include "editor/Ctx.h"

#include <functional>

namespace smpui
{

void editInstrument (Ctx& ctx, int mergeId, const std::function<void (smp::Instrument&)>& change);

} // namespace smpui
