#include "model/Analysis.h"
#include "model/PitchDetect.h"
#include "tests/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

// A minute of stereo at 48 kHz: plucked tones with overtones every half
// second over a little noise, so that every stage of the analysis has work.
static std::unique_ptr<smp::SampleData> minuteOfStereo()
{
    const double rate = 48000.0;
    const int frames = (int) (60.0 * rate);
    auto s = std::make_unique<smp::SampleData>();
    s->sampleRate = rate;
    s->buffer.setSize (2, frames);
    juce::Random random (1);

    for (int i = 0; i < frames; ++i)
    {
        const int into = i % 24000;
        const double t = into / rate;
        const double hz = 110.0 * std::pow (2.0, (i / 24000 % 12) / 12.0);
        const double env = std::exp (-t * 6.0);
        double v = 0.0;

        for (int h = 1; h <= 4; ++h)
            v += std::sin (6.283185307179586 * hz * h * t) / h;

        const float noise = 0.01f * (random.nextFloat() - 0.5f);
        s->buffer.setSample (0, i, (float) (0.5 * env * v) + noise);
        s->buffer.setSample (1, i, (float) (0.45 * env * v) - noise);
    }

    return s;
}

static void BM_AnalyseMinuteStereo48k (benchmark::State& state)
{
    auto s = minuteOfStereo();

    for (auto _ : state)
    {
        smp::analyse (*s);
        benchmark::DoNotOptimize (s->hits.data());
    }

    state.counters["pitch"] = s->pitch;
    state.counters["hits"] = (double) s->hits.size();
    state.SetItemsProcessed (state.iterations() * s->frames());
}
BENCHMARK (BM_AnalyseMinuteStereo48k)->Unit (benchmark::kMillisecond);

// A quarter second of a 220 Hz tone at 44.1 kHz, mono.
static std::unique_ptr<smp::SampleData> quarterSecond()
{
    auto s = std::make_unique<smp::SampleData>();
    s->sampleRate = 44100.0;
    s->buffer.setSize (1, 11025);

    for (int i = 0; i < 11025; ++i)
        s->buffer.setSample (0, i, 0.5f * (float) std::sin (6.283185307179586 * 220.0 * i / 44100.0));

    return s;
}

// The pitch search dominates short samples, whose cost does not shrink with
// their length. Read against BM_DecodeQuarterSecondWav: a drop decodes and
// analyses every file, so the two together are its cost per file.
static void BM_AnalyseQuarterSecond44k (benchmark::State& state)
{
    auto s = quarterSecond();

    for (auto _ : state)
    {
        smp::analyse (*s);
        benchmark::DoNotOptimize (s->hits.data());
    }

    state.counters["pitch"] = s->pitch;
}
BENCHMARK (BM_AnalyseQuarterSecond44k)->Unit (benchmark::kMicrosecond);

// The quarter second above as a 16-bit WAV file in `folder`.
static juce::File quarterSecondWav (const juce::File& folder)
{
    const auto file = folder.getChildFile ("Tone.wav");
    const auto s = quarterSecond();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (s->buffer, 0, s->buffer.getNumSamples());
    return file;
}

static void decodeInto (juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& buffer)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
}

// Opening and decoding the same quarter second from a 16-bit WAV file, as a
// drop does before the analysis.
static void BM_DecodeQuarterSecondWav (benchmark::State& state)
{
    const morvin_test::TempFolder tmp { "morvin-bench-decode" };
    const auto file = quarterSecondWav (tmp.dir);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto _ : state)
    {
        juce::AudioBuffer<float> buffer;
        decodeInto (formats, file, buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_DecodeQuarterSecondWav)->Unit (benchmark::kMicrosecond);

static double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// Decoding the file and analysing what was read, in turn within each
// iteration, so that both see the same load on a shared machine. "ratio" is
// the analysis's CPU time over the decode's.
static void BM_AnalysisAgainstDecodeQuarterSecond (benchmark::State& state)
{
    const morvin_test::TempFolder tmp { "morvin-bench-decode" };
    const auto file = quarterSecondWav (tmp.dir);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    smp::SampleData sample;
    sample.sampleRate = 44100.0;
    double decodeSeconds = 0, analyseSeconds = 0;

    for (auto _ : state)
    {
        const auto t0 = threadCpuSeconds();
        decodeInto (formats, file, sample.buffer);
        const auto t1 = threadCpuSeconds();
        smp::analyse (sample);
        const auto t2 = threadCpuSeconds();

        decodeSeconds += t1 - t0;
        analyseSeconds += t2 - t1;
        benchmark::DoNotOptimize (sample.hits.data());
    }

    const auto n = (double) state.iterations();
    state.counters["decode_us"] = 1e6 * decodeSeconds / n;
    state.counters["analyse_us"] = 1e6 * analyseSeconds / n;
    state.counters["ratio"] = analyseSeconds / decodeSeconds;
    state.counters["pitch"] = sample.pitch;
}
BENCHMARK (BM_AnalysisAgainstDecodeQuarterSecond)->Unit (benchmark::kMicrosecond);

// The parts of the quarter second's analysis on their own: the difference
// function of one frame (window 2048, 801 lags, as at 22.05 kHz after
// decimation) and the overview.
static void BM_DifferenceFunctionOneFrame (benchmark::State& state)
{
    const auto s = quarterSecond();
    std::vector<double> d (802);

    for (auto _ : state)
    {
        smp::differenceFunction (s->buffer.getReadPointer (0), 2048, 801, d.data());
        benchmark::DoNotOptimize (d.data());
    }
}
BENCHMARK (BM_DifferenceFunctionOneFrame)->Unit (benchmark::kMicrosecond);

static void BM_OverviewQuarterSecond (benchmark::State& state)
{
    const auto s = quarterSecond();
    std::vector<float> lo, hi;

    for (auto _ : state)
    {
        smp::overview (s->buffer.getReadPointer (0), s->buffer.getNumSamples(), lo, hi);
        benchmark::DoNotOptimize (lo.data());
    }
}
BENCHMARK (BM_OverviewQuarterSecond)->Unit (benchmark::kMicrosecond);
