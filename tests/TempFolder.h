#pragma once

// A fresh folder under the temp dir, removed again with its contents. The
// name is unique across processes, so tests can run in parallel.

#include <juce_core/juce_core.h>

namespace morvin_test
{

struct TempFolder
{
    explicit TempFolder (const juce::String& prefix = "morvin-test")
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (prefix + "-" + juce::Uuid().toString()))
    {
        dir.createDirectory();
    }

    ~TempFolder() { dir.deleteRecursively(); }

    // An empty file at `relative`, with its folders.
    juce::File make (const juce::String& relative) const
    {
        auto f = dir.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.create();
        return f;
    }

    juce::File dir;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

} // namespace morvin_test
