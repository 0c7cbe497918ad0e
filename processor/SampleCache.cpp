#include "processor/SampProcessor.h"

#include "processor/SampleRead.h"

// Reading samples through the cache. The cache lock is held only to look up
// or store an entry, never while a file is read or analysed, so the message
// thread and the loader thread can both read at once.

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
