/*
 * Checks how a save picks its file name and when it may overwrite. A chosen name first gets the
 * wanted extension; confirm() then writes at once if the path is free, and otherwise asks and
 * waits for a yes.
 */
#include "TempFolder.h"

#include "editor/SaveTarget.h"

#include <gtest/gtest.h>

namespace
{

// An extension already there is replaced, not added to, so groove.wav doesn't become
// groove.wav.mid.
TEST (SaveTarget, TheExtensionGoesOnBeforeAnything)
{
    const juce::File folder ("/music");
    struct Case { const char* chosen; const char* target; };
    const Case cases[] {
        { "groove", "groove.mid" }, { "groove.mid", "groove.mid" }, { "groove.MID", "groove.mid" },
        { "groove.wav", "groove.mid" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (smpui::SaveTarget::fileFor (folder.getChildFile (c.chosen), ".mid").getFileName(), juce::String (c.target))
            << c.chosen;
}

TEST (SaveTarget, AsksOnlyWhenAFileIsInTheWayAndWritesOnlyOnYes)
{
    morvin_test::TempFolder folder { "morvin-save-target" };
    const auto target = folder.dir.getChildFile ("take.mid");
    juce::StringArray questions;
    int writes = 0;
    bool answer = false;

    // The reply comes before ask returns, so writes can be checked straight after confirm().
    const smpui::SaveTarget::Ask ask = [&] (const juce::String& q, std::function<void (bool)> reply)
    {
        questions.add (q);
        reply (answer);
    };
    const auto write = [&] (const juce::File& f) { EXPECT_EQ (f, target); ++writes; };

    smpui::SaveTarget::confirm (target, ask, write);
    EXPECT_EQ (writes, 1);
    EXPECT_TRUE (questions.isEmpty());

    // From here on the file exists, so confirm() has to ask.
    ASSERT_TRUE (target.replaceWithText ("x"));
    smpui::SaveTarget::confirm (target, ask, write);
    EXPECT_EQ (writes, 1) << "a no keeps the file";
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains ("\"take.mid\""));

    answer = true;
    smpui::SaveTarget::confirm (target, ask, write);
    EXPECT_EQ (writes, 2);

    smpui::SaveTarget::confirm (target, nullptr, write);
    EXPECT_EQ (writes, 2) << "without a way to ask, nothing is replaced";
}

} // namespace
