/*
 * Builds the column of knobs, value boxes and switches and turns their movements into changes of
 * the instrument. Macro and quick knobs read and write host parameters directly, while the play
 * settings read the current snapshot and change it through editInstrument(). A right-click on a
 * macro knob runs macroMenu(), whose answer goes to macroChosen() and, for a new name, on to
 * renameMacro(). Both the menu and the name prompt answer through callbacks that first check that
 * the panel still exists.
 */
#include "editor/QuickPanel.h"

#include "editor/AskText.h"
#include "editor/Fonts.h"
#include "editor/Formatters.h"
#include "editor/InstrumentEdit.h"
#include "editor/MacroLinkMenu.h"
#include "editor/MergeId.h"
#include "processor/SampProcessor.h"

#include <cmath>

namespace smpui
{

namespace
{
    // Macro m is modulation source firstMacroSource + m, so the macro sources must have
    // consecutive numbers.
    constexpr int firstMacroSource = smp::modsrc::macro1;
    constexpr float glideOff = 0.004f;     // shorter glides are no glide at all
    constexpr int maxVoices = 60;          // the engine sounds no more
    constexpr int maxBend = 24;

    juce::String percentText (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; }
}

const QuickPanel::Quick QuickPanel::qs[5] {
    { "tune", "Tune", -24.0f, 24.0f, "TUNE: transpose the whole instrument, in semitones." },
    { "tone", "Tone", -1.0f, 1.0f,
      "TONE: darker to the left, brighter to the right. Works on every layer at once, even ones with the filter off." },
    { "attack", "Attack", -1.0f, 1.0f,
      "ATTACK: turn right for a slower, softer start to every note; left for a snappier one." },
    { "release", "Release", -1.0f, 1.0f,
      "RELEASE: turn right for notes that ring on longer after you let go; left to cut them short." },
    { "reso", "Resonance", -1.0f, 1.0f, "RESONANCE: more or less filter peak on every layer." },
};

juce::String QuickPanel::tuneText (float x)
{
    // Hundredths rounded half away from zero on the value as stored, so +0.005
    // reads +0.01 although the float lies a hair below it.
    const float hundredths = std::round (x * 100.0f);
    return (x > 0.004f ? "+" : "") + fixedText (hundredths / 100.0, 2) + " st";
}

juce::String QuickPanel::glideText (float x)
{
    return x < glideOff ? juce::String ("off") : timeText (x);
}

QuickPanel::QuickPanel (Ctx& c)
    : Panel (c)
{
    // The knobs below keep pointers into this parameter tree, so it has to outlive the panel.
    auto& apvts = ctx->processor.apvts;

    // A knob on a host parameter: the parameter is held so a drag is one gesture.
    auto hostKnob = [this, &apvts] (juce::Rectangle<int> bounds, std::function<juce::String()> caption,
                                    const juce::String& id, float low, float high, Knob::Formatter fmt,
                                    const juce::String& help)
    {
        // The id must name an existing parameter: the lookup returns null for an unknown one, and
        // the getter reads through this pointer whenever the knob asks for its value.
        auto* raw = apvts.getRawParameterValue (id);
        auto* k = add<Knob> (bounds, std::move (caption), low, high, 0.0f,
                             [raw] { return raw->load(); },
                             [this, id] (float v) { ctx->processor.setValue (id, v); },
                             std::move (fmt), help);
        k->param = apvts.getParameter (id);
        return k;
    };

    for (int m = 0; m < smp::Instrument::numMacros; ++m)
    {
        // Two columns 101 pixels apart and rows 78 apart: m = 5 lands in column 1, row 2, at x =
        // 101, y = 174. Parameter ids count from one, so m = 0 is "macro1". The caption is looked
        // up in the snapshot on every call, which lets a renamed macro show its new name without
        // rebuilding the knob.
        auto* k = hostKnob ({ (m % 2) * 101, 18 + 78 * (m / 2), 99, 76 },
                            [this, m] { return ctx->snapshot->macroNames[(size_t) m]; },
                            "macro" + juce::String (m + 1), 0.0f, 1.0f, percentText,
                            "MACRO: one knob that can move several things at once. Right-click a control on any tab "
                            "to link it, right-click here to name the macro. Shows on Ableton Push.");
        // Capturing the raw knob pointer works because the panel owns the knob in items and the
        // callback lives inside that same knob.
        k->onRightClick = [this, m, k] (const juce::MouseEvent&) { macroMenu (m, *k); };
        macros[(size_t) m] = k;
    }

    for (int q = 0; q < 5; ++q)
    {
        // The same grid as the macros, starting at y = 354. Five knobs leave the right cell of the
        // third row free (x = 101, y = 510), and the glide knob takes it.
        const auto& rec = qs[q];
        const juce::String caption (rec.caption);
        quick[(size_t) q] = hostKnob ({ (q % 2) * 101, 354 + 78 * (q / 2), 99, 76 }, [caption] { return caption; },
                                      rec.id, rec.low, rec.high, q == 0 ? Knob::Formatter (tuneText) : Knob::Formatter (signedPct),
                                      rec.help);
    }

    // The id is drawn once, when the panel is built, and goes with every edit this knob makes;
    // one-off edits such as the switches pass 0 instead.
    const int glideId = nextMergeId();
    // Values under glideOff are stored as exactly 0, in step with glideText(): 0.003 is saved as 0
    // and reads "off", while 0.004 is kept.
    glide = add<Knob> (juce::Rectangle<int> (101, 510, 99, 76), [] { return juce::String ("Glide"); }, 0.0f, 2.0f, 0.0f,
                       [this] { return ctx->snapshot->glide; },
                       [this, glideId] (float v)
                       { editInstrument (*ctx, glideId, [v] (smp::Instrument& x) { x.glide = v < glideOff ? 0.0f : v; }); },
                       glideText, "GLIDE: notes slide from the last pitch to the new one. Best with MONO on.");

    // The box works in floats but the field is a whole number, so the setter rounds first and then
    // clamps: 12.6 becomes 13, and nothing outside 1 to maxVoices reaches the instrument.
    const int voicesId = nextMergeId();
    voices = add<Val> (juce::Rectangle<int> (0, 614, 66, 40), "VOICES", 1.0f, (float) maxVoices, 32.0f,
                       [this] { return (float) ctx->snapshot->poly; },
                       [this, voicesId] (float v)
                       {
                           editInstrument (*ctx, voicesId, [v] (smp::Instrument& x)
                                           { x.poly = juce::jlimit (1, maxVoices, juce::roundToInt (v)); });
                       },
                       [] (float x) { return juce::String (juce::roundToInt (x)); },
                       "VOICES: how many notes can sound at once. Lower it to save CPU; the oldest notes fade out first.");

    // Handled like the voices, except that 0 is allowed here and means no bend at all.
    const int bendId = nextMergeId();
    bend = add<Val> (juce::Rectangle<int> (68, 614, 66, 40), "BEND", 0.0f, (float) maxBend, 2.0f,
                     [this] { return (float) ctx->snapshot->bend; },
                     [this, bendId] (float v)
                     {
                         editInstrument (*ctx, bendId, [v] (smp::Instrument& x)
                                         { x.bend = juce::jlimit (0, maxBend, juce::roundToInt (v)); });
                     },
                     [] (float x) { return juce::String (juce::roundToInt (x)) + " st"; },
                     "BEND: how far the pitch wheel moves the pitch, in semitones.");

    using Flag = bool& (*) (smp::Instrument&);
    // One accessor picks the field for both directions: isOn reads through it and onClick flips
    // through it inside an edit. The flip negates the value found in the instrument being edited,
    // not the one last shown.
    auto toggle = [this] (juce::Rectangle<int> bounds, const char* caption, const char* help, Flag flag)
    {
        auto* t = add<Tog> (bounds, caption, help);
        t->isOn = [this, flag] { return flag (const_cast<smp::Instrument&> (*ctx->snapshot)); };
        t->onClick = [this, flag] (const juce::MouseEvent&)
        {
            editInstrument (*ctx, 0, [flag] (smp::Instrument& x) { flag (x) = ! flag (x); });
        };
        return t;
    };

    mono = toggle ({ 136, 621, 66, 26 }, "MONO", "MONO: one note at a time, for basses and leads.",
                   [] (smp::Instrument& x) -> bool& { return x.mono; });
    legato = toggle ({ 0, 660, 100, 26 }, "LEGATO",
                     "LEGATO (with MONO): overlapping notes slide on without starting the sound again.",
                     [] (smp::Instrument& x) -> bool& { return x.legato; });
    mpe = toggle ({ 102, 660, 100, 26 }, "MPE",
                  "MPE: for controllers that send bend, pressure and slide per finger (Push 3, Seaboard, Linnstrument). "
                  "Each note gets its own.",
                  [] (smp::Instrument& x) -> bool& { return x.mpe; });
}

QuickPanel::~QuickPanel() = default;

// Lists the snapshot's modulation rows that have this macro as source and a destination set. Those
// lines are disabled and share movesId, as they only inform and are never chosen. The percentage
// is rounded and gets a plus sign when positive: 0.25 reads "+25%", -0.5 reads "-50%" and 0 reads
// "0%".
juce::PopupMenu QuickPanel::buildMacroMenu (int macro) const
{
    juce::PopupMenu menu;
    menu.addItem (renameId, "Rename this macro...");

    bool any = false;
    for (const auto& m : ctx->snapshot->mods)
    {
        if (m.src != firstMacroSource + macro || m.dst == smp::moddst::none)
            continue;

        // The separator is added with the first matching row, so a macro that moves nothing gets
        // no empty section. The same flag then enables or greys out the remove item.
        if (! any)
            menu.addSeparator();
        any = true;

        const int pct = juce::roundToInt (m.amt * 100.0f);
        menu.addItem (movesId, "moves " + macroLink::destName (m.dst) + "  " + (pct > 0 ? "+" : "") + juce::String (pct) + "%",
                      false);
    }

    menu.addItem (removeId, "Remove everything this macro moves", any);
    return menu;
}

// The knob only places the menu on screen. The callback does not capture it, just the guarded
// panel pointer and the macro number.
void QuickPanel::macroMenu (int macro, Knob& knob)
{
    juce::Component::SafePointer<QuickPanel> safe (this);

    buildMacroMenu (macro).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&knob),
                                          [safe, macro] (int result)
                                          {
                                              if (safe != nullptr)
                                                  safe->macroChosen (macro, result);
                                          });
}

void QuickPanel::macroChosen (int macro, int result)
{
    // The number indexes macroNames below, so it is checked before either action.
    if (! juce::isPositiveAndBelow (macro, smp::Instrument::numMacros))
        return;

    if (result == renameId)
    {
        // The name comes back through another callback, so the panel needs its own check at that
        // point.
        juce::Component::SafePointer<QuickPanel> safe (this);
        askText (this, "Name macro " + juce::String (macro + 1), ctx->snapshot->macroNames[(size_t) macro],
                 [safe, macro] (const juce::String& name)
                 {
                     if (safe != nullptr)
                         safe->renameMacro (macro, name);
                 });
    }
    else if (result == removeId)
    {
        // Matches on the source alone, so a row with this macro but no destination is cleared too,
        // although the menu does not list it. Rows are reset in place rather than erased, which
        // leaves the others at their positions.
        editInstrument (*ctx, 0, [macro] (smp::Instrument& x)
                        {
                            for (auto& m : x.mods)
                                if (m.src == firstMacroSource + macro)
                                    m = smp::Mod {};
                        });
    }
}

void QuickPanel::renameMacro (int macro, const juce::String& name)
{
    const auto text = name.trim();

    // Leaves before any edit is made when only spaces were typed, so the old name stays and the
    // instrument is not touched.
    if (text.isEmpty() || ! juce::isPositiveAndBelow (macro, smp::Instrument::numMacros))
        return;

    editInstrument (*ctx, 0, [macro, text] (smp::Instrument& x) { x.macroNames[(size_t) macro] = text; });
}

void QuickPanel::paint (juce::Graphics& g)
{
    // Each heading sits 18 pixels above the first row of its group as placed by the constructor: 0
    // for 18, 336 for 354 and 596 for 614. Moving a group means changing both places.
    g.setColour (ctx->accentText);
    g.setFont (fnt (10.5f, true));
    g.drawText ("MACROS", 0, 0, 300, 16, juce::Justification::centredLeft, false);
    g.drawText ("QUICK CONTROLS", 0, 336, 300, 16, juce::Justification::centredLeft, false);
    g.drawText ("PLAYING", 0, 596, 300, 16, juce::Justification::centredLeft, false);
}

} // namespace smpui
