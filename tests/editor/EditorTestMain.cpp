#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Every run gets a fresh home and config folder, so the user's own
    // library, looks and settings are never read or written.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("morvin-editor-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Under CTest the display comes from the shared virtual display the test
    // fixture started; its number is in the file named here.
    if (const char* file = std::getenv ("MORVIN_DISPLAY_FILE"))
    {
        const auto display = juce::File (file).loadFileAsString().trim();
        if (display.isNotEmpty())
            setenv ("DISPLAY", (":" + display).toRawUTF8(), 1);
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
