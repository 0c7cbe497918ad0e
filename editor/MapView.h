#pragma once

// The key map: every zone as a box over keys (128 columns) and velocities.
// Selects, moves and resizes zones with the mouse, offers the zone menu and
// takes browser rows ("file:" and a path) dropped onto a key.

#include "editor/BoxRaster.h"
#include "editor/Ctx.h"

#include <utility>
#include <vector>

namespace smpui
{

class MapView : public juce::Component, public juce::DragAndDropTarget
{
public:
    static constexpr float labelStrip = 14.0f;   // note names along the top

    enum DragMode { noDrag = -1, moveZones = 0, lowKeyEdge = 1, highKeyEdge = 2, topEdge = 3, bottomEdge = 4 };

    enum MenuItem
    {
        deleteItem = 1, rootItem = 2, loopItem = 3, pitchItem = 4,
        sliceHitsItem = 5, slice8Item = 6, slice16Item = 7, slice32Item = 8,
        selectLayerItem = 9, moveToFirstItem = 20
    };

    // What the zone menu acts on, taken when it opens.
    struct MenuTarget
    {
        int zone = -1;               // the zone clicked (slicing acts on it)
        int key = 0;                 // the key clicked
        int layer = 0;               // the current layer then
        std::vector<int> selection;  // the selection then
    };

    explicit MapView (Ctx& c);
    ~MapView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The zone under a point, -1 for none: the current layer's zones first,
    // later zones over earlier ones.
    int hit (juce::Point<int> p) const;

    // Opens the zone menu for a zone and a key.
    void menu (int zone, int key);
    MenuTarget menuTarget (int zone, int key) const;
    juce::PopupMenu buildMenu (const MenuTarget& target) const;
    // Acts on the menu's result; every result, a dismissal too, ends with a pull and a repaint.
    void menuChosen (const MenuTarget& target, int result);

    // A zone's box in the view: x from its low key to past its high key, y
    // from its high velocity down to its low one.
    juce::Rectangle<float> zoneBox (const smp::Zone& z) const;
    // The key column under x, 0..127.
    int keyAt (float x) const;
    // The drag a press at p on a zone with this box starts.
    static int dragModeFor (juce::Rectangle<float> box, juce::Point<int> p);
    juce::MouseCursor::StandardCursorType cursorAt (juce::Point<int> p) const;

    int dropKey = -1;
    Ctx& ctx;
    int dragMode = noDrag;
    int dragMergeId = 0;
    std::pair<int, int> lastDelta { 0, 0 };            // key delta, velocity delta
    std::vector<std::pair<int, smp::Zone>> dragStart;  // the dragged zones as they were at the press
    MenuTarget opened;                                 // what the last zone menu opened on

private:
    void drawInto (juce::Image& image, float scale);

    float keyWidth() const { return (float) getWidth() / 128.0f; }
    float zoneHeight() const { return juce::jmax ((float) getHeight() - labelStrip, 1.0f); }

    // Kept between paints: the same size and the same box shapes come again and again.
    juce::Image canvas;
    BoxRaster raster;

    JUCE_DECLARE_NON_COPYABLE (MapView)
};

} // namespace smpui
