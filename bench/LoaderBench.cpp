/*
 * Generates folders of WAV files and times a drop of them through expand, loadAll and place, next
 * to a plain decode of the same files on one thread. The files are made once for each length and
 * shared by the benchmarks that ask for that length. Before each timed drop the sample cache and
 * the instrument are emptied, so that no pass profits from the one before. The last benchmark
 * times building a processor alone.
 */
#include "processor/SampProcessor.h"
#include "tests/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>

// A drop of 4000 short one-shots (16-bit mono WAV, a quarter second or a
// second each, the argument in ms): loading, analysing and mapping them
// against only decoding them.

namespace
{
    constexpr int fileCount = 4000;

    struct DropFolder
    {
        // The folder is a member, so it exists before this body starts to write into it.
        explicit DropFolder (int ms)
        {
            juce::WavAudioFormat wav;
            // Whole-number arithmetic for 44.1 frames per millisecond: 250 ms gives 110250 / 10 =
            // 11025 frames, and 1000 ms gives 44100.
            juce::AudioBuffer<float> audio (1, 441 * ms / 10);
            juce::Random random (7);

            for (int n = 0; n < fileCount; ++n)
            {
                // Forty pitches from 80 to 860 Hz, repeated through the files. The random
                // generator runs on from file to file, so files of the same pitch still differ in
                // their noise.
                const double hz = 80.0 + 20.0 * (n % 40);

                for (int i = 0; i < audio.getNumSamples(); ++i)
                {
                    const double t = i / 44100.0;
                    const float hit = (float) (std::exp (-t * 18.0) * std::sin (6.283185307179586 * hz * t));
                    // The noise dies away faster than the tone and leaves mostly pitch behind. The
                    // peak stays below 0.6 + 0.025, so nothing clips at 16 bits.
                    audio.setSample (0, i, 0.6f * hit + 0.05f * (random.nextFloat() - 0.5f) * (float) std::exp (-t * 40.0));
                }

                const auto file = tmp.dir.getChildFile ("Hit " + juce::String (n).paddedLeft ('0', 4) + ".wav");
                // The writer takes over the released stream. It is destroyed at the end of each
                // pass, which completes the file and closes it before the next one is opened.
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                                      44100.0, 1, 16, {}, 0));
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }
        }

        morvin_test::TempFolder tmp { "morvin-bench-drop" };
    };

    const juce::File& dropFolder (int ms)
    {
        // Keyed by length in ms and kept until the program ends, so the returned reference stays
        // valid and later benchmarks reuse the files. The first call for a length writes all of
        // them, so it belongs before the timed loop.
        static std::map<int, std::unique_ptr<DropFolder>> folders;
        auto& f = folders[ms];

        if (f == nullptr)
            f = std::make_unique<DropFolder> (ms);

        return f->tmp.dir;
    }
}

static void BM_DropOf4000ShortWavs (benchmark::State& state)
{
    const auto& folder = dropFolder ((int) state.range (0));
    SampleQuarnProcessor p;
    juce::String text;
    double expandMs = 0, loadMs = 0, placeMs = 0;

    for (auto _ : state)
    {
        // The reset is left out of the time. The inner braces release the cache lock before
        // loading starts.
        state.PauseTiming();
        {
            const juce::ScopedLock sl (p.cacheLock);
            p.sampleCache.clear();
        }
        p.current = std::make_shared<const smp::Instrument>();
        state.ResumeTiming();

        // The time stamps split one drop into its three steps; the sums are divided by the
        // iterations below to give means.
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        const auto files = SampleQuarnProcessor::expand ({ folder.getFullPathName() });
        const auto t1 = juce::Time::getMillisecondCounterHiRes();
        const auto samples = p.loadAll (files, nullptr);
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        text = p.place (samples, 0, -1);
        const auto t3 = juce::Time::getMillisecondCounterHiRes();
        expandMs += t1 - t0;
        loadMs += t2 - t1;
        placeMs += t3 - t2;
    }

    state.SetLabel (text.toStdString());
    // Worked out from the processor count and the loader's limit, not measured during the run.
    state.counters["threads"] = juce::jmin (juce::SystemStats::getNumCpus(), SampleQuarnProcessor::maxLoadThreads);
    state.counters["expand_ms"] = expandMs / (double) state.iterations();
    state.counters["load_ms"] = loadMs / (double) state.iterations();
    state.counters["place_ms"] = placeMs / (double) state.iterations();
    state.SetItemsProcessed (state.iterations() * fileCount);
}
// Wall time is used because loading may spread over several threads, whose work the calling
// thread's CPU time would not show.
BENCHMARK (BM_DropOf4000ShortWavs)->Arg (250)->Arg (1000)->Unit (benchmark::kMillisecond)->UseRealTime();

// Decodes every WAV in the folder on this thread alone; returns the frames read.
static juce::int64 decodeAll (juce::AudioFormatManager& formats, const juce::Array<juce::File>& files)
{
    juce::int64 frames = 0;

    for (const auto& f : files)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));
        // A new buffer for each file, so its allocation counts as part of the decode.
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        frames += buffer.getNumSamples();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    return frames;
}

static void BM_BareDecodeOf4000ShortWavs (benchmark::State& state)
{
    const auto& folder = dropFolder ((int) state.range (0));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The folder is listed once outside the loop, whereas the drop's time includes its own expand
    // step.
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    juce::int64 frames = 0;

    for (auto _ : state)
        frames += decodeAll (formats, files);

    state.SetItemsProcessed (state.iterations() * files.size());
    benchmark::DoNotOptimize (frames);
}
BENCHMARK (BM_BareDecodeOf4000ShortWavs)->Arg (250)->Arg (1000)->Unit (benchmark::kMillisecond)->UseRealTime();

// The drop and the bare decode taken in turn within each iteration, so that
// both see the same load on a shared machine; "ratio" is the drop's wall time
// over the decode's, summed over the iterations. "drop_cpu_ms" is the CPU time
// of all threads during the drop: on a busy machine the wall time says more
// about the other work than about ours.
static void BM_DropAgainstBareDecode (benchmark::State& state)
{
    const auto& folder = dropFolder ((int) state.range (0));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    SampleQuarnProcessor p;
    double decodeMs = 0, dropMs = 0, dropCpuMs = 0;
    juce::int64 frames = 0;

    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        frames += decodeAll (formats, files);
        const auto t1 = juce::Time::getMillisecondCounterHiRes();

        // The pause keeps the reset out of the reported time, which covers both the decode and the
        // drop; the counters tell them apart.
        state.PauseTiming();
        {
            const juce::ScopedLock sl (p.cacheLock);
            p.sampleCache.clear();
        }
        p.current = std::make_shared<const smp::Instrument>();
        state.ResumeTiming();

        // The CPU clock is read outside the wall clock readings, so both cover the same work.
        const auto c2 = std::clock();
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        const auto samples = p.loadAll (SampleQuarnProcessor::expand ({ folder.getFullPathName() }), nullptr);
        p.place (samples, 0, -1);
        const auto t3 = juce::Time::getMillisecondCounterHiRes();
        const auto c3 = std::clock();

        decodeMs += t1 - t0;
        dropMs += t3 - t2;
        dropCpuMs += 1000.0 * (double) (c3 - c2) / CLOCKS_PER_SEC;
    }

    benchmark::DoNotOptimize (frames);
    state.counters["decode_ms"] = decodeMs / (double) state.iterations();
    state.counters["drop_ms"] = dropMs / (double) state.iterations();
    state.counters["drop_cpu_ms"] = dropCpuMs / (double) state.iterations();
    // A ratio of sums, not a mean of ratios: decodes of 100 and 300 ms with drops of 200 and 300
    // ms give 500 / 400 = 1.25, not 1.5. The decode uses one thread, so a threaded drop can come
    // out below 1.
    state.counters["ratio"] = dropMs / decodeMs;
    state.counters["threads"] = juce::jmin (juce::SystemStats::getNumCpus(), SampleQuarnProcessor::maxLoadThreads);
}
BENCHMARK (BM_DropAgainstBareDecode)->Arg (250)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Destroyed at the end of each pass, so the time includes shutting the processor down.
        SampleQuarnProcessor p;
        benchmark::DoNotOptimize (p.current.get());
    }
}
BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond)->UseRealTime();
