#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

// A host plays on its audio thread and may save the state on a thread of its
// own while the message thread edits, loads, opens, undoes and restores. Run
// under ThreadSanitizer (and AddressSanitizer) this shows any race between
// them; in a plain build it still checks that every save is whole.

namespace
{
    // Pumps the message loop until `done` holds; the cap only guards against a hang.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 300000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        return done();
    }

    float noise (int, int i)
    {
        auto x = (juce::uint32) i * 2654435761u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        return (float) (x & 0xffff) / 65536.0f - 0.5f;
    }
}

TEST (HostThreads, StateSavesWhileTheMessageThreadEditsAndTheAudioThreadPlays)
{
    morvin_test::TempFolder tmp { "host-threads" };
    juce::StringArray wavs;

    for (int i = 0; i < 4; ++i)
    {
        const auto f = tmp.dir.getChildFile ("Kit/hit " + juce::String (i) + ".wav");
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (morvin_test::writeWav (f, morvin_test::makeAudio (1, 3000 + 500 * i, noise)));
        wavs.add (f.getFullPathName());
    }

    const auto sfz = tmp.dir.getChildFile ("piano.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=" + wavs[0] + " lokey=40 hikey=80\n"));

    SampleQuarnProcessor p;
    p.prepareToPlay (48000.0, 512);

    const auto own = tmp.dir.getChildFile ("own.morvinsampler");
    ASSERT_TRUE (p.saveInstrument (own, false));
    juce::MemoryBlock startState;
    p.getStateInformation (startState);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, saves { 0 }, badSaves { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; ! stop.load(); ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 36 + i % 48, (juce::uint8) 100), (i * 37) % 512);
            midi.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 36 + (i + 40) % 48), (i * 11) % 512);
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread saver ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

            if (xml == nullptr || ! xml->hasTagName ("SAMPLEQUARNSTATE") || xml->getChildByName ("SampleQuarn") == nullptr
                || xml->getChildByName ("Controls") == nullptr)
                ++badSaves;

            ++saves;
        }
    });

    for (int round = 0; round < 24; ++round)
    {
        // An edit, merged or not, and its undo and redo.
        auto copy = std::make_shared<smp::Instrument> (*p.current);
        copy->name = "edit " + juce::String (round);

        for (auto& z : copy->zones)
            z.tune = (float) round;

        p.commit (copy, round % 2 == 0 ? 0 : 7);
        p.undo();
        p.redo();

        // What the editor writes directly.
        p.currentLayer = round % 8;
        p.currentFile = tmp.dir.getChildFile ("song " + juce::String (round) + ".morvinsampler").getFullPathName();
        p.setValue ("volume", -(float) round);

        // Opening each kind of file, and a restored host state.
        switch (round % 4)
        {
            case 0: EXPECT_EQ (p.openFile (sfz), ""); break;
            case 1: EXPECT_EQ (p.openFile (own), ""); break;
            case 2: EXPECT_EQ (p.openFile (tmp.dir.getChildFile ("Kit")), ""); break;
            default: p.setStateInformation (startState.getData(), (int) startState.getSize()); break;
        }

        // A batch on the loader thread, placed when the message loop runs;
        // the timer reclaims and purges meanwhile.
        p.addFilesAsync (wavs, round % 8, -1);
        EXPECT_TRUE (pumpUntil ([&] { return ! p.loading.load(); }));
    }

    // Every thread has done its share before they stop.
    EXPECT_TRUE (pumpUntil ([&] { return blocks.load() > 50 && saves.load() > 50; }));
    stop = true;
    audio.join();
    saver.join();

    EXPECT_EQ (badSaves.load(), 0);
}
