#pragma once

// The sample a path text names, read afresh without the cache: a built-in
// sound for a "factory:" path, else the audio file, analysed; a placeholder
// marked missing when it cannot be given. Never empty.

#include "model/SampData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace smp
{

SamplePtr readSample (const juce::AudioFormatManager& formats, const juce::String& path);

// The stand-in for a sample that cannot be given: no frames, the path as
// asked for and a name taken from it.
SamplePtr placeholderSample (const juce::String& path);

} // namespace smp
