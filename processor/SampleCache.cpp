#include "processor/SampProcessor.h"

#include "model/Analysis.h"
#include "model/FactorySounds.h"
#include "processor/AudioFileRead.h"

// Reading samples through the cache. The cache lock is held only to look up
// or store an entry, never while a file is read or analysed, so the message
// thread and the loader thread can both read at once.

namespace
{
    // Stands for a sample that cannot be given. Never cached, so a file that
    // turns up later is read then.
    smp::SamplePtr placeholder (const juce::String& path)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->missing = true;
        s->path = path;
        s->name = path.startsWithChar ('/') || path.startsWithChar ('~') ? juce::File (path).getFileNameWithoutExtension()
                                                                         : path;
        s->buffer.setSize (1, 0);
        s->sampleRate = 44100.0;
        return s;
    }
}

smp::SamplePtr SampleQuarnProcessor::sample (const juce::String& path)
{
    {
        const juce::ScopedLock sl (cacheLock);

        if (auto it = sampleCache.find (path); it != sampleCache.end())
            return it->second;
    }

    smp::SamplePtr result;

    if (path.startsWith ("factory:"))
    {
        result = smp::factorySample (path);
    }
    else
    {
        if (! (path.startsWithChar ('/') || path.startsWithChar ('~')))
            return placeholder (path);

        const juce::File file (path);

        if (! file.existsAsFile())
            return placeholder (path);

        auto read = smp::readAudioFile (formats, file);

        if (read == nullptr)
            return placeholder (path);

        smp::analyse (*read);
        result = std::move (read);
    }

    if (result == nullptr)
        return placeholder (path);

    const juce::ScopedLock sl (cacheLock);
    sampleCache[path] = result;
    return result;
}
