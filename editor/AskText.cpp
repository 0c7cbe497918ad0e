#include "editor/AskText.h"

namespace smpui
{

void askText (juce::Component* parent, const juce::String& title, const juce::String& initial,
              std::function<void (const juce::String&)> done)
{
    auto* w = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, parent);
    w->addTextEditor ("t", initial);
    w->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The framework gives the buttons an explicit place in the window's focus
    // order, which puts them before the field, and the keys would go to OK.
    // In the same place the field, above them, comes first: whenever the
    // window takes the keys with no focus of its own to go back to (at once,
    // or when the window manager makes it active a little later) they go to
    // the field, its text selected, and a focus the user moved stays put.
    w->getTextEditor ("t")->setExplicitFocusOrder (1);

    w->enterModalState (true, juce::ModalCallbackFunction::create ([w, done = std::move (done)] (int result)
                                                                   {
                                                                       const auto text = w->getTextEditorContents ("t").trim();
                                                                       if (result == 1 && done)
                                                                           done (text);
                                                                   }),
                        true);
}

} // namespace smpui
