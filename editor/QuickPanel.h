#pragma once

// The quick-control column on the right: the eight macro knobs with their
// menu, five knobs that act on the whole instrument at once, and the play
// settings glide, voices, bend, mono, legato and MPE. The macro and quick
// knobs are host parameters, outside the undo history; the rest are
// instrument fields and change through commit.

#include "editor/Knob.h"
#include "editor/Panel.h"
#include "editor/Tog.h"
#include "editor/Val.h"

namespace smpui
{

class QuickPanel : public Panel
{
public:
    struct Quick
    {
        const char* id;
        const char* caption;
        float low, high;
        const char* help;
    };
    static const Quick qs[5];

    // Item ids of the macro menu.
    static constexpr int renameId = 1, removeId = 2, movesId = 50;

    explicit QuickPanel (Ctx& c);
    ~QuickPanel() override;

    void paint (juce::Graphics& g) override;

    // The menu of macro m (0..7): rename, one line per row it moves, remove.
    juce::PopupMenu buildMacroMenu (int macro) const;
    // Shows that menu at the knob; acts on the choice while the panel lives.
    void macroMenu (int macro, Knob& knob);
    // Acts on a chosen item id; 0 (dismissed) and unknown ids do nothing.
    void macroChosen (int macro, int result);
    // Names macro m; a blank name leaves the old one.
    void renameMacro (int macro, const juce::String& name);

    // Value texts of the tune knob and of glide.
    static juce::String tuneText (float semitones);
    static juce::String glideText (float seconds);

    // Controls, also owned in `items`.
    std::array<Knob*, smp::Instrument::numMacros> macros {};
    std::array<Knob*, 5> quick {};
    Knob* glide = nullptr;
    Val* voices = nullptr;
    Val* bend = nullptr;
    Tog* mono = nullptr;
    Tog* legato = nullptr;
    Tog* mpe = nullptr;
};

} // namespace smpui
