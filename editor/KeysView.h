#pragma once

// The on-screen keyboard strip under the key map: plays notes into the engine
// from the mouse and lights the keys the engine reports held, from any source.

#include "editor/Ctx.h"

#include <array>
#include <cstdint>

namespace smpui
{

class KeysView : public juce::Component
{
public:
    explicit KeysView (Ctx& c);
    // A key still held when the editor closes would sound for ever: it is let go.
    ~KeysView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The key under x on a strip `width` wide, 0..127.
    static int keyAt (int x, int width);
    // The velocity for a pointer at height y on a strip `height` tall: louder lower down.
    static float velocityAt (float y, int height);

    bool isLit (int note) const;

    Ctx& ctx;
    std::array<uint32_t, 4> lit {};   // bit n % 32 of word n / 32: key n sounding
    int heldNote = -1;   // the key the mouse holds and has played, -1 none

private:
    void play (const juce::MouseEvent& e);
    void release();

    JUCE_DECLARE_NON_COPYABLE (KeysView)
};

} // namespace smpui
