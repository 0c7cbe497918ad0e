#pragma once

// Sony Wave64 (.w64) files: WAV's sample formats in chunks named by GUIDs
// with 64-bit sizes. Reading only; the framework has no reader for them.

#include <juce_audio_formats/juce_audio_formats.h>

namespace smp
{

class Wave64AudioFormat : public juce::AudioFormat
{
public:
    Wave64AudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return { 8, 16, 24, 32, 64 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return false; }

    // Integer PCM of 8 to 32 bits and 32- or 64-bit float, plain or
    // extensible format. The length never exceeds what the file holds.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
};

} // namespace smp
