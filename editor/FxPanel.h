#pragma once

// The EFFECTS page: the four effect slots on the main output, each with its
// type, four settings captioned for that type, and its amount, which is a
// host parameter outside the undo history.

#include "editor/Panel.h"
#include "editor/Pick.h"
#include "editor/Val.h"

#include <functional>

namespace smpui
{

class FxPanel : public Panel
{
public:
    explicit FxPanel (Ctx& c);
    ~FxPanel() override;

    void paint (juce::Graphics& g) override;

    // The choices of the EFFECT box: "Off", then every effect type.
    static juce::StringArray typeItems();
    // The caption of setting k (0..3) for an effect type; "-" for an empty slot.
    static juce::String settingCaption (int type, int k);

    // The controls of one slot, also owned in `items`.
    struct Slot
    {
        Pick* type = nullptr;
        std::array<Val*, 4> settings {};
        Val* amount = nullptr;
    };
    std::array<Slot, smp::Instrument::numFx> slots;

    static constexpr const char* tipAdded =
        "Reverbs, delays, chorus, flanger and phaser are added to the sound. Ring mod, overdrive, wavefolder, "
        "bitcrusher and resonator blend with it.";
    static constexpr const char* tipOutput =
        "Effects work on the Main output. Layers sent to their own output leave dry, ready for your DAW's effects.";
};

} // namespace smpui
