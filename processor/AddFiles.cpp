#include "processor/SampProcessor.h"

#include "model/AutoMap.h"
#include "processor/AudioFileList.h"
#include "processor/LoaderJob.h"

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
    std::vector<smp::SamplePtr> result;

    for (const auto& path : paths)
    {
        if (juce::Thread::currentThreadShouldExit())
            break;

        auto s = sample (path);

        if (! s->missing)
            result.push_back (std::move (s));

        if (done != nullptr)
            ++*done;
    }

    return result;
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

    installLoaded (std::move (copy));

    if (! placed)
        return "Couldn't map those samples";

    currentLayer = used;
    selection.clear();

    for (size_t i = oldCount; i < current->zones.size(); ++i)
        selection.push_back ((int) i);

    const auto count = samples.size();
    return juce::String ((juce::int64) count) + (count == 1 ? " sample" : " samples") + " mapped on layer "
         + juce::String::charToString ((juce::juce_wchar) ('A' + used));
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

        if (smp::Library::isInstrumentFile (file))
        {
            const auto error = openInstrumentFile (file);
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

void SampleQuarnProcessor::installLoaded (smp::InstrumentPtr snapshot)
{
    current = std::move (snapshot);
    engine.setInstrument (current);
    ++revision;
}

juce::String SampleQuarnProcessor::openInstrumentFile (const juce::File& file)
{
    // Instrument files are not opened yet.
    return "Morvin Sampler can't open " + file.getFileName();
}
