#include "processor/SampProcessor.h"

#include "model/Analysis.h"
#include "model/FactorySounds.h"
#include "model/PathText.h"
#include "processor/AudioFileRead.h"
#include "processor/SampleRead.h"

// Reading samples through the cache. The cache lock is held only to look up
// or store an entry, never while a file is read or analysed, so the message
// thread and the loader thread can both read at once.

namespace smp
{

SamplePtr placeholderSample (const juce::String& path)
{
    auto s = std::make_shared<SampleData>();
    s->missing = true;
    s->path = path;
    s->name = isFullPathText (path) ? juce::File (path).getFileNameWithoutExtension() : path;
    s->buffer.setSize (1, 0);
    s->sampleRate = 44100.0;
    return s;
}

SamplePtr readSample (const juce::AudioFormatManager& formats, const juce::String& path)
{
    try
    {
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

smp::SamplePtr SampleQuarnProcessor::sample (const juce::String& path)
{
    {
        const juce::ScopedLock sl (cacheLock);

        if (auto it = sampleCache.find (path); it != sampleCache.end())
            return it->second;
    }

    auto s = smp::readSample (formats, path);

    // Placeholders are never cached, so a file that turns up is read then.
    if (! s->missing)
    {
        const juce::ScopedLock sl (cacheLock);
        sampleCache[path] = s;
    }

    return s;
}
