#pragma once

// Small audio files written by the tests themselves, through the
// framework's writers (WAV, AIFF, FLAC, Ogg Vorbis) or, for Wave64, by hand.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace morvin_test
{

// Sample value of channel c at frame i; the default is a quiet sine per channel.
using SampleFn = std::function<float (int c, int i)>;

inline float testTone (int c, int i)
{
    return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 * (c + 1)) * i / 44100.0);
}

inline juce::AudioBuffer<float> makeAudio (int channels, int frames, const SampleFn& fn = testTone)
{
    juce::AudioBuffer<float> b (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, fn (c, i));

    return b;
}

// Writes `audio` with the given format; false when the writer could not be made.
inline bool writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                        double rate = 44100.0, int bits = 16, const juce::StringPairArray& metadata = {},
                        int quality = 0)
{
    file.deleteFile();
    auto out = file.createOutputStream();

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) audio.getNumChannels(),
                                                                             bits, metadata, quality));
    if (writer == nullptr)
        return false;

    out.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = 44100.0,
                      int bits = 16, const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, audio, rate, bits, metadata);
}

// The root note and first loop as the sampler chunk of a WAV file stores them.
inline juce::StringPairArray samplerChunk (int root, int loopStart = -1, int loopEnd = -1)
{
    juce::StringPairArray m;
    m.set ("MidiUnityNote", juce::String (root));

    if (loopStart >= 0)
    {
        m.set ("NumSampleLoops", "1");
        m.set ("Loop0Start", juce::String (loopStart));
        m.set ("Loop0End", juce::String (loopEnd));
        m.set ("Loop0Type", "0");
    }
    else
    {
        m.set ("NumSampleLoops", "0");
    }

    return m;
}

// A Wave64 file: 16-bit integer (format 1) or 32-bit float (format 3) data.
inline bool writeW64 (const juce::File& file, const juce::AudioBuffer<float>& audio, int rate, bool asFloat)
{
    static constexpr juce::uint8 tail[12] { 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
    static constexpr juce::uint8 riffTail[12] { 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };

    const int channels = audio.getNumChannels(), frames = audio.getNumSamples();
    const int bytes = asFloat ? 4 : 2;
    const juce::int64 dataBytes = (juce::int64) frames * channels * bytes;
    const juce::int64 total = 40 + 40 + 24 + dataBytes;

    juce::MemoryOutputStream out;
    auto guid = [&out] (const char* name, const juce::uint8* rest) { out.write (name, 4); out.write (rest, 12); };

    guid ("riff", riffTail);
    out.writeInt64 (total);
    guid ("wave", tail);
    guid ("fmt ", tail);
    out.writeInt64 (24 + 16);
    out.writeShort ((short) (asFloat ? 3 : 1));
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * channels * bytes);
    out.writeShort ((short) (channels * bytes));
    out.writeShort ((short) (bytes * 8));
    guid ("data", tail);
    out.writeInt64 (24 + dataBytes);

    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float v = audio.getSample (c, i);

            if (asFloat)
                out.writeFloat (v);
            else
                out.writeShort ((short) juce::jlimit (-32768, 32767, (int) std::lround (v * 32768.0f)));
        }
    }

    return file.replaceWithData (out.getData(), out.getDataSize());
}

} // namespace morvin_test
