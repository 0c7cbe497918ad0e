/*
 * Applies a change to a private copy, commits it, then pulls so the context catches up before the
 * call returns.
 */
#include "editor/InstrumentEdit.h"

#include "processor/SampProcessor.h"

namespace smpui
{

void editInstrument (Ctx& ctx, int mergeId, const std::function<void (smp::Instrument&)>& change)
{
    auto& proc = ctx.processor;
    auto copy = std::make_shared<smp::Instrument> (*proc.current);
    change (*copy);
    proc.commit (std::move (copy), mergeId);
    ctx.pull();
}

} // namespace smpui
