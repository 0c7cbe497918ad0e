/*
 * Builds four effect slots side by side, each with a type list, four setting boxes and an amount.
 * Type and settings are read from the context's snapshot and written through editInstrument(),
 * while the amount reads and writes a processor parameter. The setting boxes stay in place when
 * the type changes; only their captions follow it.
 */
#include "editor/FxPanel.h"

#include "editor/Fonts.h"
#include "editor/InstrumentEdit.h"
#include "editor/MergeId.h"
#include "model/Names.h"
#include "processor/SampProcessor.h"

namespace smpui
{

namespace
{
    juce::String percentText (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; }

    // The amount destinations must stay consecutive and in slot order, because the constructor
    // adds the slot index to this one.
    constexpr int fxAmountDest = smp::moddst::fx1Amount;   // the other slots follow
}

juce::StringArray FxPanel::typeItems()
{
    juce::StringArray items { "Off" };
    items.addArray (smp::Names::fxTypes);
    return items;
}

juce::String FxPanel::settingCaption (int type, int k)
{
    // An empty slot has type -1, which fails this test and gives "-" instead of indexing before
    // the label table.
    if (! juce::isPositiveAndBelow (type, (int) std::size (smp::Names::fxLabels)) || ! juce::isPositiveAndBelow (k, 4))
        return "-";

    return smp::Names::fxLabels[type][k];
}

FxPanel::FxPanel (Ctx& c)
    : Panel (c)
{
    const juce::String settingHelp ("One of this effect's four settings.");

    for (int s = 0; s < smp::Instrument::numFx; ++s)
    {
        // Each column is 199 wide with a gap of 4, so slot 2 starts at 406; paint() repeats the
        // 203 step for its headings.
        const int x = 203 * s;
        const auto slot = (size_t) s;
        auto& controls = slots[slot];

        // The list shows "Off" first, so an empty slot (-1) sits at index 0.
        controls.type = add<Pick> (juce::Rectangle<int> (x, 18, 199, 40), "EFFECT", typeItems,
            [this, slot] { return ctx->snapshot->fx[slot].type + 1; },
            [this, slot] (int i)
            {
                // Only the type changes: the new effect starts from the old settings.
                editInstrument (*ctx, 0, [slot, i] (smp::Instrument& m) { m.fx[slot].type = juce::jlimit (-1, 21, i - 1); });
            },
            "Choose one of 22 effects for this slot, or Off. The four slots run left to right.");
        controls.type->columns = 2;

        for (int k = 0; k < 4; ++k)
        {
            const auto p = (size_t) k;
            // Taken once per box and captured by its setter, so all edits from one box carry the
            // same id; the type list passes 0 instead.
            const int id = nextMergeId();
            // Two by two, filled row by row: k = 3 lands at x + 100, y = 106.
            const juce::Rectangle<int> bounds (x + 100 * (k % 2), 62 + 44 * (k / 2), 98, 40);

            auto* v = add<Val> (bounds, juce::String(), 0.0f, 1.0f, 0.5f,
                                [this, slot, p] { return ctx->snapshot->fx[slot].p[p]; },
                                [this, slot, p, id] (float value)
                                { editInstrument (*ctx, id, [slot, p, value] (smp::Instrument& m) { m.fx[slot].p[p] = value; }); },
                                percentText, settingHelp);
            // The caption is looked up from the snapshot at each call, so the box needs no
            // rebuilding when the slot gets another effect.
            v->captionFn = [this, slot, k] { return settingCaption (ctx->snapshot->fx[slot].type, k); };
            controls.settings[p] = v;
        }

        const auto paramId = "fxmix" + juce::String (s + 1);
        // Points at the atomic value owned by the parameter tree, which the getter reads directly,
        // so "fxmix1" to "fxmix4" must exist there.
        auto* raw = ctx->processor.apvts.getRawParameterValue (paramId);
        controls.amount = add<Val> (juce::Rectangle<int> (x, 150, 199, 40), "AMOUNT", 0.0f, 1.0f, 0.3f,
            [raw] { return raw->load(); },
            [this, paramId] (float v) { ctx->processor.setValue (paramId, v); },
            percentText,
            "AMOUNT: how much of this effect you hear. A knob in your DAW and on Ableton Push; right-click to link a macro.");
        controls.amount->param = ctx->processor.apvts.getParameter (paramId);
        controls.amount->dest = fxAmountDest + s;
    }
}

FxPanel::~FxPanel() = default;

void FxPanel::paint (juce::Graphics& g)
{
    g.setColour (ctx->accentText);
    g.setFont (fnt (10.5f, true));
    for (int s = 0; s < smp::Instrument::numFx; ++s)
        g.drawText ("FX " + juce::String (s + 1), 203 * s, 0, 300, 16, juce::Justification::centredLeft, false);

    g.setColour (ctx->textDim);
    g.setFont (fnt (11.0f, false));
    g.drawText (tipAdded, 0, 200, getWidth(), 18, juce::Justification::centredLeft, true);
    g.drawText (tipOutput, 0, 218, getWidth(), 18, juce::Justification::centredLeft, true);
}

} // namespace smpui
