// What the browser and the relink dialog cost at the sizes the library
// allows: a search over a full index (300000 entries), a folder of 3000 files,
// and finding missing samples in a tree of 20000 files.

#include "editor/SampEditor.h"
#include "processor/SampProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

struct ScratchFolder
{
    ScratchFolder()
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("morvin-browser-bench-" + juce::Uuid().toString()))
    {
        dir.createDirectory();
    }

    ~ScratchFolder() { dir.deleteRecursively(); }

    juce::File dir;
};

// An editor whose library holds exactly the entries given, with no scan running.
struct BrowserRig
{
    BrowserRig()
    {
        while (processor.library.isThreadRunning())
            juce::Thread::sleep (5);
    }

    void useEntries (std::vector<smp::Library::Entry> entries)
    {
        std::sort (entries.begin(), entries.end(),
                   [] (const auto& a, const auto& b) { return a.key.compare (b.key) < 0; });
        const juce::ScopedLock sl (processor.library.lock);
        processor.library.entries = std::move (entries);
    }

    smpui::Browser& browser() { return editor.root->browser; }

    SampleQuarnProcessor processor;
    SampleQuarnEditor editor { processor };
};

std::vector<smp::Library::Entry> madeUpLibrary (int count)
{
    static const char* const words[] { "kick", "snare", "hat", "clap", "tom", "ride", "crash", "perc", "bass", "pad",
                                       "lead", "pluck", "vox", "fx", "loop", "chord", "stab", "brass", "string", "keys" };
    std::vector<smp::Library::Entry> entries;
    entries.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const juce::String folder = juce::String (words[i % 20]) + "s " + juce::String (i / 1000);
        const juce::String name = juce::String (words[(i / 20) % 20]) + " " + words[(i / 400) % 20] + " "
                                + juce::String (i).paddedLeft ('0', 6) + ".wav";
        entries.push_back ({ "/library/" + folder + "/" + name, (folder + "/" + name).toLowerCase(), false });
    }

    return entries;
}

// A search that runs through the whole index (few hits), one that fills the
// 500 rows early, and one that matches nothing.
void searchFullLibrary (benchmark::State& state)
{
    BrowserRig rig;
    rig.useEntries (madeUpLibrary (smp::Library::maxEntries));
    static const char* const searches[] { "ride tom 1234", "kick", "zebra" };
    rig.browser().search.setText (searches[state.range (0)], false);
    rig.browser().rebuild();   // the first search after a scan also builds the browser's index

    for (auto _ : state)
        rig.browser().rebuild();

    state.counters["rows"] = (double) rig.browser().rows.size();
}

// The first search after every scan: the index is built again each time.
void searchAfterEachScan (benchmark::State& state)
{
    BrowserRig rig;
    rig.browser().search.setText ("ride tom 1234", false);

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.useEntries (madeUpLibrary (smp::Library::maxEntries));
        state.ResumeTiming();

        rig.browser().rebuild();
    }
}

void folderOfThreeThousand (benchmark::State& state)
{
    ScratchFolder scratch;
    for (int i = 0; i < 2990; ++i)
        scratch.dir.getChildFile ("Take " + juce::String (i) + (i % 3 == 0 ? ".WAV" : ".wav")).create();
    for (int i = 0; i < 10; ++i)
        scratch.dir.getChildFile ("Sub " + juce::String (i)).createDirectory();

    BrowserRig rig;
    rig.browser().folder = scratch.dir.getFullPathName();

    for (auto _ : state)
        rig.browser().rebuild();

    state.counters["rows"] = (double) rig.browser().rows.size();
}

// Sixteen missing samples, each found (in a different letter case) among
// 20000 files in 20 folders, then read and analysed again.
void relinkInTwentyThousand (benchmark::State& state)
{
    ScratchFolder scratch;
    for (int f = 0; f < 20; ++f)
    {
        const auto folder = scratch.dir.getChildFile ("Pack " + juce::String (f));
        folder.createDirectory();
        for (int i = 0; i < 1000; ++i)
            folder.getChildFile ("hit " + juce::String (i) + ".wav").create();
    }

    constexpr int missing = 16;
    juce::AudioBuffer<float> audio (1, 22050);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

    for (int i = 0; i < missing; ++i)
    {
        const auto file = scratch.dir.getChildFile ("Pack " + juce::String (i) + "/Found " + juce::String (i) + ".WAV");
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    BrowserRig rig;
    auto& p = rig.processor;
    smp::Instrument broken;
    for (int i = 0; i < missing; ++i)
    {
        smp::Zone z;
        z.sample = p.sample ("/gone/found " + juce::String (i) + ".wav");
        broken.zones.push_back (z);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            const juce::ScopedLock sl (p.cacheLock);
            p.sampleCache.clear();
        }
        p.commit (std::make_shared<smp::Instrument> (broken), 0);
        state.ResumeTiming();

        rig.editor.root->relinkChosen (scratch.dir);
    }

    state.SetLabel (rig.editor.root->ctx.status.toStdString());
}

} // namespace

BENCHMARK (searchFullLibrary)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (searchAfterEachScan)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (folderOfThreeThousand)->Unit (benchmark::kMillisecond);
BENCHMARK (relinkInTwentyThousand)->Unit (benchmark::kMillisecond)->Iterations (5);
