// The refresh cycle re-reads every control of the shown page and the
// quick-control column about 30 times a second: what one such pass costs
// for each page when nothing has changed, and with the snapshot changing.

#include "editor/SampEditor.h"
#include "processor/SampProcessor.h"

#include <benchmark/benchmark.h>

namespace
{

smpui::Panel& panelOf (smpui::Root& root, int which)
{
    return which < 4 ? *root.pages[which] : static_cast<smpui::Panel&> (root.quick);
}

void refreshPage (benchmark::State& state)
{
    SampleQuarnProcessor processor;
    SampleQuarnEditor editor (processor);
    auto& root = *editor.root;
    const int which = (int) state.range (0);
    if (which < 4)
        root.selectPage (which);
    auto& panel = panelOf (root, which);

    for (auto _ : state)
        panel.refreshAll();
}

// Each pass sees a new layer value, so the boxes that show it repaint.
void refreshPageWhileEditing (benchmark::State& state)
{
    SampleQuarnProcessor processor;
    SampleQuarnEditor editor (processor);
    auto& root = *editor.root;
    const int which = (int) state.range (0);
    if (which < 4)
        root.selectPage (which);
    auto& panel = panelOf (root, which);
    float cutoff = 1000.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto copy = std::make_shared<smp::Instrument> (*processor.current);
        copy->layers[0].cutoff = (cutoff += 1.0f);
        copy->mods[0].amt = cutoff / 1.0e5f;
        copy->fx[0].p[0] = cutoff / 1.0e5f;
        copy->glide = cutoff / 1.0e4f;
        processor.commit (std::move (copy), 0);
        root.ctx.pull();
        state.ResumeTiming();

        panel.refreshAll();
    }
}

} // namespace

// 1 layer, 2 modulation, 3 effects, 4 quick-control column.
BENCHMARK (refreshPage)->Arg (1)->Arg (2)->Arg (3)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK (refreshPageWhileEditing)->Arg (1)->Arg (2)->Arg (3)->Arg (4)->Unit (benchmark::kMicrosecond);
