/*
 * Builds the page that edits the selected zones, and carries out what its controls ask for. What
 * the controls show is read from the primary zone, while edits reach the whole selection. An edit
 * made here copies the processor's current instrument, changes the copy, commits it and then pulls
 * the context, so the current instrument is not altered in place. Loop search, pitch detection and
 * slicing are left to the processor, whose returned count picks the message to show. The refresh
 * at the end feeds the waveform its sample and play position.
 */
#include "editor/SamplePanel.h"

#include "editor/Fonts.h"
#include "editor/Formatters.h"
#include "editor/MergeId.h"
#include "editor/PrimaryZone.h"
#include "editor/SelectedZones.h"
#include "model/Names.h"
#include "processor/SampProcessor.h"

#include <algorithm>

namespace smpui
{

const char* const SamplePanel::tipText = "Tip: right-click FINE TUNE, GAIN or PAN to link a macro. "
                                         "Edits apply to every selected zone. Ctrl/Cmd+Z undoes anything.";
const char* const SamplePanel::noHitsText = "Couldn't find hits to slice at: try equal pieces";
const char* const SamplePanel::noEqualPiecesText = "Couldn't slice that into equal pieces";

namespace
{
    // Rounds first and then clamps to 0..127, so any box value gives a valid note number. The last
    // argument sets the octave numbering: note 60 reads as C3.
    juce::String noteName (float v)
    {
        return juce::MidiMessage::getMidiNoteName (juce::jlimit (0, 127, juce::roundToInt (v)), true, true, 3);
    }

    juce::String wholeNumber (float v) { return juce::String (juce::roundToInt (v)); }

    // Zone fields such as keys, velocities and takes are whole numbers, but a box hands its setter
    // a float difference.
    int rounded (float d) { return juce::roundToInt (d); }

    // Menu ids 2 to 6 stand for these entries in order. sliceMenu and sliceChosen both have the
    // count of five built into their limits, so a change in length must be made there as well.
    constexpr int pieces[] { 4, 8, 16, 32, 64 };
}

SamplePanel::SamplePanel (Ctx& c) : Panel (c), wave (c)
{
    addAndMakeVisible (wave);
    wave.setBounds (0, 0, 808, 196);

    // The boxes sit 80 pixels apart and are 78 wide, which leaves a gap of 2. The ninth ends at
    // 718, just before REVERSE at 720.
    const int y = 224, w = 78;

    // In each of these calls the first function reads the zone's field and the second adds a
    // difference to it. The second must clamp by itself, because the box's own range limits only
    // the value set for the primary zone.
    boxes[0] = zval (0, y, w, "ROOT NOTE", 0.0f, 127.0f, 60.0f,
                     [] (const smp::Zone& z) { return (float) z.root; },
                     [] (smp::Zone& z, float d) { z.root = juce::jlimit (0, 127, z.root + rounded (d)); },
                     noteName, "ROOT: the key that plays the sample at its own pitch.");

    // The box spans 100 cents either way, but a zone may hold up to 1200. With the primary at 0
    // and another zone at 150, setting the box to 50 takes the other zone to 200.
    boxes[1] = zval (80, y, w, "FINE TUNE", -100.0f, 100.0f, 0.0f,
                     [] (const smp::Zone& z) { return z.tune; },
                     [] (smp::Zone& z, float d) { z.tune = juce::jlimit (-1200.0f, 1200.0f, z.tune + d); },
                     [] (float v) { return wholeNumber (v) + " ct"; },
                     "FINE TUNE in cents (hundredths of a semitone).");
    boxes[1]->dest = smp::moddst::pitch;

    boxes[2] = zval (160, y, w, "GAIN", -36.0f, 18.0f, 0.0f,
                     [] (const smp::Zone& z) { return z.gain; },
                     [] (smp::Zone& z, float d) { z.gain = juce::jlimit (-60.0f, 24.0f, z.gain + d); },
                     dbText, "GAIN: this sample's own level.");
    boxes[2]->dest = smp::moddst::volume;

    boxes[3] = zval (240, y, w, "PAN", -1.0f, 1.0f, 0.0f,
                     [] (const smp::Zone& z) { return z.pan; },
                     [] (smp::Zone& z, float d) { z.pan = juce::jlimit (-1.0f, 1.0f, z.pan + d); },
                     panText, "PAN: left or right.");
    boxes[3]->dest = smp::moddst::pan;

    // The low key stops at the zone's own high key: for a zone on 40 to 50, a move of +20 ends at
    // 50. The inner jmax keeps the clamp's upper bound from falling below its lower one.
    boxes[4] = zval (320, y, w, "LOW KEY", 0.0f, 127.0f, 0.0f,
                     [] (const smp::Zone& z) { return (float) z.lo; },
                     [] (smp::Zone& z, float d) { z.lo = juce::jlimit (0, juce::jmax (0, z.hi), z.lo + rounded (d)); },
                     noteName, "The lowest key that plays this sample.");

    // The mirror of LOW KEY: the high key can't go below the zone's low key, and the inner jmin
    // keeps the lower bound at 127 or less.
    boxes[5] = zval (400, y, w, "HIGH KEY", 0.0f, 127.0f, 127.0f,
                     [] (const smp::Zone& z) { return (float) z.hi; },
                     [] (smp::Zone& z, float d) { z.hi = juce::jlimit (juce::jmin (z.lo, 127), 127, z.hi + rounded (d)); },
                     noteName, "The highest key that plays this sample.");

    // Velocities start at 1, since a MIDI note-on with velocity 0 counts as a note-off. The pair
    // otherwise holds each other in order as the keys do.
    boxes[6] = zval (480, y, w, "LOW VEL", 1.0f, 127.0f, 1.0f,
                     [] (const smp::Zone& z) { return (float) z.lovel; },
                     [] (smp::Zone& z, float d) { z.lovel = juce::jlimit (1, juce::jmax (1, z.hivel), z.lovel + rounded (d)); },
                     wholeNumber, "The softest hit that plays this sample.");

    boxes[7] = zval (560, y, w, "HIGH VEL", 1.0f, 127.0f, 127.0f,
                     [] (const smp::Zone& z) { return (float) z.hivel; },
                     [] (smp::Zone& z, float d) { z.hivel = juce::jlimit (juce::jmin (z.lovel, 127), 127, z.hivel + rounded (d)); },
                     wholeNumber, "The hardest hit that plays this sample.");

    boxes[8] = zval (640, y, w, "ROUND ROBIN", 0.0f, 16.0f, 0.0f,
                     [] (const smp::Zone& z) { return (float) z.rr; },
                     [] (smp::Zone& z, float d) { z.rr = juce::jlimit (0, 64, z.rr + rounded (d)); },
                     [] (float v)
                     {
                         // 0 means the zone takes no turn and is shown as "always"; 3 is shown as
                         // "take 3".
                         const int n = juce::roundToInt (v);
                         return n == 0 ? juce::String ("always") : "take " + juce::String (n);
                     },
                     "ROUND ROBIN: give several recordings of the same note the numbers 1, 2, 3... and they take "
                     "turns, so repeats don't sound like a machine gun.");

    reverse = add<Tog> ({ 720, 231, 86, 26 }, "REVERSE", "Play the sample backwards.");
    reverse->isOn = [this]
    {
        const auto* z = primaryZone (*ctx);
        return z != nullptr && z->rev;
    };
    reverse->onClick = [this] (const juce::MouseEvent&) { toggleReverse(); };

    loopMode = add<Pick> ({ 0, 272, 130, 40 }, "LOOP",
                          [] { return smp::Names::loopModes; },
                          [this]
                          {
                              const auto* z = primaryZone (*ctx);
                              return z != nullptr ? z->loop : 0;
                          },
                          [this] (int m) { setLoopMode (m); },
                          "LOOP: Off, Loop (round and round while you hold the key and after), or Until release "
                          "(loops while held, then plays on to the end).");

    // Taken once and passed with every crossfade commit, whereas the one-shot edits such as
    // reverse, loop mode and delete commit with 0.
    crossfadeMergeId = nextMergeId();
    crossfade = add<Val> ({ 134, 272, 90, 40 }, "CROSSFADE", 0.0f, 250.0f, 10.0f,
                          [this] { return crossfadeMs(); },
                          [this] (float ms) { setCrossfadeMs (ms); },
                          [] (float v) { return wholeNumber (v) + " ms"; },
                          "CROSSFADE: blends the end of the loop into its start so the join can't be heard. "
                          "It can only be as long as the sound before the loop.");
    crossfade->skew = 0.5f;

    findLoopButton = tool (240, 100, "FIND LOOP", "FIND LOOP: searches the sound for the smoothest place to loop "
                                                  "and sets the markers and crossfade for you.",
                           [this] { findLoop(); });
    findPitchButton = tool (344, 100, "FIND PITCH", "FIND PITCH: listens to the sample and sets its root note and "
                                                    "fine tune, so it plays in tune.",
                            [this] { findPitch(); });
    sliceButton = tool (448, 90, "SLICE...", "SLICE: cuts a loop into pieces and puts one on each key, starting "
                                             "from the zone's lowest key.",
                        [this] { openSliceMenu(); });
    deleteButton = tool (542, 110, "DELETE ZONE", "Remove the selected zones (the audio files are not touched).",
                         [this] { deleteZones(); });
}

SamplePanel::~SamplePanel() = default;

// Places a button in the tool row and ties its enabled state to there being a primary zone. The
// actions findLoop, findPitch and deleteZones have no such check of their own.
Tog* SamplePanel::tool (int x, int width, const juce::String& caption, const juce::String& help, std::function<void()> run)
{
    auto* t = add<Tog> ({ x, 279, width, 26 }, caption, help);
    t->isEnabled = [this] { return primaryZone (*ctx) != nullptr; };
    t->onClick = [run = std::move (run)] (const juce::MouseEvent&) { run(); };
    return t;
}

Val* SamplePanel::zval (int x, int y, int width, const juce::String& caption, float min, float max, float def,
                        ZoneGetter get, ZoneSetter set, std::function<juce::String (float)> text,
                        const juce::String& help)
{
    // Each box takes one id here and uses it for all its commits, so the steps of a drag share an
    // id.
    const int mergeId = nextMergeId();

    // With no primary zone this returns 0, which the format function below shows as "-" so that it
    // can't be taken for a real value.
    auto read = [this, get]
    {
        const auto* z = primaryZone (*ctx);
        return z != nullptr ? get (*z) : 0.0f;
    };

    // The box sets a value; every selected zone moves by its difference from
    // the primary zone, each clamped by itself. The difference counts from
    // what the zones held when the edit began: counted from the primary
    // zone as it is now, a primary held at a limit would hand its growing
    // shortfall to the other zones again at every step. The zones are the
    // ones selected then, whatever a load finishing meanwhile selects.
    struct Start
    {
        // True only while a starting state is held. It stays false if an edit begins with no
        // primary zone.
        bool taken = false;
        float primary = 0.0f;
        // Zone index and starting value. Indices are kept instead of pointers because every step
        // commits a new copy of the instrument.
        std::vector<std::pair<int, float>> zones;
    };
    // Shared, because the begin, write and end functions outlive this call and must all see the
    // same starting state.
    auto start = std::make_shared<Start>();

    auto begin = [this, get, start]
    {
        const auto& current = *ctx->processor.current;
        const auto* z = primaryZone (*ctx);
        start->taken = z != nullptr;
        start->primary = z != nullptr ? get (*z) : 0.0f;
        start->zones.clear();

        for (int i : selectedZones (ctx->processor.selection, current))
            start->zones.emplace_back (i, get (current.zones[(size_t) i]));
    };

    auto write = [this, get, set, mergeId, start, begin] (float v)
    {
        // A value set from outside an edit counts from the zones as they are.
        const bool ownStart = ! start->taken;
        // Without an edit under way, the start is taken here and dropped again below, so the next
        // outside change counts afresh.
        if (ownStart)
            begin();

        // Still not taken means there is no primary zone, so nothing is committed.
        if (! start->taken)
            return;

        // Say the primary gain starts at 0 and another zone's at 20. Setting the box to 10 gives
        // an offset of 10, and the other zone stops at its limit of 24. Dragging back to 2 gives
        // it 20 + 2 = 22, so the spacing is regained.
        const float offset = v - start->primary;
        auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);

        for (const auto& [i, from] : start->zones)
        {
            // The indices date from the start of the edit, and the instrument may have fewer zones
            // by now.
            if (i >= (int) copy->zones.size())
                continue;

            auto& zone = copy->zones[(size_t) i];
            // The setter adds a difference, so it is given the target less what the zone holds
            // now. Counting from the start also keeps fractions from piling up: a root of 60 with
            // an offset of 2.4 becomes 62, and the next step at the same offset adds 0.4, which
            // rounds to nothing.
            set (zone, from + offset - get (zone));
        }

        if (ownStart)
            start->taken = false;

        ctx->processor.commit (std::move (copy), mergeId);
        ctx->pull();
    };

    auto format = [this, text] (float v) { return primaryZone (*ctx) != nullptr ? text (v) : juce::String ("-"); };

    auto* box = add<Val> ({ x, y, width, 40 }, caption, min, max, def, read, write, format, help);
    // The start is captured before the first write of a drag and released at its end; a start left
    // behind would make later changes count from old values.
    box->onEditStart = begin;
    box->onEditEnd = [start] { start->taken = false; };
    return box;
}

void SamplePanel::toggleReverse()
{
    const auto* z = primaryZone (*ctx);
    if (z == nullptr)
        return;

    // The primary zone decides for all, so mixed zones end up alike.
    const bool rev = ! z->rev;
    auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);

    for (int i : selectedZones (ctx->processor.selection, *copy))
        copy->zones[(size_t) i].rev = rev;

    ctx->processor.commit (std::move (copy), 0);
    ctx->pull();
}

// Sets the same mode on every selected zone. Switching to mode 0 leaves the loop points alone, so
// valid ones are still there when looping is turned on again.
void SamplePanel::setLoopMode (int mode)
{
    // Nothing is selected: nothing to change, and no empty undo step.
    if (primaryZone (*ctx) == nullptr)
        return;

    auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);

    for (int i : selectedZones (ctx->processor.selection, *copy))
    {
        auto& z = copy->zones[(size_t) i];
        z.loop = mode;

        // A loop needs points: without valid ones it loops the whole played stretch.
        if (mode != 0 && z.ls >= z.le && z.sample != nullptr)
        {
            z.ls = z.start;
            z.le = effectiveEnd (z);
        }
    }

    ctx->processor.commit (std::move (copy), 0);
    ctx->pull();
}

// The zone stores its crossfade in sample frames, so the time depends on the sample's rate: 480
// frames at 48 kHz are 10 ms. The negated test also turns away a rate that is not a number.
float SamplePanel::crossfadeMs() const
{
    const auto* z = primaryZone (*ctx);
    if (z == nullptr || z->sample == nullptr || ! (z->sample->sampleRate > 0.0))
        return 0.0f;

    return (float) (z->xfade * 1000.0 / z->sample->sampleRate);
}

// Unlike the zone boxes, this gives every selected zone the same time, not the same difference.
// Each zone converts it with its own sample rate and limit, so the frame counts may differ.
void SamplePanel::setCrossfadeMs (float ms)
{
    if (primaryZone (*ctx) == nullptr)
        return;

    auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);

    for (int i : selectedZones (ctx->processor.selection, *copy))
    {
        auto& z = copy->zones[(size_t) i];
        if (z.sample == nullptr)
            continue;

        // It can only be as long as the sound before the loop, and half the loop.
        const int limit = juce::jmax (0, juce::jmin ((z.le - z.ls) / 2, z.ls - z.start));
        // With a start of 400 and a loop from 1000 to 5000, the limit is the smaller of 2000 and
        // 600. 30 ms at 48 kHz asks for about 1440 frames and gets 600. The limit is applied while
        // the value is still a double, so a huge request can't overflow the int.
        const double e = std::trunc ((double) ms * 0.001 * z.sample->sampleRate);
        z.xfade = e < 0.0 ? 0 : (int) juce::jmin ((double) limit, e);
    }

    ctx->processor.commit (std::move (copy), crossfadeMergeId);
    ctx->pull();
}

// The count returned is the number of zones looped; it chooses between the failure text, the
// singular and the plural.
void SamplePanel::findLoop()
{
    const int n = ctx->processor.autoLoop (selectedZones (ctx->processor.selection, *ctx->processor.current));
    ctx->pull();
    ctx->say (n < 1 ? juce::String ("That sound is too short to loop")
                    : juce::String (n) + (n == 1 ? " zone looped" : " zones looped"));
}

void SamplePanel::findPitch()
{
    const int n = ctx->processor.detectRoot (selectedZones (ctx->processor.selection, *ctx->processor.current));
    ctx->pull();
    ctx->say (n > 0 ? "Root note set from the sound" : "No clear pitch in that sound");
}

// Id 1 asks for slices at the hits and ids 2 to 6 for equal pieces. No item uses 0, which JUCE
// reports when a menu is dismissed.
juce::PopupMenu SamplePanel::sliceMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "At the hits (one slice per drum hit)");

    for (int i = 0; i < 5; ++i)
        menu.addItem (i + 2, "Into " + juce::String (pieces[i]) + " equal pieces");

    return menu;
}

void SamplePanel::openSliceMenu()
{
    // The zone is taken now: a batch that finishes loading while the menu is
    // open changes the selection, not what the user asked to slice.
    const int index = primaryIndex (*ctx);
    // The menu answers later, when the panel may already be gone with the editor; the safe pointer
    // is then null and the choice is dropped.
    juce::Component::SafePointer<SamplePanel> safe (this);

    sliceMenu().showMenuAsync (juce::PopupMenu::Options(), [safe, index] (int result)
    {
        if (safe != nullptr)
            safe->sliceChosen (index, result);
    });
}

void SamplePanel::sliceChosen (int zoneIndex, int result)
{
    if (result < 1 || result > 6)
        return;

    // A count of 0 tells the processor to slice at the hits. A result of 4 picks pieces[2], which
    // is 16 equal pieces.
    const int count = result == 1 ? 0 : pieces[result - 2];
    const int made = ctx->processor.slice (zoneIndex, count);
    ctx->pull();

    if (made >= 1)
        ctx->say (juce::String (made) + " slices, one per key. LAYER > EXPORT SLICES AS MIDI writes the pattern "
                                        "that plays them back.");
    else
        ctx->say (count == 0 ? noHitsText : noEqualPiecesText);
}

void SamplePanel::deleteZones()
{
    auto copy = std::make_shared<smp::Instrument> (*ctx->processor.current);
    auto doomed = selectedZones (ctx->processor.selection, *copy);

    // From the back, so the indices still to go stay valid.
    std::sort (doomed.begin(), doomed.end(), std::greater<int>());
    // The indices go straight into the erase, so selectedZones must return valid ones without
    // duplicates. Removing 3 and then 1 from five zones leaves the old 0, 2 and 4.
    for (int i : doomed)
        copy->zones.erase (copy->zones.begin() + i);

    ctx->processor.commit (std::move (copy), 0);
    ctx->pull();
    // The selection holds indices, which after the removal would point at other zones or past the
    // end. It is cleared only now because the list to delete was read from it.
    ctx->processor.selection.clear();
}

// Joins the parts that apply to the primary zone's sample with bars. A missing sample gets its
// name only, without length, rate or analysis results.
juce::String SamplePanel::infoLine() const
{
    const auto* z = primaryZone (*ctx);
    if (z == nullptr || z->sample == nullptr)
        return "Nothing selected";

    const auto& s = *z->sample;
    const juce::String bar ("   |   ");
    juce::String line;

    const auto selected = ctx->processor.selection.size();
    if (selected >= 2)
        line << (int) selected << " zones selected (edits apply to all)" << bar;

    line << s.name;

    if (s.missing)
        return line;

    const double seconds = s.sampleRate > 0.0 ? s.frames() / s.sampleRate : 0.0;
    line << bar << juce::String (seconds, 2) << " s   " << juce::String (s.sampleRate / 1000.0, 1) << " kHz   "
         << (s.channels() == 2 ? "stereo" : "mono");

    // The pitch is shown only for sounds with at most three hits. A negative pitch stands for none
    // found.
    if (s.hits.size() <= 3)
    {
        if (s.pitch >= 0.0f)
        {
            // The nearest note is named and the remainder given in cents: 59.8 reads as C3 -20 ct.
            // Only the plus sign has to be added by hand, as a negative number brings its own.
            const int note = juce::roundToInt (s.pitch);
            line << bar << "sounds like " << noteName ((float) note) << " " << (s.pitch >= (float) note ? "+" : "")
                 << juce::roundToInt ((s.pitch - (float) note) * 100.0f) << " ct";
        }
        else
        {
            line << bar << "no clear pitch";
        }
    }

    if (s.bpm > 0.0f)
        line << bar << juce::String (s.bpm, 1) << " BPM";

    if (s.hits.size() >= 2)
        line << bar << (int) s.hits.size() << " hits";

    return line;
}

// The info line fills the strip between the waveform, which ends at 196, and the boxes at 224. The
// tip goes below the last row of controls, which ends at 312.
void SamplePanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setFont (fnt (11.0f, false));

    g.setColour (ctx->textDim);
    g.drawText (infoLine(), 2, 200, w - 4, 18, juce::Justification::centredLeft, true);

    g.setColour (ctx->textDim.withAlpha ((juce::uint8) 0xCC));
    g.drawText (tipText, 2, 324, w - 4, 18, juce::Justification::centredLeft, true);
}

void SamplePanel::refreshAll()
{
    Panel::refreshAll();

    const auto* z = primaryZone (*ctx);
    const smp::SamplePtr s = z != nullptr ? z->sample : nullptr;
    wave.show (s);

    const auto& engine = ctx->processor.engine;
    // The cursor is shown only while the engine's playing sample is the very one on display; the
    // pointers are just compared. Otherwise -1 is passed in place of a position.
    wave.setCursor (s != nullptr && s.get() == engine.playSample.load() ? engine.playPos.load() : -1);
}

} // namespace smpui
