#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts destroy the processor on a thread of their own (the LV2 wrapper does
// it on the host's thread) while the message thread goes on running timers.
// The test runner's main thread is the message thread and keeps dispatching
// while a worker, playing the host, changes parameters and then destroys.

namespace
{
    void pumpWhile (const std::atomic<bool>& busy)
    {
        while (busy)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    // Host automation from the host's thread: the parameter tree's timer
    // then writes the new values into its value tree on the message thread.
    void automate (SampleQuarnProcessor& p, float amount)
    {
        for (const char* id : { "macro1", "volume", "tone", "fxmix2", "lvol3", "lmute5" })
            if (auto* param = p.apvts.getParameter (id))
                param->setValueNotifyingHost (amount);
    }

    // Stands in for anything slow that listens to the parameter tree on the
    // message thread (an editor's attachments): it is called from inside the
    // tree's timer, and it notes whether the processor was gone by the time
    // it returned.
    struct SlowListener : juce::ValueTree::Listener
    {
        std::atomic<bool>& destroyed;
        std::atomic<bool> entered { false };
        std::atomic<bool> goneUnderneath { false };

        explicit SlowListener (std::atomic<bool>& d) : destroyed (d) {}

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (entered.exchange (true))
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (60));

            if (destroyed)
                goneUnderneath = true;
        }
    };
}

TEST (ProcessorTeardown, WaitsForTheParameterTreeTimerToFinish)
{
    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> destroyed { false }, busy { true }, reached { false };
        SlowListener listener (destroyed);
        auto* p = new SampleQuarnProcessor();
        p->apvts.state.addListener (&listener);

        std::thread host ([&]
        {
            automate (*p, 0.7f);

            // Destroy while the message thread is inside the tree's timer.
            for (int i = 0; i < 5000 && ! listener.entered; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            reached = listener.entered.load();
            delete p;
            destroyed = true;
            busy = false;
        });

        pumpWhile (busy);
        host.join();

        ASSERT_TRUE (reached) << "round " << round << ": the parameter tree's timer never ran";
        EXPECT_FALSE (listener.goneUnderneath) << "round " << round
                                               << ": the processor went while its parameter tree's timer ran";
    }
}

// A background load ends with a completion on the message thread that maps
// the files and reports through the status callback. Here that callback is
// slow and the host destroys the processor meanwhile.
TEST (ProcessorTeardown, WaitsForALoaderCompletionToFinish)
{
    morvin_test::TempFolder tmp { "morvin-teardown" };
    juce::StringArray files;

    for (int i = 0; i < 4; ++i)
    {
        const auto f = tmp.dir.getChildFile ("tone " + juce::String (i) + ".wav");
        ASSERT_TRUE (morvin_test::writeWav (f, morvin_test::makeAudio (1, 4000)));
        files.add (f.getFullPathName());
    }

    for (int round = 0; round < 2; ++round)
    {
        std::atomic<bool> destroyed { false }, busy { true }, entered { false }, goneUnderneath { false };
        auto* p = new SampleQuarnProcessor();

        p->onStatus = [&] (const juce::String&)
        {
            entered = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (60));

            if (destroyed)
                goneUnderneath = true;
        };

        p->addFilesAsync (files, 0, -1);

        std::thread host ([&]
        {
            automate (*p, 0.3f);

            for (int i = 0; i < 10000 && ! entered; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            delete p;
            destroyed = true;
            busy = false;
        });

        pumpWhile (busy);
        host.join();

        ASSERT_TRUE (entered) << "round " << round << ": the load never completed";
        EXPECT_FALSE (goneUnderneath) << "round " << round << ": the processor went while its loader's completion ran";
    }
}
