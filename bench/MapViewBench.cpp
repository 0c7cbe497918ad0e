#include "editor/MapView.h"
#include "processor/SampProcessor.h"

#include <benchmark/benchmark.h>

// The key map with 2000 zones (8 layers of 250 one-key slices): painting it
// whole (again, and for the first time), and one step of a drag that moves a
// layer's 250 zones.

namespace
{
    struct BigMap
    {
        BigMap()
        {
            smp::Instrument i;
            auto sample = std::make_shared<smp::SampleData>();
            sample->name = "Break slice";
            sample->buffer.setSize (1, 64);

            for (int layer = 0; layer < 8; ++layer)
            {
                for (int n = 0; n < 250; ++n)
                {
                    smp::Zone z;
                    z.sample = sample;
                    z.layer = layer;
                    z.lo = z.hi = z.root = n / 2 + layer % 4;   // keys 0..127
                    z.lovel = n % 2 == 0 ? 1 : 64;
                    z.hivel = n % 2 == 0 ? 63 : 127;
                    i.zones.push_back (z);
                }
            }

            processor.commit (std::make_shared<smp::Instrument> (i), 0);
            processor.currentLayer = 2;
            for (int n = 0; n < 250; ++n)
                processor.selection.push_back (500 + n);
            // Every step of the drag lies within one merge window.
            processor.millisecondClock = [] { return 50000u; };

            ctx.pull();
            map.setBounds (0, 0, 808, 206);
        }

        SampleQuarnProcessor processor;
        smpui::Ctx ctx { processor };
        smpui::MapView map { ctx };
    };

    juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, juce::Point<float> down)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, down, now, 1, pos != down);
    }
}

static void MapViewPaint2000Zones (benchmark::State& state)
{
    BigMap big;
    juce::Image image (juce::Image::ARGB, 808, 206, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        big.map.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (MapViewPaint2000Zones)->Unit (benchmark::kMillisecond);

// The first paint of a fresh view, before it has seen any box shape.
static void MapViewFirstPaint2000Zones (benchmark::State& state)
{
    BigMap big;
    juce::Image image (juce::Image::ARGB, 808, 206, true);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto fresh = std::make_unique<smpui::MapView> (big.ctx);
        fresh->setBounds (0, 0, 808, 206);
        state.ResumeTiming();

        juce::Graphics g (image);
        fresh->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (MapViewFirstPaint2000Zones)->Unit (benchmark::kMillisecond);

static void MapViewDragStep2000Zones (benchmark::State& state)
{
    BigMap big;
    auto& map = big.map;

    // A press on a zone of layer C (key 20, upper half) picks up its 250 zones.
    const juce::Point<float> from (20.5f * 808.0f / 128.0f, 60.0f);
    map.mouseDown (event (map, from, from));
    if (map.dragStart.size() != 250u)
        state.SkipWithError ("the press did not pick up the layer");

    // Layer C spans keys 2..126: one key right, then one left, every step a new delta that commits.
    float dx = -7.0f;
    for (auto _ : state)
    {
        dx = -dx;
        map.mouseDrag (event (map, from + juce::Point<float> (dx, 0.0f), from));
    }

    map.mouseUp (event (map, from, from));
    state.counters["undoSteps"] = (double) big.processor.undoStack.size();
}
BENCHMARK (MapViewDragStep2000Zones)->Unit (benchmark::kMillisecond);
