#pragma once

// Where a save dialog's choice goes. The file format's extension goes on
// first, and only then is the user asked before a file that is already there
// is replaced, so the question names the file that will really be written.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace smpui
{

struct SaveTarget
{
    // Puts a yes/no question to the user and later calls `answer` with true
    // for "replace". The editor's own form is alertAsk; tests give their own.
    using Ask = std::function<void (const juce::String& question, std::function<void (bool)> answer)>;
    using Write = std::function<void (const juce::File& target)>;

    // The chosen file with its extension replaced by `extension` (".mid").
    static juce::File fileFor (const juce::File& chosen, const juce::String& extension);

    // The question asked before `target` is replaced.
    static juce::String question (const juce::File& target);

    // An asynchronous alert window with "Replace" (Return) and "Cancel"
    // (Escape), placed by `parent` while it lives.
    static Ask alertAsk (juce::Component* parent);

    // Calls `write` with `target` at once when no file is in its way;
    // otherwise asks first and writes only on a yes. A folder in the way is
    // not asked about: the write fails and says so itself.
    static void confirm (const juce::File& target, const Ask& ask, Write write);
};

} // namespace smpui
