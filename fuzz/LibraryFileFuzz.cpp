#include "FuzzSupport.h"

#include "model/OutsideText.h"
#include "processor/Library.h"

// The text of the library file ("Library.txt"): its folder and favourite lines.

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    juce::StringArray folders, favs;
    smp::Library::readLists (smp::textFromBytes (data, size), folders, favs);
    return 0;
}
