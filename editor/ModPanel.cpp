/*
 * Builds and paints a page of controls that hold no instrument values of their own. Getters read
 * ctx->snapshot at the moment they are called, and setters hand editInstrument a small function
 * that changes the instrument it is given. Continuous controls pass a merge id taken once at
 * construction; picks, toggles and the row clear pass 0. The constructor and paint share rowOrigin
 * and the column constants, so row numbers, column names and controls stay lined up.
 */
#include "editor/ModPanel.h"

#include "editor/Fonts.h"
#include "editor/InstrumentEdit.h"
#include "editor/Formatters.h"
#include "editor/MergeId.h"
#include "model/Names.h"
#include "processor/SampProcessor.h"

#include <cmath>

namespace smpui
{

namespace
{
    // Two decimals below 1 Hz, because the lowest rate offered, 0.02, would read as zero with one.
    juce::String rateText (float x) { return fixedText (x, x < 1.0f ? 2 : 1) + " Hz"; }
    juce::String percentText (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; }

    constexpr int lfoRateDest = smp::moddst::lfo1Rate;   // "LFO 2 Rate" follows

    // An amount this small on a new row would leave it silent.
    constexpr float unsetAmount = 0.001f;
    // Half of the full amount, in the positive direction.
    constexpr float newRowAmount = 0.5f;
    // Amounts closer to zero than this are stored as exactly zero.
    constexpr float zeroAmount = 0.005f;
}

// Lays out fixed pixel positions: two LFO groups, the envelope, then the rows. The callbacks
// capture this and an index by value, since they run long after the loop variables are gone.
ModPanel::ModPanel (Ctx& c)
    : Panel (c)
{
    for (int i = 0; i < smp::Instrument::numLfos; ++i)
    {
        // The groups start at 0 and 270, the same offsets paint uses for their headings. A group's
        // last control ends at x + 258, which leaves 12 pixels before the next.
        const int x = 270 * i;
        const auto lfo = (size_t) i;

        add<Pick> (juce::Rectangle<int> (x, 18, 104, 40), "SHAPE",
                   [] { return smp::Names::lfoShapes; },
                   [this, lfo] { return ctx->snapshot->lfos[lfo].shape; },
                   [this, lfo] (int v) { editInstrument (*ctx, 0, [lfo, v] (smp::Instrument& m) { m.lfos[lfo].shape = v; }); },
                   "The shape of this LFO: a slow, repeating movement you can point at pitch, the filter, volume and more.");

        auto* rate = ival ({ x + 108, 18, 70, 40 }, "RATE", 0.02f, 30.0f, 2.0f,
                           [lfo] (smp::Instrument& m) -> float& { return m.lfos[lfo].rate; },
                           rateText, "How fast the LFO moves (when SYNC is Free).", 0.35f);
        // For i = 1 this is lfo1Rate + 1, so the two rate destinations must stay adjacent in
        // smp::moddst.
        rate->dest = lfoRateDest + i;

        add<Pick> (juce::Rectangle<int> (x + 182, 18, 76, 40), "SYNC",
                   [] { return smp::Names::lfoSyncs; },
                   [this, lfo] { return ctx->snapshot->lfos[lfo].sync; },
                   [this, lfo] (int v) { editInstrument (*ctx, 0, [lfo, v] (smp::Instrument& m) { m.lfos[lfo].sync = v; }); },
                   "Lock the LFO to your project tempo: one cycle per bar, per beat and so on.");

        auto* retrig = add<Tog> (juce::Rectangle<int> (x, 62, 140, 22), "RESTART PER NOTE",
                                 "On = the LFO starts again with every note. Off = it runs freely, so each note "
                                 "catches it somewhere else.");
        retrig->isOn = [this, lfo] { return ctx->snapshot->lfos[lfo].retrig; };
        retrig->onClick = [this, lfo] (const juce::MouseEvent&)
        {
            // Flips the value found in the instrument being edited, not one remembered from when
            // the button was built.
            editInstrument (*ctx, 0, [lfo] (smp::Instrument& m) { m.lfos[lfo].retrig = ! m.lfos[lfo].retrig; });
        };
    }

    const char* envHelp = "The modulation envelope: a one-off shape on every note. Point it at pitch for a drop, "
                          "at the filter for a sweep.";
    ival ({ 540, 18, 65, 40 }, "ATTACK", 0.0f, 10.0f, 0.3f,
          [] (smp::Instrument& m) -> float& { return m.modEnv.a; }, timeText, envHelp, 0.3f);
    ival ({ 607, 18, 65, 40 }, "DECAY", 0.0f, 10.0f, 0.3f,
          [] (smp::Instrument& m) -> float& { return m.modEnv.d; }, timeText, envHelp, 0.3f);
    // Sustain is a level from 0 to 1, hence the percent text and the even skew; the other three
    // stages are times up to 10.
    ival ({ 674, 18, 65, 40 }, "SUSTAIN", 0.0f, 1.0f, 0.0f,
          [] (smp::Instrument& m) -> float& { return m.modEnv.s; }, percentText,
          "The level the modulation envelope holds while the key is down.", 1.0f);
    ival ({ 741, 18, 65, 40 }, "RELEASE", 0.0f, 10.0f, 0.3f,
          [] (smp::Instrument& m) -> float& { return m.modEnv.r; }, timeText, envHelp, 0.3f);

    for (int r = 0; r < smp::Instrument::numMods; ++r)
    {
        const auto at = rowOrigin (r);
        const auto row = (size_t) r;
        auto& controls = rows[row];

        controls.source = add<Pick> (juce::Rectangle<int> (at.x + sourceColumn.x, at.y, sourceColumn.width, 26), juce::String(),
            [] { return smp::Names::sources; },
            [this, row] { return ctx->snapshot->mods[row].src; },
            [this, row] (int v)
            {
                // Source and amount change within one edit. With amount 0, picking a source gives
                // 0.5; an amount of -0.3 is kept.
                editInstrument (*ctx, 0, [row, v] (smp::Instrument& m)
                      {
                          auto& mod = m.mods[row];
                          mod.src = v;
                          // A row given a source is heard at once; "-" empties it and sets nothing.
                          if (v != 0 && std::abs (mod.amt) < unsetAmount)
                              mod.amt = newRowAmount;
                      });
            },
            "SOURCE: what does the moving. LFOs and envelopes move by themselves; velocity, the mod wheel, pressure "
            "and slide come from your playing; macros are the eight knobs on the right.");
        controls.source->compact = true;
        controls.source->columns = 2;

        controls.destination = add<Pick> (juce::Rectangle<int> (at.x + destinationColumn.x, at.y, destinationColumn.width, 26), juce::String(),
            [] { return smp::Names::dests; },
            [this, row] { return ctx->snapshot->mods[row].dst; },
            [this, row] (int v) { editInstrument (*ctx, 0, [row, v] (smp::Instrument& m) { m.mods[row].dst = v; }); },
            "DESTINATION: what gets moved.");
        controls.destination->compact = true;
        controls.destination->columns = 2;

        // Taken once per row, outside the setter, so successive changes of one amount carry the
        // same id and another row's carry a different one.
        const int amountId = nextMergeId();
        controls.amount = add<Val> (juce::Rectangle<int> (at.x + amountColumn.x, at.y, amountColumn.width, 26), juce::String(), -1.0f, 1.0f, 0.0f,
            [this, row] { return ctx->snapshot->mods[row].amt; },
            [this, row, amountId] (float v)
            {
                // Snaps around the centre: 0.004 becomes 0, while 0.005 is kept. Whatever this box
                // stores is therefore exactly zero or well above unsetAmount, so the source pick's
                // test for an unset row is clear-cut.
                editInstrument (*ctx, amountId, [row, v] (smp::Instrument& m) { m.mods[row].amt = std::abs (v) < zeroAmount ? 0.0f : v; });
            },
            signedPct,
            "AMOUNT: how far, and which way. For volumes, + fades in and - fades out. Pitch: 100% = two octaves. "
            "Cutoff: 100% = six octaves.");
        controls.amount->compact = true;

        controls.clear = add<Tog> (juce::Rectangle<int> (at.x + clearColumn.x, at.y, clearColumn.width, 26), "x", "Clear this row.");
        controls.clear->onClick = [this, row] (const juce::MouseEvent&)
        {
            // Replaces the whole row, so source, destination and amount return to the defaults of
            // smp::Mod together.
            editInstrument (*ctx, 0, [row] (smp::Instrument& m) { m.mods[row] = smp::Mod {}; });
        };
    }
}

ModPanel::~ModPanel() = default;

juce::Point<int> ModPanel::rowOrigin (int row)
{
    // Integer division picks the block and the remainder the line: row 7 lies at (0, 322), row 8
    // at (404, 112). 404 is also where the clear column ends (380 + 24), so the blocks touch
    // without overlapping. Changing a column width means checking this number.
    return { 404 * (row / 8), 112 + 30 * (row % 8) };
}

// One accessor does both jobs: the getter applies it to the current snapshot, the setter to the
// instrument under edit. A field must therefore return a reference into its argument and change
// nothing itself.
Val* ModPanel::ival (juce::Rectangle<int> bounds, const char* caption, float min, float max, float def, Field field,
                     Val::Formatter fmt, const char* help, float skew)
{
    // Fetched here rather than in the setter, so the box keeps one id for its lifetime.
    const int id = nextMergeId();
    // The field function serves reading and writing alike; reading the snapshot never writes it.
    auto* v = add<Val> (bounds, caption, min, max, def,
                        [this, field] { return field (const_cast<smp::Instrument&> (*ctx->snapshot)); },
                        [this, field, id] (float value) { editInstrument (*ctx, id, [&field, value] (smp::Instrument& m) { field (m) = value; }); },
                        std::move (fmt), help);
    v->skew = skew;
    return v;
}

// Draws only the texts that belong to no control; the heading offsets 0, 270 and 540 repeat those
// in the constructor and must move with them.
void ModPanel::paint (juce::Graphics& g)
{
    g.setColour (ctx->accentText);
    g.setFont (fnt (10.5f, true));
    g.drawText ("LFO 1", 0, 0, 300, 16, juce::Justification::centredLeft, false);
    g.drawText ("LFO 2", 270, 0, 300, 16, juce::Justification::centredLeft, false);
    g.drawText ("MODULATION ENVELOPE", 540, 0, 300, 16, juce::Justification::centredLeft, false);
    // Each name is placed by itself: runs of spaces would put it wherever the typeface's widths take it.
    g.drawText (rowsTitle, 0, 92, 800, 16, juce::Justification::centredLeft, false);
    // Row 8 is the first of the right-hand block, so SOURCE lands at 404 + 22 = 426.
    const int named = rowOrigin (8).x;
    for (const auto& name : columnNames)
    {
        const int x = named + name.column.x;
        g.drawText (name.text, x, 92, 800 - x, 16, juce::Justification::centredLeft, false);
    }

    g.setColour (ctx->textDim);
    for (int r = 0; r < smp::Instrument::numMods; ++r)
    {
        const auto at = rowOrigin (r);
        // Counts from 1 for the reader. Right-aligned in 18 pixels, one and two digit numbers end
        // at the same edge, 4 pixels before the source column.
        g.drawText (juce::String (r + 1), at.x, at.y, 18, 26, juce::Justification::centredRight, false);
    }

    g.setFont (fnt (11.0f, false));
    // Sits below the last row, which ends at 322 + 26 = 348. Unlike the headings it follows the
    // panel's width and is shortened with an ellipsis when it doesn't fit.
    g.drawText (tip, 0, 360, getWidth(), 18, juce::Justification::centredLeft, true);
}

} // namespace smpui
