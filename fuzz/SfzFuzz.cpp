#include "FuzzSupport.h"

#include "model/SfzImport.h"

// SFZ text, read from a file as when one is opened.

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = morvin_fuzz::writeInput (data, size, "input.sfz");
    smp::Instrument instrument;
    juce::String error;
    smp::importSfz (file, instrument, morvin_fuzz::stubSample, error);
    return 0;
}
