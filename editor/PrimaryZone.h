#pragma once

// The zone the sample page shows and edits from: the first selected index
// that names a zone of the editor's snapshot. Also the end a zone plays to.

#include "editor/Ctx.h"
#include "processor/SampProcessor.h"

namespace smpui
{

// The primary zone's index in the snapshot, -1 when the selection names none.
inline int primaryIndex (const Ctx& ctx)
{
    const int count = ctx.snapshot != nullptr ? (int) ctx.snapshot->zones.size() : 0;

    for (int i : ctx.processor.selection)
        if (i >= 0 && i < count)
            return i;

    return -1;
}

inline const smp::Zone* primaryZone (const Ctx& ctx)
{
    const int i = primaryIndex (ctx);
    return i >= 0 ? &ctx.snapshot->zones[(size_t) i] : nullptr;
}

// The zone's end when it lies after its start and within the sample, else
// the sample's frame count.
inline int effectiveEnd (const smp::Zone& z)
{
    const int frames = z.sample != nullptr ? z.sample->frames() : 0;
    return z.end > z.start && z.end <= frames ? z.end : frames;
}

} // namespace smpui
