#pragma once

// The kinds of file the sampler takes in, by extension (compared without case).

#include <juce_core/juce_core.h>

namespace smp
{

// "wav;aif;aiff;flac;ogg;mp3;w64;bwf"
const juce::StringArray& audioExtensions();

bool isAudioFile (const juce::File& f);

// Own instrument files (".morvinsampler", ".squarn"), SFZ and Decent Sampler presets.
bool isInstrumentFile (const juce::File& f);

// Only the own instrument format.
bool isOwnInstrumentFile (const juce::File& f);

} // namespace smp
