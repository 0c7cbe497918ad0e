/*
 * Runs a table of marker and loop texts through smp::withAiffLoop and compares the resulting loop
 * points, loop count and first marker offset with the expected or original values.
 */
#include "processor/AiffLoop.h"

#include <gtest/gtest.h>

// The AIFF reader's values written as "key=value" pairs separated by spaces.

namespace
{
    // Each token splits at its first equals sign, and a key given twice keeps its last value.
    juce::StringPairArray valuesOf (const char* pairs)
    {
        juce::StringPairArray values;

        for (const auto& pair : juce::StringArray::fromTokens (pairs, " ", ""))
            values.set (pair.upToFirstOccurrenceOf ("=", false, false), pair.fromFirstOccurrenceOf ("=", false, false));

        return values;
    }
}

TEST (AiffLoop, TheSustainLoopRunsFromItsStartMarkerToJustBeforeItsEndMarker)
{
    // The trailing space lets a case append its own pairs directly.
    constexpr const char* markers = "Cue0Identifier=1 Cue0Offset=100 Cue1Identifier=2 Cue1Offset=500 NumCuePoints=2 ";

    // An empty start and end mean that no loop may come out.
    struct Case { const char* what; juce::String values; const char* start; const char* end; };
    // Loops name markers by identifier, not by position: end identifier 2 finds offset 500, so the
    // last looped frame is 499.
    const Case cases[] {
        { "forward", juce::String (markers) + "NumSampleLoops=2 Loop0Type=1 Loop0StartIdentifier=1 Loop0EndIdentifier=2",
          "100", "499" },
        { "back and forth, end marker listed first",
          "Cue0Identifier=9 Cue0Offset=700 Cue1Identifier=4 Cue1Offset=20 Loop0Type=2 Loop0StartIdentifier=4 Loop0EndIdentifier=9",
          "20", "699" },
        { "no looping", juce::String (markers) + "Loop0Type=0 Loop0StartIdentifier=1 Loop0EndIdentifier=2", "", "" },
        { "no instrument chunk", markers, "", "" },
        { "end marker missing", juce::String (markers) + "Loop0Type=1 Loop0StartIdentifier=1 Loop0EndIdentifier=3", "", "" },
        { "only a label and a comment name them",
          "CueLabel0Identifier=1 CueNote0Identifier=2 Loop0Type=1 Loop0StartIdentifier=1 Loop0EndIdentifier=2", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = valuesOf (c.values.toRawUTF8());
        const auto values = smp::withAiffLoop (before);
        // An absent key reads as an empty text, which matches the cases without a loop.
        EXPECT_EQ (values["Loop0Start"], c.start);
        EXPECT_EQ (values["Loop0End"], c.end);
        // A found loop sets the count to 1, even where "forward" came in with 2; otherwise the
        // count must stay as it was.
        EXPECT_EQ (values["NumSampleLoops"], juce::String (c.start).isEmpty() ? before["NumSampleLoops"] : "1");
        EXPECT_EQ (values["Cue0Offset"], before["Cue0Offset"]);
    }
}
