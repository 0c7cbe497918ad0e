// Painting the waveform view of a long stereo 48 kHz sample: at full view
// (which must cost the same whatever the sample's length), zoomed to one
// second, and zoomed to just inside the overview's reach, where each column
// still reads its frames.

#include "editor/Ctx.h"
#include "editor/WaveView.h"
#include "model/Analysis.h"
#include "processor/SampProcessor.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
    constexpr double rate = 48000.0;

    // A stereo sample of `minutes` minutes with its overview, made once per length.
    smp::SamplePtr longSample (int minutes)
    {
        static std::map<int, smp::SamplePtr> made;
        auto& s = made[minutes];

        if (s == nullptr)
        {
            auto data = std::make_shared<smp::SampleData>();
            const int frames = (int) (minutes * 60 * rate);
            data->buffer.setSize (2, frames);
            data->sampleRate = rate;
            data->name = "Long";

            // Noise under a slow swell: cheap to make, and every column differs.
            juce::uint32 seed = 12345;
            for (int c = 0; c < 2; ++c)
            {
                auto* out = data->buffer.getWritePointer (c);
                for (int i = 0; i < frames; ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    const float noise = (float) (seed >> 8) / 8388608.0f - 1.0f;
                    out[i] = noise * (0.2f + 0.7f * (float) ((i / 480000) % 10) / 10.0f);
                }
            }

            const auto mono = smp::monoMix (data->buffer, 0, frames);
            smp::overview (mono.data(), frames, data->peakMin, data->peakMax);
            data->hits = { 0, frames / 4, frames / 2 };
            s = data;
        }

        return s;
    }

    // A processor showing one looped zone of the sample, and the view on it.
    struct Scene
    {
        explicit Scene (const smp::SamplePtr& sample)
        {
            auto inst = std::make_shared<smp::Instrument>();
            smp::Zone z;
            z.sample = sample;
            z.start = sample->frames() / 10;
            z.loop = 1;
            z.ls = sample->frames() / 2;
            z.le = sample->frames() - 1000;
            z.xfade = 48000;
            inst->zones.push_back (z);
            processor.commit (inst, 0);
            processor.selection = { 0 };
            ctx.pull();
            view.setSize (808, 196);
            view.show (sample);
        }

        void paint (benchmark::State& state)
        {
            juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
            juce::Graphics g (image);

            for (auto _ : state)
            {
                view.paint (g);
                benchmark::ClobberMemory();
            }

            const double frames = (view.viewEnd - view.viewStart) * view.ctx->snapshot->zones[0].sample->frames();
            state.counters["framesOnShow"] = frames;
        }

        SampleQuarnProcessor processor;
        smpui::Ctx ctx { processor };
        smpui::WaveView view { ctx };
    };
}

static void BM_WaveFullView (benchmark::State& state)
{
    Scene scene (longSample ((int) state.range (0)));
    scene.paint (state);
}
BENCHMARK (BM_WaveFullView)->ArgName ("minutes")->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);

static void BM_WaveZoomedToOneSecond (benchmark::State& state)
{
    const auto sample = longSample (20);
    Scene scene (sample);
    scene.view.viewStart = 0.5;
    scene.view.viewEnd = 0.5 + rate / sample->frames();
    scene.paint (state);
}
BENCHMARK (BM_WaveZoomedToOneSecond)->Unit (benchmark::kMicrosecond);

// The widest view that still reads frames: every column covers just under
// one overview point. Shown for reference; no limit is set on it.
static void BM_WaveZoomedJustInsideTheFrames (benchmark::State& state)
{
    const auto sample = longSample (20);
    Scene scene (sample);
    const double perPoint = (double) sample->frames() / (double) sample->peakMin.size();
    const double span = 0.99 * perPoint * scene.view.getWidth() / sample->frames();
    scene.view.viewStart = 0.1;
    scene.view.viewEnd = 0.1 + span;
    scene.paint (state);
}
BENCHMARK (BM_WaveZoomedJustInsideTheFrames)->Unit (benchmark::kMillisecond);
