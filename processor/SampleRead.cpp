/*
 * Resolves a path text step by step: built-in sound, full path, existing file, decoding, analysis.
 * Failure ends in a placeholder, so callers test `missing`, not null.
 */
#include "processor/SampleRead.h"

#include "model/Analysis.h"
#include "model/FactorySounds.h"
#include "model/PathText.h"
#include "processor/AudioFileRead.h"

namespace smp
{

SamplePtr placeholderSample (const juce::String& path)
{
    auto s = std::make_shared<SampleData>();
    s->missing = true;
    s->path = path;
    // "/a/Kick.wav" is named "Kick"; other text is kept whole, as juce::File expects an absolute
    // path.
    s->name = isFullPathText (path) ? juce::File (path).getFileNameWithoutExtension() : path;
    s->buffer.setSize (1, 0);
    s->sampleRate = 44100.0;
    return s;
}

SamplePtr readSample (const juce::AudioFormatManager& formats, const juce::String& path)
{
    try
    {
        // An unknown factory sound falls through to the path checks below.
        if (isFactoryPath (path))
            if (auto s = factorySample (path))
                return s;

        if (! isFullPathText (path))
            return placeholderSample (path);

        const juce::File file (path);

        if (! file.existsAsFile())
            return placeholderSample (path);

        auto read = readAudioFile (formats, file);

        if (read == nullptr)
            return placeholderSample (path);

        analyse (*read);
        return read;
    }
    catch (const std::exception&)
    {
        // Out of memory while reading or analysing a huge file.
        return placeholderSample (path);
    }
}

} // namespace smp
