#pragma once

// The LAYER page: how the current layer plays. Playback mode and Stretch,
// pitch and level, the filter, output and round robin, both envelopes and the
// tools that act on every zone of the layer. Every control reads the current
// layer of the snapshot, so a layer switch needs no commit.

#include "editor/Panel.h"
#include "editor/Pick.h"
#include "editor/SaveTarget.h"
#include "editor/Tog.h"
#include "editor/Val.h"

#include <functional>
#include <vector>

namespace smpui
{

class LayerPanel : public Panel
{
public:
    using BoolField = std::function<bool& (smp::Layer&)>;
    using FloatField = std::function<float& (smp::Layer&)>;

    explicit LayerPanel (Ctx& c);
    ~LayerPanel() override;

    void paint (juce::Graphics& g) override;

    // A toggle lit while that bool of the current layer is set; a press flips it.
    Tog* tog (juce::Rectangle<int> bounds, const juce::String& caption, const juce::String& help, BoolField field);

    // A value box on a float of the current layer, with its own merge id.
    Val* lval (juce::Rectangle<int> bounds, const juce::String& caption, float min, float max, float def,
               FloatField field, Val::Formatter fmt, const juce::String& help, float skew, int dest);

    // Indices of the snapshot's zones on the current layer, ascending.
    std::vector<int> mine() const;

    void loopEveryZone();
    void tuneEveryZone();
    void emptyLayer();

    // EXPORT SLICES AS MIDI: opens the save dialog; its completion is exportTo.
    void exportMidi();
    // The dialog's answer: an empty file (cancelled) does nothing.
    void exportTo (const juce::File& chosen);
    // Where the dialog starts: the instrument's name made fit for a file name.
    juce::File exportStartFile() const;
    // The tempo the export plays at: the first zone of the layer whose sample
    // has a tempo, else 120 BPM.
    static double exportTempo (const smp::Instrument& instrument, int layer);

    // The envelope picture's line, and its drawing over a `panel` backdrop.
    static juce::Path envPath (juce::Rectangle<float> box, const smp::Env& env);
    void drawEnv (juce::Graphics& g, juce::Rectangle<float> box, const smp::Env& env, juce::Colour colour) const;

    // The colour of the filter envelope's picture: amber a little darker.
    juce::Colour filterEnvColour() const;

    // How EXPORT SLICES AS MIDI asks before it replaces a file.
    SaveTarget::Ask askReplace;

    static constexpr const char* tip = "Right-click CUTOFF, RESONANCE, SPEED, PAN or the tuning to link a macro knob to it.";

private:
    const smp::Layer& shown() const;
    void writeMidi (const juce::File& target, const juce::String& chosenName);
};

} // namespace smpui
