#include "editor/Browser.h"

#include "processor/SampProcessor.h"

namespace smpui
{

Browser::Browser (Ctx& c) : ctx (c) {}

void Browser::rebuild()
{
    seenGeneration = ctx.processor.library.generation.load();
}

bool Browser::needsRebuild() const
{
    return ctx.processor.library.generation.load() != seenGeneration;
}

void Browser::refreshSwitches() {}

void Browser::applyTheme()
{
    repaint();
}

} // namespace smpui
