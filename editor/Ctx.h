#pragma once

// The editor context: what every view and control of the editor shares. The
// processor, the colours of the current look, the editor's read copy of the
// instrument, the status message and the one open file dialog.

#include "model/SampData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SampleQuarnProcessor;

namespace smpui
{

struct Ctx
{
    explicit Ctx (SampleQuarnProcessor& p);
    ~Ctx();

    // Takes the processor's current instrument as the read copy and drops
    // selected zone indices that no longer name a zone. Does not repaint.
    void pull();

    // Posts a status message; the status line shows it for statusMs.
    void say (const juce::String& message);

    // Sets all twelve colours for the light or the dark look.
    void setLook (bool dark);

    // The processor's current layer, clamped to 0..7.
    int layer() const;

    static constexpr juce::uint32 statusMs = 4500;

    SampleQuarnProcessor& processor;
    juce::Colour bg, panel, control, button, line, text, textDim, accent, accentText, amber, warning, white;
    smp::InstrumentPtr snapshot;
    int page = 0;
    int gestureCounter = 1000;
    juce::String status;
    juce::uint32 statusTime = 0;
    // Declared last so that it goes first: an open dialog never outlives the context.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (Ctx)
};

} // namespace smpui
