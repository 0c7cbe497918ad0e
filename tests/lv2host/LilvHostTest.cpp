#include "LilvHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The built LV2 bundle, loaded and played the way a host does it.

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr float silence = 1.0e-5f;
    constexpr float sound = 1.0e-3f;

    std::string text (const LilvNode* node)
    {
        return node != nullptr && lilv_node_as_string (node) != nullptr ? lilv_node_as_string (node) : "";
    }

    struct Lv2Plugin : ::testing::Test
    {
        lv2host::Host host { MORVIN_LV2_BUNDLE, MORVIN_LV2_URI };

        std::unique_ptr<lv2host::Instance> make()
        {
            return std::make_unique<lv2host::Instance> (host, rate, host.maxBlock);
        }

        // RMS over the blocks after a note-on of middle C at the block's start.
        static float playNote (lv2host::Instance& instance, int blocks = 8)
        {
            const float first = instance.run (block, { lv2host::Event::noteOn (0, 60, 100) });
            const float rest = instance.runSilent (blocks - 1, block);
            instance.run (block, { lv2host::Event::noteOff (0, 60) });
            return std::max (first, rest);
        }

        struct StateDeleter { void operator() (LilvState* s) const { lilv_state_free (s); } };
        using StatePtr = std::unique_ptr<LilvState, StateDeleter>;
    };
}

TEST_F (Lv2Plugin, BundleDescribesThePluginAndItsMaker)
{
    const auto* plugin = host.plugin();
    ASSERT_NE (plugin, nullptr) << "no plug-in " << MORVIN_LV2_URI << " in " << MORVIN_LV2_BUNDLE;
    EXPECT_TRUE (lilv_plugin_verify (plugin));

    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_EQ (text (name), "Morvin Sampler");
    lilv_node_free (name);

    LilvNode* author = lilv_plugin_get_author_name (plugin);
    EXPECT_EQ (text (author), "Halden");
    lilv_node_free (author);

    // An empty or bare address reads as a file beside the bundle; a mail
    // address has to be a mailto: URI.
    LilvNode* mail = lilv_plugin_get_author_email (plugin);

    if (mail != nullptr)
    {
        const auto address = text (mail);
        EXPECT_EQ (address.rfind ("mailto:", 0), 0u) << address;
        EXPECT_NE (address.find ('@'), std::string::npos) << address;
        EXPECT_EQ (address.find ("file:"), std::string::npos) << address;
    }

    lilv_node_free (mail);

    LilvNode* homepage = lilv_plugin_get_author_homepage (plugin);
    EXPECT_EQ (text (homepage), "https://halden.audio");
    lilv_node_free (homepage);
}

TEST_F (Lv2Plugin, NotesSoundAndParametersAct)
{
    auto instance = make();
    ASSERT_TRUE (instance->valid());

    EXPECT_LT (instance->runSilent (4, block), silence) << "silent before any note";

    // Muted first: a note played earlier would leave its reverb tail.
    instance->run (block, { lv2host::Event::set (0, "lmute1", 1.0f) });
    EXPECT_LT (playNote (*instance), silence) << "layer A muted";

    instance->run (block, { lv2host::Event::set (0, "lmute1", 0.0f) });
    EXPECT_GT (playNote (*instance), sound) << "a note sounds";

    instance->run (block, { lv2host::Event::set (0, "volume", -60.0f) });
    EXPECT_LT (playNote (*instance), silence) << "volume at its bottom is off";

    instance->run (block, { lv2host::Event::set (0, "volume", 0.0f) });
    EXPECT_GT (playNote (*instance), sound) << "volume back up";
}

TEST_F (Lv2Plugin, StateRestoresIntoAFreshInstance)
{
    auto first = make();
    ASSERT_TRUE (first->valid());
    first->run (block, { lv2host::Event::set (0, "volume", -60.0f), lv2host::Event::set (0, "tune", 3.5f) });
    first->runSilent (2, block);
    const StatePtr saved { first->saveState() };
    ASSERT_NE (saved, nullptr);
    first.reset();

    auto second = make();
    ASSERT_TRUE (second->valid());
    second->restoreState (saved.get());
    second->runSilent (2, block);   // the master gain glides to the restored volume
    EXPECT_LT (playNote (*second), silence) << "the restored volume is off";

    const StatePtr again { second->saveState() };
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (lilv_state_equals (saved.get(), again.get())) << "a restored state saves as it came";

    second->run (block, { lv2host::Event::set (0, "volume", 0.0f) });
    EXPECT_GT (playNote (*second), sound);
}

// Hosts re-create instances all the time (a new sample rate, a loaded
// session). Each instance here gets notes and changes of every parameter up
// to shortly before it is freed, while the plug-in's message thread writes
// those changes into its parameter tree on a timer; how long the instance
// lives on after its last block varies over two of that timer's periods, so
// that the freeing meets the timer at all sorts of moments. Half the time
// another instance keeps the framework alive meanwhile.
TEST_F (Lv2Plugin, SurvivesHundredsOfInstancesComingAndGoing)
{
    constexpr int cycles = 150;
    int sounded = 0;
    std::mt19937 random (7);

    const auto automate = [&random] (lv2host::Instance& instance, int cycle)
    {
        const float wobble = (float) (cycle % 7) / 7.0f;
        std::vector<lv2host::Event> events;

        for (int i = 1; i <= 8; ++i)
        {
            events.push_back (lv2host::Event::set (i, "macro" + std::to_string (i), wobble));
            events.push_back (lv2host::Event::set (i, "lvol" + std::to_string (i), -6.0f * wobble));
            events.push_back (lv2host::Event::set (i, "lmute" + std::to_string (i), 0.0f));
        }

        for (int i = 1; i <= 4; ++i)
            events.push_back (lv2host::Event::set (20, "fxmix" + std::to_string (i), 1.0f - wobble));

        // The attack stays put: a slow one would keep the next note quiet.
        for (const char* id : { "tune", "release", "tone", "reso" })
            events.push_back (lv2host::Event::set (30, id, wobble - 0.5f));

        events.push_back (lv2host::Event::set (40, "volume", -3.0f * wobble));
        events.push_back (lv2host::Event::noteOn (100, 64, 90));
        instance.run (block, events);

        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 40000) (random)));
    };

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        auto first = make();
        ASSERT_TRUE (first->valid()) << "cycle " << cycle;
        sounded += playNote (*first, 4) > sound ? 1 : 0;
        automate (*first, cycle);
        const StatePtr saved { first->saveState() };
        ASSERT_NE (saved, nullptr) << "cycle " << cycle;

        std::unique_ptr<lv2host::Instance> second;

        if (cycle % 2 == 0)
        {
            second = make();
            automate (*first, cycle);
            first.reset();
        }
        else
        {
            automate (*first, cycle);
            first.reset();
            second = make();
        }

        ASSERT_TRUE (second->valid()) << "cycle " << cycle;
        second->restoreState (saved.get());
        sounded += playNote (*second, 4) > sound ? 1 : 0;
        automate (*second, cycle);
    }

    EXPECT_EQ (sounded, 2 * cycles) << "every instance played its note";
}
