#pragma once

// Gives every test a home and config folder of its own, made as it starts and
// removed as it ends: no test reads the library, look or settings another
// left behind, whatever the order or the process, and the user's own are
// never read or written.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace morvin_test
{

class FreshHome : public ::testing::EmptyTestEventListener
{
public:
    // Homes go into a folder of this run's own under the system's temporary folder.
    explicit FreshHome (const juce::String& prefix)
        : runFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile (prefix + juce::Uuid().toString()))
    {
        runFolder.createDirectory();
        use (runFolder.getChildFile ("outside-tests"));
    }

    ~FreshHome() override { runFolder.deleteRecursively(); }

    void OnTestStart (const ::testing::TestInfo&) override { use (runFolder.getChildFile (juce::String (++tests))); }
    void OnTestEnd (const ::testing::TestInfo&) override { home.deleteRecursively(); }

private:
    void use (const juce::File& folder)
    {
        home = folder;
        home.getChildFile (".config").createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    juce::File runFolder, home;
    int tests = 0;
};

} // namespace morvin_test
