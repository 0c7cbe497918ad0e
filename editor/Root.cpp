/*
 * Lays out the editor window and keeps it current by polling. The constructor creates the pages
 * and header controls, wires them to the processor and starts a timer; every tick runs
 * refreshAll(), which pulls the current state into the shared ctx, compares it with what was last
 * shown and decides what to repaint. The root's own paint() draws from texts and a meter level
 * that refreshAll() has cached, so a new header value must be stored there and take part in its
 * comparison to appear on screen.
 */
#include "editor/Root.h"

#include "editor/Fonts.h"
#include "editor/Formatters.h"
#include "editor/LookFile.h"
#include "processor/SampProcessor.h"

#include <cmath>
#include <unordered_set>

namespace smpui
{

const juce::Rectangle<int> Root::mapBounds { 254, 94, 808, 206 };
const juce::Rectangle<int> Root::pageBounds { 254, 376, 808, 398 };
// This and the next rectangle are the areas refreshAll() repaints, so they must cover what paint()
// draws: the header texts and meter span x = 634 to 986, and the status text y = 777 to 795.
const juce::Rectangle<int> Root::headerTextBounds { 630, 0, 360, 50 };
const juce::Rectangle<int> Root::statusBounds { 0, 774, 1280, 26 };

// Entry i of both arrays belongs to page i, so their order has to follow the order in which the
// constructor adds the pages.
const char* const Root::tabNames[4] { "SAMPLE", "LAYER", "MODULATION", "EFFECTS" };
const char* const Root::tabHelp[4] {
    "SAMPLE: the selected zone - its waveform, loop, tuning and key range.",
    "LAYER: how the selected layer plays - stretch, filter, envelopes, output.",
    "MODULATION: LFOs, an extra envelope and the list of what moves what.",
    "EFFECTS: four effect slots on the main output."
};

const juce::String Root::defaultHint { "Drop samples or a folder anywhere. Hover over anything for help. "
                                       "Right-click a control to link a macro. Everything can be undone." };

Root::Root (SampleQuarnProcessor& p)
    : ctx (p), browser (ctx), layerTabs (ctx), map (ctx), keys (ctx), quick (ctx)
{
    browser.rebuild();
    setSize (width, height);
    askReplace = SaveTarget::alertAsk (this);

    // The callback holds a pointer to this editor, so the destructor has to take it back.
    p.onStatus = [this] (const juce::String& text) { ctx.say (text); };

    addAndMakeVisible (browser);
    addAndMakeVisible (layerTabs);
    addAndMakeVisible (map);
    addAndMakeVisible (keys);
    addAndMakeVisible (quick);
    browser.setBounds (8, 56, 238, 718);
    layerTabs.setBounds (254, 56, 808, 34);
    map.setBounds (mapBounds);
    keys.setBounds (254, 302, 808, 38);
    quick.setBounds (1070, 56, 202, 718);

    // The sample page must come first: repaintPages() casts pages[0] to SamplePanel.
    pages.add (new SamplePanel (ctx));
    pages.add (new LayerPanel (ctx));
    pages.add (new ModPanel (ctx));
    pages.add (new FxPanel (ctx));

    for (auto* page : pages)
    {
        // Added hidden; selectPage() at the end of the constructor makes the first one visible.
        addChildComponent (page);
        page->setBounds (pageBounds);
    }

    for (int i = 0; i < 4; ++i)
    {
        auto* tab = add (tabNames[i], tabHelp[i], { 254 + 124 * i, 346, 120, 24 });
        tab->isOn = [this, i] { return ctx.page == i; };
        tab->onClick = [this, i] (const juce::MouseEvent&) { selectPage (i); };
        tabs[(size_t) i] = tab;
    }

    instrumentButton = add ({}, "INSTRUMENT: click to open, save, export or start again. Saves are plain text "
                                "files with ordinary audio files beside them: nothing is locked in.",
                            { 212, 11, 288, 30 });
    instrumentButton->captionFn = [this] { return ctx.snapshot->name + "   v"; };
    instrumentButton->onClick = [this] (const juce::MouseEvent&) { fileMenu(); };

    undoButton = add ("UNDO", "UNDO the last change (Ctrl/Cmd+Z). Every edit can be undone, 60 steps back.",
                      { 506, 11, 58, 30 });
    undoButton->isEnabled = [this] { return ! ctx.processor.undoStack.empty(); };
    undoButton->onClick = [this] (const juce::MouseEvent&) { ctx.processor.undo(); ctx.pull(); };

    redoButton = add ("REDO", "REDO what you just undid (Ctrl/Cmd+Shift+Z).", { 566, 11, 58, 30 });
    redoButton->isEnabled = [this] { return ! ctx.processor.redoStack.empty(); };
    redoButton->onClick = [this] (const juce::MouseEvent&) { ctx.processor.redo(); ctx.pull(); };

    auto* volume = ctx.processor.apvts.getRawParameterValue ("volume");
    // add() builds only Tog controls, so the volume box goes through the same steps by hand: owned
    // by items, shown, placed and registered for refresh.
    volumeBox = new Val (ctx, "VOLUME", -60.0f, 6.0f, 0.0f,
                         [volume] { return volume->load(); },
                         [this] (float v) { ctx.processor.setValue ("volume", v); },
                         dbText, "VOLUME of the whole instrument.");
    volumeBox->skew = 2.5f;
    volumeBox->param = ctx.processor.apvts.getParameter ("volume");
    items.add (volumeBox);
    addAndMakeVisible (volumeBox);
    volumeBox->setBounds (994, 6, 76, 40);
    refreshables.add (volumeBox);

    lookButton = add ({}, "Switch between the light and the dark look. Your choice is remembered for every project.",
                      { 1076, 11, 62, 30 });
    lookButton->captionFn = [this] { return ctx.processor.dark ? juce::String ("LIGHT") : juce::String ("DARK"); };
    lookButton->onClick = [this] (const juce::MouseEvent&) { switchLook(); };

    panicButton = add ("PANIC", "Stops every note at once.", { 1142, 11, 62, 30 });
    panicButton->onClick = [this] (const juce::MouseEvent&) { panic(); };

    selectPage (0);
    // Fills the cached texts right away, so the first paint does not have to wait for a timer
    // tick.
    refreshAll();
    startTimer (refreshMs);
}

Root::~Root()
{
    stopTimer();
    // The processor outlives its editor. Without this reset, its next status message would call
    // into a deleted object.
    ctx.processor.onStatus = nullptr;
}

// Creates a header button that items owns and refreshAll() refreshes. The returned pointer is for
// wiring up its functions and must not be deleted by the caller.
Tog* Root::add (const juce::String& caption, const juce::String& help, juce::Rectangle<int> bounds)
{
    auto* t = new Tog (ctx, caption, help);
    items.add (t);
    addAndMakeVisible (t);
    t->setBounds (bounds);
    refreshables.add (t);
    return t;
}

void Root::timerCallback()
{
    refreshAll();
}

void Root::selectPage (int index)
{
    // The clamped value is used as an index into pages here and in every later refresh, so it must
    // stay within 0 to 3.
    ctx.page = juce::jlimit (0, 3, index);

    for (int i = 0; i < pages.size(); ++i)
        pages[i]->setVisible (i == ctx.page);

    // The timer refreshes only the page on show, so a page that was hidden may hold old values and
    // is brought up to date as it appears.
    pages[ctx.page]->refreshAll();
    repaint();
}

void Root::repaintPages()
{
    map.repaint();
    layerTabs.repaint();
    pages[ctx.page]->repaint();
    static_cast<SamplePanel*> (pages[0])->wave.repaint();
}

// Adds up the memory of the samples, counting one that several zones share only once, by its
// address. Each value takes 4 bytes: a stereo sample of 262144 frames is 2 * 262144 * 4 = 2097152
// bytes, shown as 2.0 MB however many zones play it. The sum is kept in double because the product
// could overflow an int.
juce::String Root::infoLine (const smp::Instrument& instrument, int voices)
{
    std::unordered_set<const smp::SampleData*> seen;
    double bytes = 0.0;

    for (const auto& z : instrument.zones)
        if (z.sample != nullptr && seen.insert (z.sample.get()).second)
            bytes += (double) z.sample->channels() * (double) z.sample->frames() * 4.0;

    return juce::String (voices) + " / " + juce::String (instrument.poly) + " voices     "
         + juce::String ((int) instrument.zones.size()) + " zones     "
         + fixedText (bytes / 1048576.0, 1) + " MB";
}

// Progress comes before the missing count while a load is running. The count is the one
// refreshAll() last stored, not a fresh look at the instrument.
juce::String Root::loadingLine() const
{
    auto& p = ctx.processor;

    if (p.loading.load())
        return "Loading " + juce::String (p.loadDone.load()) + " / " + juce::String (p.loadTotal.load()) + "...";

    if (missing < 1)
        return "all samples loaded";

    return juce::String (missing) + " missing: instrument menu > Find missing samples";
}

float Root::meterWidth (float lvl)
{
    // Written as a negated comparison so that NaN, like zero and negative levels, gives an empty
    // bar and never reaches the logarithm.
    if (! (lvl > 0.0f))
        return 0.0f;

    // Spreads -60 to +6 dB over 94 pixels. Level 1.0 is 0 dB, which gives 94 * 60 / 66, about 85
    // pixels; 0.001 is -60 dB and gives 0; 2.0 is just above +6 dB and is capped at 94.
    const float d = juce::jmax (20.0f * std::log10 (lvl), -60.0f) + 60.0f;
    return juce::jmax (0.0f, 94.0f * juce::jmin (1.0f, d / 66.0f));
}

juce::String Root::helpFor (juce::Component* c) const
{
    // Climbs from the hovered component towards the root and takes the first help text it finds,
    // so a part without its own text shows that of the control or panel around it.
    for (; c != nullptr && c != this; c = c->getParentComponent())
    {
        const auto help = c->getProperties()["help"].toString();
        if (help.isNotEmpty())
            return help;
    }

    return {};
}

// Picks one line by priority: a status message that is still recent, then the help of the hovered
// control, then the default hint.
juce::String Root::statusLine (juce::Component* hovered) const
{
    const auto age = juce::Time::getMillisecondCounter() - ctx.statusTime;

    if (age < Ctx::statusMs && ctx.status.isNotEmpty())
        return ctx.status;

    juce::String line;
    // The component under the mouse can belong to another window, so only descendants of this
    // editor are asked for help.
    if (hovered != nullptr && hovered != this && isParentOf (hovered))
        line = helpFor (hovered);

    return line.isNotEmpty() ? line : defaultHint;
}

void Root::refreshAll()
{
    auto& p = ctx.processor;
    // Comes first, because the comparisons and texts below read the state that ctx holds.
    ctx.pull();

    const int revision = p.revision.load();
    const int layer = ctx.layer();
    if (revision != lastRevision || p.selection != lastSelection || layer != lastLayer)
    {
        lastRevision = revision;
        lastSelection = p.selection;
        lastLayer = layer;
        repaintPages();
    }

    for (auto* r : refreshables)
        r->refresh();

    // Hidden pages are left out; selectPage() refreshes them when they are shown.
    pages[ctx.page]->refreshAll();
    quick.refreshAll();

    bool keysChanged = false;
    for (size_t w = 0; w < keys.lit.size(); ++w)
    {
        // Loaded once, so the value compared is also the value stored. The loop does not stop at
        // the first difference, as all words must be copied before the keys are repainted.
        const auto word = p.engine.heldKeys[w].load();
        keysChanged = keysChanged || word != keys.lit[w];
        keys.lit[w] = word;
    }
    if (keysChanged)
        keys.repaint();

    if (browser.needsRebuild())
        browser.rebuild();
    browser.refreshSwitches();

    // Packs the eight mute switches into one number so that a single comparison notices any
    // change: layers 0 and 2 muted give 1 + 4 = 5. A layer without a parameter counts as not
    // muted.
    juce::uint32 mutes = 0;
    for (int i = 0; i < 8; ++i)
        if (p.lmuteParam[(size_t) i] != nullptr && p.lmuteParam[(size_t) i]->load() > 0.5f)
            mutes |= 1u << i;

    const auto solo = p.soloMask.load();
    if (solo != lastSolo || mutes != lastMutes)
    {
        lastSolo = solo;
        lastMutes = mutes;
        layerTabs.repaint();
    }

    // Must be set before loadingLine() runs, which reads it; paint() also uses it to choose the
    // colour and weight of that text.
    missing = ctx.snapshot->missing();

    const auto info = infoLine (*ctx.snapshot, p.engine.activeVoices.load());
    const auto load = loadingLine();

    // An output that went infinite or NaN reads as a peak that just fills the
    // bar, so the meter falls back once the sound is sane again instead of
    // staying full for as long as the editor is open.
    auto peak = p.engine.peak.exchange (0.0f);
    // The exchange above also cleared the engine's peak, so the next tick sees only what was
    // reported after this one.
    if (! std::isfinite (peak))
        peak = fullMeterLevel;

    // The level decays every cycle, whether or not the meter is repainted.
    float newLevel = juce::jmax (0.82f * level, peak);
    // Multiplying by 0.82 alone would approach zero without settling there. The cut-off lies near
    // -66 dB, below the -60 dB where the bar is already empty, so the jump cannot be seen. A full
    // level of 1.0 gets there after 39 silent ticks.
    if (newLevel < 0.0005f)
        newLevel = 0.0f;
    level = newLevel;

    // Whole pixels are compared, so a decay too small to move the bar causes no repaint. The
    // warning state is compared separately because the colour can change at the same width: 1.0
    // and 1.001 both round to 85 pixels, but only the second is a warning.
    const int pixels = juce::roundToInt (meterWidth (level));
    const bool warn = level > 1.0f;

    if (info != infoText || load != loadText || pixels != meterPixels || warn != meterWarn)
    {
        infoText = info;
        loadText = load;
        meterPixels = pixels;
        meterWarn = warn;
        repaint (headerTextBounds);
    }

    auto* hovered = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const auto line = statusLine (hovered);
    // Checking on every tick lets the line follow the mouse, and lets a status message expire,
    // without any event to trigger it.
    if (line != statusText)
    {
        statusText = line;
        repaint (statusBounds);
    }
}

void Root::paint (juce::Graphics& g)
{
    g.fillAll (ctx.bg);

    g.setColour (ctx.accent);
    g.fillRoundedRectangle (12.0f, 10.0f, 5.0f, 34.0f, 2.0f);

    const auto title = fnt (21.0f, true);
    g.setFont (title);
    const float morvin = title.getStringWidthFloat ("MORVIN");
    g.setColour (ctx.text);
    g.drawText ("MORVIN", juce::Rectangle<float> (24.0f, 7.0f, morvin + 4.0f, 30.0f),
                juce::Justification::centredLeft, false);
    // The second word starts where the measured first word ends, plus a gap that scales with the
    // font height, so the two stay apart if the font's widths change.
    const float x2 = 24.0f + morvin + 0.26f * title.getHeight();
    g.setColour (ctx.accent);
    g.drawText ("SAMPLER", juce::Rectangle<float> (x2, 7.0f, title.getStringWidthFloat ("SAMPLER") + 4.0f, 30.0f),
                juce::Justification::centredLeft, false);

    g.setColour (ctx.textDim);
    g.setFont (fnt (9.5f, true));
    g.drawText ("DROP-AND-PLAY SAMPLER", 24, 33, 180, 12, juce::Justification::centredLeft, true);

    g.setColour (ctx.text);
    g.setFont (fnt (11.0f, true));
    g.drawText (infoText, 634, 9, 250, 16, juce::Justification::centredLeft, true);

    g.setColour (missing < 1 ? ctx.textDim : ctx.warning);
    g.setFont (fnt (11.0f, missing >= 1));
    g.drawText (loadText, 634, 26, 250, 16, juce::Justification::centredLeft, true);

    g.setColour (ctx.control);
    g.fillRoundedRectangle (892.0f, 20.0f, 94.0f, 10.0f, 3.0f);
    // Uses the same width function and the same 1.0 threshold as refreshAll(); if they differed,
    // the change test there would miss visible changes.
    if (level > 0.0f)
    {
        g.setColour (level > 1.0f ? ctx.warning : ctx.accent);
        g.fillRoundedRectangle (892.0f, 20.0f, meterWidth (level), 10.0f, 3.0f);
    }

    g.setColour (ctx.line);
    g.fillRect (0, 51, 1280, 1);

    g.setColour (ctx.textDim);
    g.setFont (fnt (11.5f, false));
    g.drawText (statusText, 10, 777, 1260, 18, juce::Justification::centredLeft, true);
}

void Root::switchLook()
{
    auto& p = ctx.processor;
    p.dark = ! p.dark;
    // The new colours must be in ctx before the repaints below, since painting takes its colours
    // from there.
    ctx.setLook (p.dark);
    browser.applyTheme();

    repaint();
    for (auto* c : getChildren())
        c->repaint();
    for (auto* page : pages)
        for (auto* c : page->getChildren())
            c->repaint();
    for (auto* c : quick.getChildren())
        c->repaint();

    lookFile::write (p.dark);   // a failure to write is not reported
    ctx.say (p.dark ? "Dark look: remembered for next time" : "Light look: remembered for next time");
}

void Root::panic()
{
    auto& engine = ctx.processor.engine;
    engine.panic.store (true);
    engine.audition ({});
}

} // namespace smpui
