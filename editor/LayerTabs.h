#pragma once

// The eight layer tabs above the key map: choose the layer the editor works
// on, mute (a host parameter) and solo it, name it, empty it.

#include "editor/Ctx.h"

namespace smpui
{

class LayerTabs : public juce::Component
{
public:
    static constexpr int menuRename = 1;
    static constexpr int menuEmpty = 2;

    // What a press at (x, y) on a strip `width` wide lands on.
    enum class Spot { tab, mute, solo };

    explicit LayerTabs (Ctx& c);
    ~LayerTabs() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Opens the name prompt for a layer.
    void rename (int layer);

    static int tabAt (int x, int width);
    static Spot spotAt (int x, int y, int width);

    // The tab menu of a layer, and the action on its result (0, dismissed, does nothing).
    juce::PopupMenu buildMenu (int layer) const;
    void menuChosen (int layer, int result);

    // Removes every zone of the layer and resets its settings, as one undo step.
    void emptyLayer (int layer);

    // Where tab t of a strip width by height writes its caption, and in what font.
    static juce::Rectangle<float> captionArea (int t, int width, int height);
    static juce::Font captionFont();

    bool isMuted (int layer) const;
    bool isSoloed (int layer) const;

    Ctx& ctx;

private:
    void toggleMute (int layer);
    void toggleSolo (int layer);

    JUCE_DECLARE_NON_COPYABLE (LayerTabs)
};

} // namespace smpui
