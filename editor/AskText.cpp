/*
 * Opens a modal window without blocking the caller, which gets its answer later through the
 * callback; the window deletes itself once dismissed.
 */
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

    w->enterModalState (true, juce::ModalCallbackFunction::create ([w, done = std::move (done)] (int result)
                                                                   {
                                                                       // The window is deleted only after this callback
                                                                       // returns, so its text can still be read here.
                                                                       // Cancel gives 0, and an empty `done` is skipped.
                                                                       const auto text = w->getTextEditorContents ("t").trim();
                                                                       if (result == 1 && done)
                                                                           done (text);
                                                                   }),
                        true);
}

} // namespace smpui
