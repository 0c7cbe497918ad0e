/*
 * Raises SIGTERM and SIGINT in the test process itself and checks that a live smp::QuitSignals
 * turns them into calls made later from the message loop. Each test hands the watcher a recorder
 * from Calls, raises a signal and then runs the loop until the count moves. Signal handlers belong
 * to the whole process, so each watcher lives in a scope that ends before the next one is made.
 */
#include "plugin/QuitSignals.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>

// The test runner's main thread is the message thread.

namespace
{
    std::atomic<int> earlierHandlerCalls { 0 };
    void earlierHandler (int) { ++earlierHandlerCalls; }

    void pump (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // The recorder captures this, so a Calls object has to outlive the watcher holding its
    // callback; declared first, it is destroyed last.
    struct Calls
    {
        int count = 0;
        bool onMessageThread = true;

        std::function<void()> recorder()
        {
            return [this]
            {
                ++count;
                onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            };
        }
    };

    // Gives up after 1000 steps of 2 ms, so a call that never comes fails in about two seconds
    // instead of hanging.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            pump (2);

        return done();
    }
}

TEST (QuitSignals, EachSignalBecomesACallOnTheMessageThread)
{
    for (int sig : { SIGTERM, SIGINT })
    {
        Calls calls;
        smp::QuitSignals watcher (calls.recorder());
        ASSERT_TRUE (watcher.isWatching());

        std::raise (sig);
        EXPECT_EQ (calls.count, 0) << sig << ": nothing runs inside the handler";

        EXPECT_TRUE (pumpUntil ([&] { return calls.count > 0; })) << sig;
        // Leaves time for an unwanted second call to show up.
        pump (20);
        EXPECT_EQ (calls.count, 1) << sig;
        EXPECT_TRUE (calls.onMessageThread) << sig;
    }
}

TEST (QuitSignals, SignalsArrivingTogetherMakeOneCall)
{
    Calls calls;
    smp::QuitSignals watcher (calls.recorder());

    std::raise (SIGTERM);
    std::raise (SIGINT);
    std::raise (SIGTERM);

    EXPECT_TRUE (pumpUntil ([&] { return calls.count > 0; }));
    pump (20);
    EXPECT_EQ (calls.count, 1);

    std::raise (SIGTERM);
    EXPECT_TRUE (pumpUntil ([&] { return calls.count > 1; })) << "a later signal calls again";
}

TEST (QuitSignals, TheEarlierHandlersComeBack)
{
    for (int sig : { SIGTERM, SIGINT })
    {
        struct sigaction earlier {}, saved {};
        earlier.sa_handler = earlierHandler;
        sigemptyset (&earlier.sa_mask);
        sigaction (sig, &earlier, &saved);
        earlierHandlerCalls = 0;

        {
            Calls calls;
            smp::QuitSignals watcher (calls.recorder());
            std::raise (sig);
            EXPECT_TRUE (pumpUntil ([&] { return calls.count > 0; })) << sig;
            EXPECT_EQ (earlierHandlerCalls.load(), 0) << sig << ": the watcher's handler replaces it";
        }

        // With the watcher gone this must reach earlierHandler; the default action would end the
        // test process.
        std::raise (sig);
        EXPECT_EQ (earlierHandlerCalls.load(), 1) << sig;
        sigaction (sig, &saved, nullptr);
    }
}
