#pragma once

// The editor root: a fixed 1280 by 800 layout that owns the context, builds
// every view and page, draws the header and the status line and runs the
// 33 ms refresh cycle that keeps everything on show in step with the
// processor and the engine.

#include "editor/Browser.h"
#include "editor/Ctx.h"
#include "editor/FxPanel.h"
#include "editor/KeysView.h"
#include "editor/LayerPanel.h"
#include "editor/LayerTabs.h"
#include "editor/MapView.h"
#include "editor/ModPanel.h"
#include "editor/QuickPanel.h"
#include "editor/SamplePanel.h"
#include "editor/SaveTarget.h"
#include "editor/Tog.h"
#include "editor/Val.h"

#include <vector>

namespace smpui
{

class Root : public juce::Component,
             public juce::DragAndDropContainer,
             private juce::Timer
{
public:
    static constexpr int width = 1280;
    static constexpr int height = 800;
    static constexpr int refreshMs = 33;
    static constexpr float fullMeterLevel = 2.0f;   // +6 dB: the meter's bar is full
    static const juce::Rectangle<int> mapBounds;
    static const juce::Rectangle<int> pageBounds;
    static const juce::Rectangle<int> headerTextBounds;   // info, loading lines and meter
    static const juce::Rectangle<int> statusBounds;
    static const char* const tabNames[4];
    static const char* const tabHelp[4];
    static const juce::String defaultHint;

    explicit Root (SampleQuarnProcessor& p);
    ~Root() override;

    void paint (juce::Graphics& g) override;

    // One refresh cycle.
    void refreshAll();
    void selectPage (int index);
    void switchLook();
    void panic();

    // The instrument menu and its dialogs. The menu is built and acted on in
    // functions of their own, and each dialog's completion is a function of
    // the file chosen, so both can be driven without a real menu or dialog.
    void fileMenu();
    void open (bool folder);
    void save (bool withSamples);
    void exportSfz();
    void relink();
    juce::PopupMenu buildFileMenu() const;
    void fileMenuChosen (int id);
    void startInstrument (int factoryIndex);   // -1: a new, empty one
    void renameTo (const juce::String& name);
    void openChosen (const juce::File& chosen);
    void saveChosen (const juce::File& chosen, bool withSamples);
    void exportChosen (const juce::File& chosen);
    void relinkChosen (const juce::File& chosen);

    // The status line's text for a pointer over `hovered` (null: none).
    juce::String statusLine (juce::Component* hovered) const;
    // The first non-empty "help" from `c` up to the root (the root excluded).
    juce::String helpFor (juce::Component* c) const;
    // The level meter's bar width in pixels for a level (0 = silence).
    static float meterWidth (float level);
    // The info line for a snapshot and a sounding-voice count.
    static juce::String infoLine (const smp::Instrument& instrument, int voices);

    Ctx ctx;
    Browser browser;
    LayerTabs layerTabs;
    MapView map;
    KeysView keys;
    QuickPanel quick;
    juce::OwnedArray<Panel> pages;
    juce::OwnedArray<juce::Component> items;
    juce::Array<Refreshable*> refreshables;
    int lastRevision = -1;
    int lastLayer = -1;
    juce::uint32 lastSolo = ~0u;
    juce::uint32 lastMutes = ~0u;
    int missing = 0;
    std::vector<int> lastSelection;
    juce::String statusText, infoText, loadText;
    float level = 0.0f;

    // The header controls, also held in `items`.
    std::array<Tog*, 4> tabs {};
    Tog* instrumentButton = nullptr;
    Tog* undoButton = nullptr;
    Tog* redoButton = nullptr;
    Val* volumeBox = nullptr;
    Tog* lookButton = nullptr;
    Tog* panicButton = nullptr;

    // Asks before a save or export replaces a file; tests put their own here.
    SaveTarget::Ask askReplace;

private:
    void timerCallback() override;
    Tog* add (const juce::String& caption, const juce::String& help, juce::Rectangle<int> bounds);
    void repaintPages();
    juce::String loadingLine() const;
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int mode,
                        std::function<void (Root&, const juce::File&)> then);
    juce::File saveStartFile (const juce::String& extension) const;

    int meterPixels = 0;
    bool meterWarn = false;

    JUCE_DECLARE_NON_COPYABLE (Root)
};

} // namespace smpui
