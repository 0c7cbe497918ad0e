#include "FuzzSupport.h"

#include "processor/Wave64AudioFormat.h"

#include <algorithm>

// The Wave64 reader on its own: the header walk, then every frame it claims
// (up to a bound), read in pieces from places the input itself picks.

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    smp::Wave64AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (reader == nullptr)
        return 0;

    const int channels = (int) std::min (reader->numChannels, 2u);
    const auto frames = std::min (reader->lengthInSamples, (juce::int64) 1 << 16);
    juce::AudioBuffer<float> buffer (std::max (1, channels), 4096);

    // From the start, then once more from a place the last byte names.
    for (juce::int64 at = 0; at < frames; at += 4096)
        reader->read (buffer.getArrayOfWritePointers(), channels, at, (int) std::min ((juce::int64) 4096, frames - at));

    const auto start = frames > 0 ? (juce::int64) data[size - 1] * frames / 256 : 0;
    reader->read (buffer.getArrayOfWritePointers(), channels, start, 4096);
    return 0;
}
