/*
 * Writes to a free path at once, and to an existing file only after a yes. confirm hands the
 * question to the given Ask and writes from the answer callback, which may run after confirm has
 * returned, so the callback holds its own copies of the target and the writer.
 */
#include "editor/SaveTarget.h"

namespace smpui
{

juce::File SaveTarget::fileFor (const juce::File& chosen, const juce::String& extension)
{
    return chosen.withFileExtension (extension);
}

juce::String SaveTarget::question (const juce::File& target)
{
    return "\"" + target.getFileName() + "\" already exists in " + target.getParentDirectory().getFileName()
         + ". Replace it?";
}

SaveTarget::Ask SaveTarget::alertAsk (juce::Component* parent)
{
    juce::Component::SafePointer<juce::Component> safe (parent);

    return [safe] (const juce::String& text, std::function<void (bool)> answer)
    {
        // Built when the question is put, so a parent deleted since alertAsk gives null here, not
        // a dangling pointer.
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle ("Replace the file?")
                                 .withMessage (text)
                                 .withButton ("Replace")
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (safe.getComponent());

        // Replace, the first button, gives 1; Cancel gives 0.
        juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result) { answer (result == 1); });
    };
}

void SaveTarget::confirm (const juce::File& target, const Ask& ask, Write write)
{
    if (! target.existsAsFile())
    {
        write (target);
        return;
    }

    // Without a way to ask, an existing file is never replaced.
    if (ask == nullptr)
        return;

    ask (question (target), [target, write = std::move (write)] (bool replace)
    {
        if (replace)
            write (target);
    });
}

} // namespace smpui
