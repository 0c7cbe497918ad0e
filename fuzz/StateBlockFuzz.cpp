#include "FuzzSupport.h"

#include "processor/SampProcessor.h"

// A host state block handed to the processor as a host restores one; its
// samples come through the processor's own loader.

namespace
{
    SampleQuarnProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    processor = new SampleQuarnProcessor();   // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    processor->setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
    processor->engine.reclaim();
    return 0;
}
