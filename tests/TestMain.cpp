/*
 * Runs the GoogleTest suite inside a JUCE session, with one extra listener attached throughout.
 */
#include "FreshHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    morvin_test::FreshHome homes ("morvin-test-home-");
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append (&homes);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    // The list deletes listeners it still owns, and this one lives on the stack.
    listeners.Release (&homes);
    return result;
}
