#pragma once

// The SAMPLE page: the selected zones' waveform, mapping, level and loop.

#include "editor/Panel.h"
#include "editor/WaveView.h"

namespace smpui
{

class SamplePanel : public Panel
{
public:
    explicit SamplePanel (Ctx& c) : Panel (c), wave (c)
    {
        addAndMakeVisible (wave);
        wave.setBounds (0, 0, 808, 196);
    }

    WaveView wave;
};

} // namespace smpui
