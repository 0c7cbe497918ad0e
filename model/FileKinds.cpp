/*
 * Tells audio files from instrument files by extension alone, looking it up in fixed lists without
 * opening the file.
 */
#include "model/FileKinds.h"

namespace smp
{

namespace
{
    bool hasExtension (const juce::File& f, const juce::StringArray& list)
    {
        // The extension comes with its dot, which the lists leave out: ".WAV" becomes "WAV" and
        // matches "wav". A name without an extension matches nothing.
        const auto ext = f.getFileExtension().substring (1);
        return ext.isNotEmpty() && list.contains (ext, true);
    }
}

const juce::StringArray& audioExtensions()
{
    static const juce::StringArray list { "wav", "aif", "aiff", "flac", "ogg", "mp3", "w64", "bwf" };
    return list;
}

bool isAudioFile (const juce::File& f)
{
    return hasExtension (f, audioExtensions());
}

bool isInstrumentFile (const juce::File& f)
{
    static const juce::StringArray list { "morvinsampler", "squarn", "sfz", "dspreset" };
    return hasExtension (f, list);
}

bool isOwnInstrumentFile (const juce::File& f)
{
    static const juce::StringArray list { "morvinsampler", "squarn" };
    return hasExtension (f, list);
}

} // namespace smp
