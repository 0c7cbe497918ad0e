#include "processor/SampProcessor.h"

#include <cmath>
#include <limits>
#include <new>

// Reading samples through the cache. The cache lock is held only to look up
// or store an entry, never while a file is read.

namespace
{
    constexpr double maxSeconds = 1200.0;   // longer files are cut to their first 20 minutes

    smp::SamplePtr placeholder (const juce::String& path)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->missing = true;
        s->path = path;
        s->name = path.startsWithChar ('/') || path.startsWithChar ('~') ? juce::File (path).getFileNameWithoutExtension()
                                                                         : path;
        s->buffer.setSize (1, 0);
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

    // Built-in sounds are not generated here yet: they stand in as missing.
    if (path.startsWith ("factory:") || ! (path.startsWithChar ('/') || path.startsWithChar ('~')))
        return placeholder (path);

    const juce::File file (path);

    if (! file.existsAsFile())
        return placeholder (path);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return placeholder (path);

    const double rate = reader->sampleRate;

    if (! (rate > 0.0) || ! std::isfinite (rate))
        return placeholder (path);

    const auto frames = juce::jmin (reader->lengthInSamples, (juce::int64) (rate * maxSeconds),
                                    (juce::int64) std::numeric_limits<int>::max());

    if (frames < 1)
        return placeholder (path);

    auto s = std::make_shared<smp::SampleData>();
    const int channels = reader->numChannels >= 2 ? 2 : 1;

    try
    {
        s->buffer.setSize (channels, (int) frames);
    }
    catch (const std::bad_alloc&)
    {
        return placeholder (path);
    }

    if (! reader->read (s->buffer.getArrayOfWritePointers(), channels, 0, (int) frames))
        return placeholder (path);

    s->sampleRate = rate;
    s->name = file.getFileNameWithoutExtension();
    s->path = file.getFullPathName();
    reader.reset();

    smp::SamplePtr shared = std::move (s);
    const juce::ScopedLock sl (cacheLock);
    sampleCache[path] = shared;
    return shared;
}
