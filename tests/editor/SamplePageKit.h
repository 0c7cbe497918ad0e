#pragma once

// What the sample page and waveform tests share: samples made in memory, a
// rig that shows an instrument with a selection on the SAMPLE page, and a
// colour comparison with room for the renderer's rounding.

#include "EditorTestKit.h"

#include "editor/SamplePanel.h"
#include "model/Analysis.h"

#include <functional>

namespace sampletest
{

using SampleFn = std::function<float (int channel, int frame)>;

inline float alternating (int, int i) { return (i & 1) != 0 ? -0.5f : 0.5f; }

// A sample of `frames` frames with its overview; the other analysis results
// are left for the test to set.
inline std::shared_ptr<smp::SampleData> makeSample (int frames, double rate = 44100.0, int channels = 1,
                                                    const SampleFn& fn = alternating, const juce::String& name = "Tone")
{
    auto s = std::make_shared<smp::SampleData>();
    s->buffer.setSize (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            s->buffer.setSample (c, i, fn (c, i));

    s->sampleRate = rate;
    s->name = name;
    s->path = "/samples/" + name + ".wav";

    const auto mono = smp::monoMix (s->buffer, 0, frames);
    smp::overview (mono.data(), frames, s->peakMin, s->peakMax);
    return s;
}

inline smp::Zone zoneOf (smp::SamplePtr sample, int root = 60)
{
    smp::Zone z;
    z.sample = std::move (sample);
    z.root = root;
    return z;
}

// A processor and editor on the SAMPLE page.
struct PageRig : edtest::Rig
{
    explicit PageRig (bool dark = false) : edtest::Rig (dark, true) {}

    smpui::SamplePanel& page() { return static_cast<smpui::SamplePanel&> (*root().pages[0]); }
    smpui::WaveView& wave() { return page().wave; }

    // Commits the zones as the instrument (one undo step), selects and refreshes.
    void show (std::vector<smp::Zone> zones, std::vector<int> selection)
    {
        smp::Instrument i;
        i.zones = std::move (zones);
        processor.commit (std::make_shared<smp::Instrument> (i), 0);
        select (std::move (selection));
    }

    void select (std::vector<int> selection)
    {
        processor.selection = std::move (selection);
        root().refreshAll();
    }

    const smp::Zone& zone (int i) { return processor.current->zones[(size_t) i]; }
};

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

} // namespace sampletest
