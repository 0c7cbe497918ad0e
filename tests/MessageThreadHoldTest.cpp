#include "processor/MessageThreadHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The test runner's main thread is the message thread.

namespace
{
    void pumpWhile (const std::atomic<bool>& busy)
    {
        while (busy)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}

TEST (MessageThreadHold, OnTheMessageThreadHoldsAtOnceAndBlocksNothing)
{
    smp::MessageThreadHold hold;
    EXPECT_TRUE (hold.hold());

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });

    for (int i = 0; i < 500 && ! ran; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    EXPECT_TRUE (ran) << "holding from the message thread itself parks nothing";
}

TEST (MessageThreadHold, FromAnotherThreadParksTheMessageLoopUntilReleased)
{
    std::atomic<bool> busy { true }, held { false }, lockedHere { false };
    std::atomic<int> step { 0 }, asyncRanAtStep { -1 };

    std::thread worker ([&]
    {
        smp::MessageThreadHold hold;
        held = hold.hold();
        lockedHere = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();

        juce::MessageManager::callAsync ([&] { asyncRanAtStep = step.load(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        step = 1;
        hold.release();
        step = 2;
        busy = false;
    });

    pumpWhile (busy);
    worker.join();

    for (int i = 0; i < 500 && asyncRanAtStep < 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    EXPECT_TRUE (held);
    EXPECT_TRUE (lockedHere) << "the holder counts as holding the message manager";
    EXPECT_GE (asyncRanAtStep.load(), 1) << "a message posted while held waits until the hold ends";
}

// A message thread that waits for the holder itself would never come: the
// holder gives up after its wait instead of hanging, and the message it left
// behind does not park the message thread once that comes back.
TEST (MessageThreadHold, GivesUpWhenTheMessageThreadNeverComes)
{
    std::atomic<bool> held { true };

    std::thread worker ([&]
    {
        smp::MessageThreadHold hold (200);
        held = hold.hold();
    });

    worker.join();   // the message thread waits here, dispatching nothing
    EXPECT_FALSE (held);

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });

    for (int i = 0; i < 500 && ! ran; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    EXPECT_TRUE (ran) << "the message loop runs on past the abandoned hold";
}
