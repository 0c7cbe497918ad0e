/*
 * Builds the controls of the layer page, routes each edit to the selected layer and draws the
 * headers and envelope curves around them. Controls read from the context's snapshot through
 * shown, and write through editInstrument, which changes a copy, commits it and pulls a new
 * snapshot. The layer index is looked up at each read and write, so one set of controls serves
 * whichever layer is selected. The tools work on all zones of that layer, and MIDI export passes
 * through a dialog, a target check and then the write.
 */
#include "editor/LayerPanel.h"

#include "editor/Fonts.h"
#include "editor/InstrumentEdit.h"
#include "editor/Formatters.h"
#include "editor/LayerColour.h"
#include "editor/MergeId.h"
#include "model/Names.h"
#include "model/SliceMidi.h"
#include "processor/SampProcessor.h"

#include <algorithm>
#include <cmath>

namespace smpui
{

namespace
{
    juce::String percentText (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; }

    // Destinations of the macro-link menu (indices into smp::Names::dests).
    constexpr int toPitch = smp::moddst::pitch, toPan = smp::moddst::pan, toCutoff = smp::moddst::cutoff,
                  toResonance = smp::moddst::resonance, toSpeed = smp::moddst::stretchSpeed;

    // A cutoff this high on a layer whose filter was off would leave a new filter unheard.
    constexpr float openCutoff = 19000.0f;
    // Serves both as the default of the CUTOFF box and as the value a very high cutoff drops to
    // when a filter is chosen.
    constexpr float filterCutoff = 4000.0f;

    constexpr double defaultTempo = 120.0;
}

// Positions are in the panel's own pixels and must agree with the headers and curve boxes that
// paint draws at fixed places. Choices and switches commit with merge id 0, while each value box
// has an id of its own.
LayerPanel::LayerPanel (Ctx& c)
    : Panel (c)
{
    // exportTo hands this to SaveTarget::confirm as the way to ask about replacing a file.
    askReplace = SaveTarget::alertAsk (this);

    // Playback, pitch and level.
    add<Pick> (juce::Rectangle<int> (0, 18, 104, 40), "MODE",
               [] { return smp::Names::modes; },
               [this] { return shown().mode; },
               [this] (int i) { editInstrument (*ctx, 0, [this, i] (smp::Instrument& x) { x.layers[(size_t) ctx->layer()].mode = i; }); },
               "MODE: Classic = higher keys play faster, like any sampler. Stretch = every key lasts the same time, "
               "and loops can follow your project tempo.");

    tog ({ 108, 25, 92, 26 }, "ONE-SHOT",
         "ONE-SHOT: the sample plays to its end however short the key press. Right for drums and slices.",
         [] (smp::Layer& l) -> bool& { return l.oneShot; });

    lval ({ 204, 18, 80, 40 }, "SPEED", 0.0f, 4.0f, 1.0f, [] (smp::Layer& l) -> float& { return l.speed; },
          [] (float x) { return fixedText (x, 2) + "x"; },
          "SPEED (Stretch mode): how fast the sample runs. 0 freezes it on the spot. The pitch does not change.",
          1.0f, toSpeed);

    tog ({ 288, 25, 124, 26 }, "FOLLOW TEMPO",
         "FOLLOW TEMPO (Stretch mode): a loop with a known BPM speeds up or slows down to fit your project.",
         [] (smp::Layer& l) -> bool& { return l.sync; });

    lval ({ 416, 18, 80, 40 }, "GRAIN", 10.0f, 250.0f, 60.0f, [] (smp::Layer& l) -> float& { return l.grain; },
          [] (float x) { return juce::String (juce::roundToInt (x)) + " ms"; },
          "GRAIN (Stretch mode): the size of the pieces the stretch works with. Small = tight for drums, "
          "large = smooth for pads.",
          0.5f, 0);

    // Semitones are whole numbers: a box of its own that rounds what it stores.
    const int semiId = nextMergeId();
    // lval can't serve here, since its field functions return a float reference and semi is an
    // integer. The id is taken once, outside the setter, so that all edits from this box carry the
    // same one. A value of 2.6 is stored as 3, and the getter then shows 3.
    auto* semi = add<Val> (juce::Rectangle<int> (510, 18, 70, 40), "SEMITONES", -48.0f, 48.0f, 0.0f,
                           [this] { return (float) shown().semi; },
                           [this, semiId] (float v)
                           {
                               editInstrument (*ctx, semiId, [this, v] (smp::Instrument& x)
                                     { x.layers[(size_t) ctx->layer()].semi = juce::jlimit (-48, 48, juce::roundToInt (v)); });
                           },
                           [] (float x)
                           {
                               // Rounding comes before the sign is chosen, so 0.3 shows as "0" and
                               // not "+0".
                               const int n = juce::roundToInt (x);
                               return (n > 0 ? "+" : "") + juce::String (n);
                           },
                           "Transpose this layer in semitones.");
    semi->dest = toPitch;

    lval ({ 584, 18, 70, 40 }, "FINE", -100.0f, 100.0f, 0.0f, [] (smp::Layer& l) -> float& { return l.fine; },
          [] (float x) { return juce::String (juce::roundToInt (x)) + " ct"; },
          "Fine tune this layer in cents.", 1.0f, toPitch);

    lval ({ 658, 18, 70, 40 }, "PAN", -1.0f, 1.0f, 0.0f, [] (smp::Layer& l) -> float& { return l.pan; },
          panText, "Pan this layer left or right.", 1.0f, toPan);

    lval ({ 732, 18, 76, 40 }, "VEL > VOLUME", 0.0f, 1.0f, 0.8f, [] (smp::Layer& l) -> float& { return l.velVol; },
          percentText, "How much playing harder makes it louder. 0% = always full level.", 1.0f, 0);

    // Filter, output and takes.
    add<Pick> (juce::Rectangle<int> (0, 88, 124, 40), "FILTER",
               [] { return smp::Names::filters; },
               [this] { return shown().filter; },
               [this] (int i)
               {
                   editInstrument (*ctx, 0, [this, i] (smp::Instrument& x)
                         {
                             auto& l = x.layers[(size_t) ctx->layer()];
                             l.filter = i;
                             // Changed in the same edit as the type, so one commit covers both.
                             // Going from off to a low-pass at 20000 Hz lands on 4000 Hz, while a
                             // cutoff of 12000 Hz is kept. Only the new type is tested, so a
                             // change from one filter to another follows the same rule.
                             if (i != smp::filtertype::off && l.cutoff > openCutoff)
                                 l.cutoff = filterCutoff;
                         });
               },
               "FILTER: Low-pass takes off the top (darker), High-pass takes off the bottom (thinner), "
               "Band-pass keeps the middle. 24 is steeper than 12.");

    lval ({ 128, 88, 92, 40 }, "CUTOFF", 20.0f, 20000.0f, filterCutoff,
          [] (smp::Layer& l) -> float& { return l.cutoff; }, hzText,
          "CUTOFF: where the filter starts to cut.", 0.3f, toCutoff);

    lval ({ 224, 88, 92, 40 }, "RESONANCE", 0.0f, 1.0f, 0.1f, [] (smp::Layer& l) -> float& { return l.res; },
          percentText, "RESONANCE: a peak at the cutoff. High settings whistle.", 1.0f, toResonance);

    lval ({ 320, 88, 92, 40 }, "ENVELOPE", -1.0f, 1.0f, 0.0f, [] (smp::Layer& l) -> float& { return l.fEnv; },
          signedPct, "How far the FILTER ENVELOPE below opens (+) or closes (-) the filter on each note.", 1.0f, 0);

    lval ({ 416, 88, 92, 40 }, "KEY TRACK", 0.0f, 1.0f, 0.0f, [] (smp::Layer& l) -> float& { return l.keyTrack; },
          percentText,
          "KEY TRACK: higher notes open the filter more, so the brightness stays even across the keyboard.", 1.0f, 0);

    lval ({ 512, 88, 92, 40 }, "VEL > CUTOFF", 0.0f, 1.0f, 0.0f, [] (smp::Layer& l) -> float& { return l.velCut; },
          percentText, "Soft notes are darker, hard notes brighter: the quickest way to make samples feel alive.",
          1.0f, 0);

    add<Pick> (juce::Rectangle<int> (620, 88, 96, 40), "OUTPUT",
               [] { return smp::Names::outs; },
               [this] { return shown().out; },
               [this] (int i) { editInstrument (*ctx, 0, [this, i] (smp::Instrument& x) { x.layers[(size_t) ctx->layer()].out = i; }); },
               "OUTPUT: send this layer to its own output so you can mix it separately in your DAW. Switch the "
               "extra outputs on in the DAW first. Effects are on Main only.");

    add<Pick> (juce::Rectangle<int> (720, 88, 88, 40), "ROUND ROBIN",
               [] { return smp::Names::rrModes; },
               [this] { return shown().rrMode; },
               [this] (int i) { editInstrument (*ctx, 0, [this, i] (smp::Instrument& x) { x.layers[(size_t) ctx->layer()].rrMode = i; }); },
               "How round-robin takes are chosen: one after the other, or at random.");

    // The two envelope rows.
    using EnvField = smp::Env& (*) (smp::Layer&);
    // The lambdas in the table capture nothing, which lets them convert to the plain function
    // pointer that EnvField names. One loop can then build both rows.
    struct Row { int x; EnvField env; float sustainDefault; };
    const Row rows[] {
        { 0, [] (smp::Layer& l) -> smp::Env& { return l.ampEnv; }, 1.0f },
        { 410, [] (smp::Layer& l) -> smp::Env& { return l.filterEnv; }, 0.0f },
    };

    for (const auto& row : rows)
    {
        // Copied out of the row because the getters and setters outlive this constructor, while
        // the table does not; they capture the pointer by value.
        const auto env = row.env;
        const int x = row.x;
        // Boxes are 74 wide and 76 apart, so a row ends at x + 302. That is 302 and 712, just
        // short of the curves painted at 308 and 718.
        lval ({ x, 158, 74, 40 }, "ATTACK", 0.0f, 10.0f, 0.002f, [env] (smp::Layer& l) -> float& { return env (l).a; },
              timeText, "ATTACK: how long the note takes to arrive.", 0.3f, 0);
        lval ({ x + 76, 158, 74, 40 }, "DECAY", 0.0f, 10.0f, 0.3f, [env] (smp::Layer& l) -> float& { return env (l).d; },
              timeText, "DECAY: how long it takes to fall to the SUSTAIN level.", 0.3f, 0);
        // The volume envelope defaults to full sustain, so a held note keeps its level; the filter
        // envelope defaults to 0, so its effect fades away after the decay.
        lval ({ x + 152, 158, 74, 40 }, "SUSTAIN", 0.0f, 1.0f, row.sustainDefault,
              [env] (smp::Layer& l) -> float& { return env (l).s; },
              percentText, "SUSTAIN: the level it holds while the key is down.", 1.0f, 0);
        lval ({ x + 228, 158, 74, 40 }, "RELEASE", 0.0f, 10.0f, 0.3f, [env] (smp::Layer& l) -> float& { return env (l).r; },
              timeText, "RELEASE: how long it rings after you let go.", 0.3f, 0);
    }

    // Tools.
    auto tool = [this] (int x, int w, const char* caption, const char* help, std::function<void()> action)
    {
        // The tools use a Tog as a push button: only onClick is set here, and isOn is left alone
        // because there is no state to show.
        auto* t = add<Tog> (juce::Rectangle<int> (x, 232, w, 26), caption, help);
        t->onClick = [action = std::move (action)] (const juce::MouseEvent&) { action(); };
    };

    tool (0, 136, "LOOP EVERY ZONE", "Finds a smooth loop for every sample on this layer in one go.",
          [this] { loopEveryZone(); });
    tool (140, 136, "TUNE EVERY ZONE", "Listens to every sample on this layer and sets its root note and fine tune.",
          [this] { tuneEveryZone(); });
    tool (280, 176, "EXPORT SLICES AS MIDI",
          "Writes a MIDI clip that plays this layer's zones one after another in time: drop it on the track to "
          "rebuild a sliced loop, then rearrange the notes.",
          [this] { exportMidi(); });
    tool (460, 110, "EMPTY LAYER", "Remove every zone from this layer.", [this] { emptyLayer(); });
}

LayerPanel::~LayerPanel() = default;

// The reference points into the snapshot, and an edit pulls a new one, so fetch it again after an
// edit instead of keeping it.
const smp::Layer& LayerPanel::shown() const
{
    return ctx->snapshot->layers[(size_t) ctx->layer()];
}

// One field function does both jobs: it reads the switch from the snapshot and finds the same
// switch in the copy being edited.
Tog* LayerPanel::tog (juce::Rectangle<int> bounds, const juce::String& caption, const juce::String& help, BoolField field)
{
    auto* t = add<Tog> (bounds, caption, help);
    // The field functions serve reading and writing alike; reading the snapshot never writes it.
    t->isOn = [this, field] { return field (const_cast<smp::Layer&> (shown())); };
    t->onClick = [this, field] (const juce::MouseEvent&)
    {
        // Capturing field by reference is enough, because editInstrument runs the change before it
        // returns.
        editInstrument (*ctx, 0, [this, &field] (smp::Instrument& x)
              {
                  // The flip starts from the value in the copy and not from what the button shows,
                  // so it acts on the processor's current instrument.
                  auto& b = field (x.layers[(size_t) ctx->layer()]);
                  b = ! b;
              });
    };
    return t;
}

// Makes a value box for one float of the selected layer. dest is one of the constants above, or 0
// for a box that names no destination.
Val* LayerPanel::lval (juce::Rectangle<int> bounds, const juce::String& caption, float min, float max, float def,
                       FloatField field, Val::Formatter fmt, const juce::String& help, float skew, int dest)
{
    // One id for the life of the box, captured by the setter. Taking a new one on each call would
    // give every step of a drag a different id.
    const int id = nextMergeId();
    auto* v = add<Val> (bounds, caption, min, max, def,
                        [this, field] { return field (const_cast<smp::Layer&> (shown())); },
                        [this, field, id] (float value)
                        {
                            editInstrument (*ctx, id, [this, &field, value] (smp::Instrument& x)
                                  { field (x.layers[(size_t) ctx->layer()]) = value; });
                        },
                        std::move (fmt), help);
    v->skew = skew;
    v->dest = dest;
    return v;
}

// Gives positions in the snapshot's zone list, in rising order: zones on layers 0, 1, 0, 2 give 0
// and 2 for layer 0. They hold only until zones are added, removed or reordered, so they are
// collected right before use.
std::vector<int> LayerPanel::mine() const
{
    std::vector<int> ids;
    const int layer = ctx->layer();
    const auto& zones = ctx->snapshot->zones;

    for (int i = 0; i < (int) zones.size(); ++i)
        if (zones[(size_t) i].layer == layer)
            ids.push_back (i);

    return ids;
}

void LayerPanel::loopEveryZone()
{
    const auto ids = mine();
    // The processor makes this change itself, without editInstrument, so the pull has to be done
    // here. The result is how many zones were looped, which can be fewer than were asked for.
    const int n = ctx->processor.autoLoop (ids);
    ctx->pull();
    ctx->say (juce::String (n) + " of " + juce::String ((int) ids.size()) + " zones looped");
}

void LayerPanel::tuneEveryZone()
{
    const auto ids = mine();
    // Works as loopEveryZone does, with the count of zones whose root was found set against all
    // zones on the layer. An empty layer reports 0 of 0.
    const int n = ctx->processor.detectRoot (ids);
    ctx->pull();
    ctx->say (juce::String (n) + " of " + juce::String ((int) ids.size()) + " zones tuned");
}

void LayerPanel::emptyLayer()
{
    editInstrument (*ctx, 0, [this] (smp::Instrument& x)
          {
              const int layer = ctx->layer();
              auto& zones = x.zones;
              // remove_if moves the zones to keep to the front in their old order, and erase then
              // cuts off the tail. Zones of other layers survive but may get lower positions.
              zones.erase (std::remove_if (zones.begin(), zones.end(), [layer] (const smp::Zone& z) { return z.layer == layer; }),
                           zones.end());
          });
    // Cleared after the edit, because what was selected may have just been removed or moved to
    // another position.
    ctx->processor.selection.clear();
}

// The first zone of the layer whose sample has a known tempo decides for the whole clip. With
// samples at 0, 174 and 90 BPM the answer is 174; with none known it is 120. Zones without a
// loaded sample are passed over, which also guards the read of bpm.
double LayerPanel::exportTempo (const smp::Instrument& instrument, int layer)
{
    for (const auto& z : instrument.zones)
        if (z.layer == layer && z.sample != nullptr && z.sample->bpm > 0.0f)
            return (double) z.sample->bpm;

    return defaultTempo;
}

juce::File LayerPanel::exportStartFile() const
{
    // The ending goes on before the name is made legal, so the whole file name is checked: "Break:
    // 1" becomes "Break 1 slices.mid".
    const auto name = juce::File::createLegalFileName (ctx->snapshot->name + " slices.mid");
    return SampleQuarnProcessor::userFolder().getChildFile (name);
}

void LayerPanel::exportMidi()
{
    // The framework's own dialog: it needs no desktop helper program. Its own
    // overwrite warning stays off, since it would ask about the name before the
    // extension goes on; exportTo asks about the file really written.
    ctx->chooser = std::make_unique<juce::FileChooser> ("Export slices as MIDI", exportStartFile(), "*.mid", false);

    // The dialog returns at once and belongs to the context, so the panel may be gone when the
    // answer comes.
    juce::Component::SafePointer<LayerPanel> safe (this);
    ctx->chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                               [safe] (const juce::FileChooser& chooser)
                               {
                                   if (safe != nullptr)
                                       safe->exportTo (chooser.getResult());
                               });
}

void LayerPanel::exportTo (const juce::File& chosen)
{
    // A cancelled dialog arrives here as an empty File, and must stop before a target is made from
    // it.
    if (chosen == juce::File())
        return;

    juce::Component::SafePointer<LayerPanel> safe (this);
    const auto chosenName = chosen.getFileName();

    // The name from the dialog is kept apart for the message, while the write uses the target
    // given to the callback. The panel is checked again because the question about replacing a
    // file may be answered late.
    SaveTarget::confirm (SaveTarget::fileFor (chosen, ".mid"), askReplace,
                         [safe, chosenName] (const juce::File& target)
                         {
                             if (safe != nullptr)
                                 safe->writeMidi (target, chosenName);
                         });
}

// Instrument, layer and tempo are read now and not when the dialog opened, so the clip follows the
// layer selected at the time of writing. The tempo goes into both the export and the message, so
// the two agree.
void LayerPanel::writeMidi (const juce::File& target, const juce::String& chosenName)
{
    const auto& instrument = *ctx->snapshot;
    const int layer = ctx->layer();
    const double tempo = exportTempo (instrument, layer);

    if (smp::exportSliceMidi (instrument, layer, tempo, target))
        ctx->say ("Exported " + chosenName + " at " + fixedText (tempo, 1) + " BPM");
    else
        ctx->say ("Nothing on this layer to export");
}

juce::Colour LayerPanel::filterEnvColour() const
{
    // About 1 / 1.1, applied to each colour channel and cut down to a whole number: 100 becomes
    // 90. Alpha is kept, so the curve gets darker but not fainter.
    constexpr float darker = 0.9090909f;
    const auto a = ctx->amber;
    return juce::Colour ((juce::uint8) (a.getRed() * darker), (juce::uint8) (a.getGreen() * darker),
                         (juce::uint8) (a.getBlue() * darker), a.getAlpha());
}

juce::Path LayerPanel::envPath (juce::Rectangle<float> box, const smp::Env& env)
{
    // The width is shared by three timed parts of up to one seg each and a fixed hold of 0.4,
    // which makes 3.4. A box 92 wide has 82 usable pixels, so seg is about 24. Boxes smaller than
    // their margins give 0 and not a negative size.
    const float seg = juce::jmax (box.getWidth() - 10.0f, 0.0f) / 3.4f;
    const float h = juce::jmax (box.getHeight() - 10.0f, 0.0f);
    const float x0 = box.getX() + 5.0f, top = box.getY() + 5.0f, bottom = top + h;

    // Times up to 10 s, drawn on a root scale so short times stay visible.
    auto width = [seg] (float t) { return seg * std::pow (juce::jlimit (0.0f, 1.0f, t / 10.0f), 0.3f); };

    const float xa = x0 + width (env.a);
    const float xd = xa + width (env.d);
    // Sustain is a level and has no length of its own, so it gets a fixed stretch to make it
    // visible between decay and release.
    const float xs = xd + 0.4f * seg;
    const float xr = xs + width (env.r);
    // Screen y grows downwards, so a sustain of 1 lies at the top and 0 on the base line.
    const float ys = bottom - juce::jlimit (0.0f, 1.0f, env.s) * h;

    juce::Path p;
    p.startNewSubPath (x0, bottom);
    p.lineTo (xa, top);
    p.lineTo (xd, ys);
    p.lineTo (xs, ys);
    p.lineTo (xr, bottom);
    return p;
}

// The curve is left open along the bottom and only stroked, so the panel-coloured box shows
// through beneath it.
void LayerPanel::drawEnv (juce::Graphics& g, juce::Rectangle<float> box, const smp::Env& env, juce::Colour colour) const
{
    g.setColour (ctx->panel);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (colour);
    g.strokePath (envPath (box, env), juce::PathStrokeType (1.8f));
}

void LayerPanel::paint (juce::Graphics& g)
{
    const int layer = ctx->layer();
    const auto& l = shown();

    g.setColour (ctx->accentText);
    g.setFont (fnt (10.5f, true));
    // Each header sits 18 pixels above the row it names: 0, 70, 140 and 214 go with the control
    // rows at 18, 88, 158 and 232. Moving a row in the constructor means moving its header too.
    // The letter counts up from A, so layer 2 reads "LAYER C".
    const std::pair<juce::Point<int>, juce::String> headers[] {
        { { 0, 0 }, "LAYER " + juce::String::charToString ((juce::juce_wchar) ('A' + layer)) + "  PLAYBACK" },
        { { 510, 0 }, "PITCH + LEVEL" },
        { { 0, 70 }, "FILTER" },
        { { 620, 70 }, "OUTPUT + TAKES" },
        { { 0, 140 }, "VOLUME ENVELOPE" },
        { { 410, 140 }, "FILTER ENVELOPE" },
        { { 0, 214 }, "TOOLS" },
    };
    for (const auto& [at, text] : headers)
        g.drawText (text, at.x, at.y, 300, 16, juce::Justification::centredLeft, false);

    // The curves come from the snapshot, so they follow an envelope edit at the next repaint. The
    // volume curve uses the layer's own colour, which sets it apart from the amber-based filter
    // curve.
    drawEnv (g, { 308.0f, 158.0f, 92.0f, 40.0f }, l.ampEnv, layerColour (layer));
    drawEnv (g, { 718.0f, 158.0f, 90.0f, 40.0f }, l.filterEnv, filterEnvColour());

    g.setColour (ctx->textDim);
    g.setFont (fnt (11.0f, false));
    g.drawText (tip, 0, 270, getWidth(), 18, juce::Justification::centredLeft, true);
}

} // namespace smpui
