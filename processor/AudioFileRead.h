#pragma once

// Reading one audio file into a sample: the first registered format that
// takes the file's extension and makes a reader wins, else the first that
// takes the extension of what the file's first bytes announce; at most two
// channels and the first 20 minutes are kept; root note and loop come from
// the file's metadata (an AIFF file's loop from its markers, see AiffLoop.h).
// A WAV or AIFF file whose chunks do not add up (see AudioChunks.h) is read
// by no reader at all.

#include "model/SampData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace smp
{

// Registers the formats the sampler reads, in the order they are tried: WAV,
// AIFF, FLAC and Ogg Vorbis from the framework, then MP3 and Wave64.
void registerReaders (juce::AudioFormatManager& formats);

// The longest stretch of a file that is read, in seconds.
inline constexpr double maxSampleSeconds = 1200.0;

// The file's audio with name, path, rate, root note and loop filled in, not
// yet analysed; null when it is no regular file, no reader could be made or
// nothing could be read.
// A header that claims more audio than the file holds gives what it holds.
std::unique_ptr<SampleData> readAudioFile (const juce::AudioFormatManager& formats, const juce::File& file);

// Root note and loop from a reader's metadata values ("MidiUnityNote",
// "NumSampleLoops", "Loop0Start", "Loop0End"; the stored end is the loop's
// last frame). A loop needs at least 17 frames and must end inside the audio.
void applyMetadata (const juce::StringPairArray& values, SampleData& sample);

} // namespace smp
