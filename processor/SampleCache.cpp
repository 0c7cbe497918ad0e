#include "processor/SampProcessor.h"

#include "processor/SampleRead.h"

// Reading samples through the cache. The cache lock is held only to look up
// or store an entry, never while a file is read or analysed, so the message
// thread and the loader thread can both read at once. An entry is used again
// only while its file still has the size and modification time it was read
// with; a file rewritten since is read again, and whatever holds the old
// sample keeps it.

smp::SamplePtr SampleQuarnProcessor::sample (const juce::String& path)
{
    const auto stamp = smp::stampOf (path);
    {
        const juce::ScopedLock sl (cacheLock);

        if (auto it = sampleCache.find (path); it != sampleCache.end() && it->second.stamp == stamp)
            return it->second.sample;
    }

    auto s = smp::readSample (formats, path);

    // Placeholders are never cached, so a file that turns up is read then.
    if (! s->missing)
    {
        const juce::ScopedLock sl (cacheLock);
        sampleCache[path] = { s, stamp };
    }

    return s;
}
