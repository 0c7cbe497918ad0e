#pragma once

// The click that opens a context menu: the right button, or the left button
// with Ctrl held (the framework's own test knows only the right button here).

#include <juce_gui_basics/juce_gui_basics.h>

namespace smpui
{

inline bool isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || (mods.isLeftButtonDown() && mods.isCtrlDown());
}

inline bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return isPopupClick (e.mods);
}

} // namespace smpui
