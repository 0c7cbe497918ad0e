#pragma once

// The SAMPLE page: the waveform of the primary zone, an info line, value
// boxes for the mapping and level of every selected zone, the loop settings
// and the zone tools. Every edit acts on all selected zones at once.

#include "editor/Panel.h"
#include "editor/Pick.h"
#include "editor/Tog.h"
#include "editor/Val.h"
#include "editor/WaveView.h"

#include <array>
#include <functional>

namespace smpui
{

class SamplePanel : public Panel
{
public:
    using ZoneGetter = std::function<float (const smp::Zone&)>;
    // Receives a zone and the difference to apply with the field's own clamps.
    using ZoneSetter = std::function<void (smp::Zone&, float)>;

    explicit SamplePanel (Ctx& c);
    ~SamplePanel() override;

    void paint (juce::Graphics& g) override;
    void refreshAll() override;

    // Adds a zone value box at (x, y, width, 40) with a merge id of its own.
    Val* zval (int x, int y, int width, const juce::String& caption, float min, float max, float def,
               ZoneGetter get, ZoneSetter set, std::function<juce::String (float)> text, const juce::String& help);

    // The info line for the snapshot and the selection as they are now.
    juce::String infoLine() const;

    // The slice pop-up and what a choice from it does for the zone captured
    // when it opened (-1: none); a result of 0 (dismissed) does nothing.
    juce::PopupMenu sliceMenu() const;
    void openSliceMenu();
    void sliceChosen (int zoneIndex, int result);

    // The tools, as their buttons run them.
    void findLoop();
    void findPitch();
    void deleteZones();
    void toggleReverse();
    void setLoopMode (int mode);
    void setCrossfadeMs (float ms);
    float crossfadeMs() const;

    static const char* const tipText;
    static const char* const noHitsText;
    static const char* const noEqualPiecesText;

    WaveView wave;

    // The controls, also owned by the panel: the nine zone boxes in their
    // order (ROOT NOTE .. ROUND ROBIN), then the loop and tool controls.
    std::array<Val*, 9> boxes {};
    Tog* reverse = nullptr;
    Pick* loopMode = nullptr;
    Val* crossfade = nullptr;
    Tog* findLoopButton = nullptr;
    Tog* findPitchButton = nullptr;
    Tog* sliceButton = nullptr;
    Tog* deleteButton = nullptr;
    int crossfadeMergeId = 0;

private:
    Tog* tool (int x, int width, const juce::String& caption, const juce::String& help, std::function<void()> run);

    JUCE_DECLARE_NON_COPYABLE (SamplePanel)
};

} // namespace smpui
