#pragma once

// The text prompt a test opened, keys typed into it as its window system hands
// them to its window, and a guard that closes it whatever the test's outcome.

#include "EditorTestKit.h"

namespace edtest
{

// The text prompt open now, if any.
inline juce::AlertWindow* openPrompt()
{
    auto* mcm = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < mcm->getNumModalComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (mcm->getModalComponent (i)))
            return w;
    return nullptr;
}

// A key into the window, which gives it to whatever there has the keyboard focus.
inline void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    if (auto* peer = window.getPeer())
        peer->handleKeyPress (key);
    else
        ADD_FAILURE() << "the window is not on the screen";
}

inline void type (juce::Component& window, const juce::String& text)
{
    for (const auto c : text)
        pressKey (window, juce::KeyPress ((int) c, {}, c));
}

// Closes a prompt still open when it goes, and waits until it has gone.
struct ClosesPrompts
{
    ClosesPrompts() = default;
    ~ClosesPrompts()
    {
        if (auto* w = openPrompt())
            w->exitModalState (0);
        waitFor ([] { return openPrompt() == nullptr; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // lets the window go
    }

    JUCE_DECLARE_NON_COPYABLE (ClosesPrompts)
};

} // namespace edtest
