#pragma once

// Turning dropped or chosen paths into a list of audio files: folders are
// walked, everything else is taken by its extension.

#include <juce_core/juce_core.h>

namespace smp
{

// The file a path text names: as it is when absolute ('~' for the home
// folder), otherwise below the working folder; none for an empty text.
juce::File fileForPath (const juce::String& path);

// Full paths of the audio files the texts name, in the given order. A folder
// gives every audio file below it, hidden ones too, sorted by full path
// ignoring case; a folder reached again through a symbolic link is not walked
// twice, so link cycles end. Anything else is taken when it has an audio
// extension, whether it exists or not. At most `limit` entries; duplicates stay.
juce::StringArray listAudioFiles (const juce::StringArray& paths, int limit);

} // namespace smp
