#pragma once

// A finer min/max level of one sample's first channel, between the analysis
// overview (at most 1024 points) and the raw frames. Zoomed in part way on a
// long sample, a pixel column covers too little for the overview and tens of
// thousands of frames; this level answers it from a few hundred values. Made
// on first use for a sample and kept until another sample is asked for.

#include "model/SampData.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace smpui
{

class WaveDetail
{
public:
    static constexpr int block = 256;   // frames per point

    // True when a column of `framesPerColumn` frames is better answered here
    // than from the overview or the frames themselves.
    static bool worthIt (const smp::SampleData& s, double framesPerColumn);

    // The lowest and highest value of frames from..to (inclusive) of channel 0.
    juce::Range<float> range (const smp::SamplePtr& sample, int from, int to);

private:
    void build (const smp::SamplePtr& sample);

    std::weak_ptr<const smp::SampleData> of;
    std::vector<float> lows, highs;
};

} // namespace smpui
