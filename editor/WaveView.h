#pragma once

// The waveform of the primary zone's sample with its markers.

#include "editor/Ctx.h"

namespace smpui
{

class WaveView : public juce::Component
{
public:
    explicit WaveView (Ctx& c) : ctx (&c) {}

    Ctx* ctx;
};

} // namespace smpui
