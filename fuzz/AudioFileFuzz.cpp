#include "FuzzSupport.h"

#include "processor/AudioFileRead.h"
#include "processor/SampleRead.h"

// An audio file read and analysed by the sample loader. The first byte picks
// the file's extension, so that every reader, and the readers chosen by what
// the bytes announce, each get their turn; the rest is the file.

namespace
{
    juce::AudioFormatManager* formats = nullptr;

    const char* const extensions[] { "wav", "aiff", "flac", "ogg", "mp3", "w64", "bwf", "aif" };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    formats = new juce::AudioFormatManager();
    smp::registerReaders (*formats);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto* extension = extensions[data[0] % std::size (extensions)];
    const auto file = morvin_fuzz::writeInput (data + 1, size - 1, juce::String ("input.") + extension);
    (void) smp::readSample (*formats, file.getFullPathName());
    return 0;
}
