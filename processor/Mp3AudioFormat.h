#pragma once

// MPEG audio (.mp3) read through the system's libmpg123, a decoder that is
// kept up and fuzzed widely, instead of the framework's own. Reading only.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>

namespace smp
{

class Mp3AudioFormat : public juce::AudioFormat
{
public:
    Mp3AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // Float data, one or two channels at the rate and channel count of the
    // first frame; decoding ends where the stream changes either. The length
    // comes from a scan of every frame, so it is exact (encoder delay and
    // padding left out where the file tells them).
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;

    // Whether `head` starts as MPEG audio does: an ID3v2 tag, or the header of
    // a layer I, II or III frame with a valid bit rate and sample rate.
    static bool startsLikeMpegAudio (const juce::uint8* head, size_t size) noexcept;
};

} // namespace smp
