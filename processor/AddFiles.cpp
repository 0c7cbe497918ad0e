#include "processor/SampProcessor.h"

#include "model/AutoMap.h"
#include "model/FileKinds.h"
#include "processor/AudioFileList.h"
#include "processor/LoaderJob.h"
#include "processor/SampleRead.h"

#include <thread>

// Adding dropped or chosen files: expanding folders, loading (three or more
// files on the loader thread, so the editor stays responsive and shows the
// progress), mapping and committing. Every outcome reaches the user as one
// status text.

juce::StringArray SampleQuarnProcessor::expand (const juce::StringArray& paths)
{
    return smp::listAudioFiles (paths, maxFilesPerRequest);
}

std::vector<smp::SamplePtr> SampleQuarnProcessor::loadAll (const juce::StringArray& paths, std::atomic<int>* done)
{
    auto* caller = juce::Thread::getCurrentThread();
    const auto shouldStop = [caller] { return caller != nullptr && caller->threadShouldExit(); };
    const int count = paths.size();
    std::vector<smp::SamplePtr> loaded ((size_t) count);

    if (count < minFilesToShare)
    {
        for (int i = 0; i < count && ! shouldStop(); ++i)
        {
            loaded[(size_t) i] = sample (paths[i]);

            if (done != nullptr)
                ++*done;
        }
    }
    else
    {
        loadShared (paths, loaded, done, shouldStop);
    }

    std::vector<smp::SamplePtr> result;

    for (auto& s : loaded)
        if (s != nullptr && ! s->missing)
            result.push_back (std::move (s));

    return result;
}

// Reading and analysing dominate a drop, so a longer list is shared among
// helper threads. Each file goes through the cache as with sample(), but the
// lock is taken for many files at a time: threads queueing on it one file
// after another would spend longer handing it on than reading.
void SampleQuarnProcessor::loadShared (const juce::StringArray& paths, std::vector<smp::SamplePtr>& loaded,
                                       std::atomic<int>* done, const std::function<bool()>& shouldStop)
{
    const int count = paths.size();

    // What the cache holds for the paths; whether the files still look as
    // they did is asked by the threads, each file once, beside the reading.
    std::vector<smp::CachedSample> held ((size_t) count);
    std::vector<smp::FileStamp> stamps ((size_t) count);
    {
        const juce::ScopedLock sl (cacheLock);

        for (int i = 0; i < count; ++i)
            if (auto it = sampleCache.find (paths[i]); it != sampleCache.end())
                held[(size_t) i] = it->second;
    }

    // Files are taken in path order, one at a time, and every file taken is
    // finished, so a request to stop leaves a finished prefix.
    std::atomic<int> next { 0 };

    const auto work = [&]
    {
        constexpr size_t storeEvery = 32;
        std::vector<int> fresh;

        const auto store = [&]
        {
            const juce::ScopedLock sl (cacheLock);

            for (int i : fresh)
                sampleCache[paths[i]] = { loaded[(size_t) i], stamps[(size_t) i] };

            fresh.clear();
        };

        while (! shouldStop())
        {
            const int i = next++;

            if (i >= count)
                break;

            stamps[(size_t) i] = smp::stampOf (paths[i]);

            if (held[(size_t) i].sample != nullptr && held[(size_t) i].stamp == stamps[(size_t) i])
            {
                loaded[(size_t) i] = std::move (held[(size_t) i].sample);
            }
            else
            {
                loaded[(size_t) i] = smp::readSample (formats, paths[i]);

                if (! loaded[(size_t) i]->missing)
                    fresh.push_back (i);

                if (fresh.size() >= storeEvery)
                    store();
            }

            if (done != nullptr)
                ++*done;
        }

        store();
    };

    const int helpers = juce::jmin (juce::SystemStats::getNumCpus(), maxLoadThreads, count) - 1;
    std::vector<std::thread> threads;

    for (int h = 0; h < helpers; ++h)
        threads.emplace_back (work);

    work();

    for (auto& t : threads)
        t.join();
}

juce::String SampleQuarnProcessor::place (const std::vector<smp::SamplePtr>& samples, int layer, int startKey)
{
    if (samples.empty())
        return "Couldn't read any audio from that";

    const auto oldCount = current->zones.size();
    auto copy = std::make_shared<smp::Instrument> (*current);
    const int used = smp::autoMap (*copy, layer, samples, startKey);

    // A kit laid onto a layer that already reaches the top key names a layer
    // but adds nothing: that too counts as nothing placed.
    const bool placed = used >= 0 && copy->zones.size() > oldCount;

    if (placed && copy->name == "New Instrument")
        copy->name = copy->layers[(size_t) used].name;

    commit (std::move (copy), 0);

    if (! placed)
        return "Couldn't map those samples";

    currentLayer = used;
    selection.clear();

    for (size_t i = oldCount; i < current->zones.size(); ++i)
        selection.push_back ((int) i);

    // Every sample placed is one new zone; a kit that reaches the top key
    // drops the rest of its samples, and the text says how many.
    const auto count = current->zones.size() - oldCount;
    const auto left = samples.size() > count ? samples.size() - count : 0;
    auto text = juce::String ((juce::int64) count) + (count == 1 ? " sample" : " samples") + " mapped on layer "
              + juce::String::charToString ((juce::juce_wchar) ('A' + used));

    if (left > 0)
        text << " (" << (juce::int64) left << " found no key left)";

    return text;
}

void SampleQuarnProcessor::addFilesAsync (const juce::StringArray& paths, int layer, int startKey)
{
    const auto say = [this] (const juce::String& text)
    {
        if (onStatus)
            onStatus (text);
    };

    if (paths.size() == 1)
    {
        const auto file = smp::fileForPath (paths[0]);

        if (smp::isInstrumentFile (file))
        {
            const auto error = openFile (file);
            say (error.isNotEmpty() ? error : "Loaded " + current->name);
            return;
        }
    }

    if (loading)
    {
        say ("Still loading the last lot...");
        return;
    }

    const auto files = expand (paths);

    if (files.isEmpty())
    {
        say ("No audio files there");
        return;
    }

    if (files.size() <= 2)
    {
        say (place (loadAll (files, nullptr), layer, startKey));
        return;
    }

    loading = true;
    loadDone = 0;
    loadTotal = files.size();

    const juce::WeakReference<SampleQuarnProcessor> weak (this);

    auto work = [weak, files, layer, startKey] (Job&)
    {
        std::vector<smp::SamplePtr> samples;

        // The processor waits for this thread before it goes, so it is there.
        if (auto* p = weak.get())
            samples = p->loadAll (files, &p->loadDone);

        juce::MessageManager::callAsync ([weak, samples = std::move (samples), layer, startKey]
        {
            auto* p = weak.get();

            if (p == nullptr)
                return;

            const auto text = p->place (samples, layer, startKey);
            p->loading = false;

            if (p->onStatus)
                p->onStatus (text);
        });
    };

    loader.reset();
    loader = std::make_unique<Job> (std::move (work));
    loader->startThread();
}
