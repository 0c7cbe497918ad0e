#pragma once

// One entry of the processor's sample cache: the sample and the stamp of the
// file it was read from, taken before the read began.

#include "model/SampData.h"
#include "processor/FileStamp.h"

namespace smp
{

struct CachedSample
{
    SamplePtr sample;
    FileStamp stamp;
};

} // namespace smp
