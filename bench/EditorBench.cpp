// The editor's own costs: building it, one refresh cycle with nothing
// changed, and painting the whole window.

#include "editor/SampEditor.h"
#include "processor/SampProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    // The processor is built once before the loop, so it stays out of the time. The editor is
    // destroyed at the end of each pass, so the time covers taking it down as well as building it.
    void BM_EditorConstruct (benchmark::State& state)
    {
        SampleQuarnProcessor processor;
        for (auto _ : state)
        {
            auto editor = std::make_unique<SampleQuarnEditor> (processor);
            benchmark::DoNotOptimize (editor.get());
        }
    }
    BENCHMARK (BM_EditorConstruct)->Unit (benchmark::kMillisecond);

    void BM_EditorRefreshUnchanged (benchmark::State& state)
    {
        SampleQuarnProcessor processor;
        SampleQuarnEditor editor (processor);
        editor.root->selectPage ((int) state.range (0));
        // One untimed pass takes in what the page change left to update, so the loop sees only
        // unchanged values.
        editor.root->refreshAll();
        for (auto _ : state)
            editor.root->refreshAll();
    }
    BENCHMARK (BM_EditorRefreshUnchanged)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

    void BM_EditorPaintWhole (benchmark::State& state)
    {
        SampleQuarnProcessor processor;
        // Zone 0 is selected only if there is one, since an index into an empty list would point
        // nowhere.
        if (! processor.current->zones.empty())
            processor.selection = { 0 };
        SampleQuarnEditor editor (processor);
        editor.root->selectPage ((int) state.range (0));
        editor.root->refreshAll();
        juce::Image image (juce::Image::ARGB, 1280, 800, true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
    }
    BENCHMARK (BM_EditorPaintWhole)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
}
