#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

// A host plays on its audio thread and may save and restore the state on a
// thread of its own while the message thread edits, loads, opens, undoes and
// restores and the editor refreshes. Run under ThreadSanitizer (and
// AddressSanitizer) this shows any race between them; in a plain build it
// still checks that every save is whole and every restore is installed.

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

TEST (HostThreads, StateSavesAndRestoresWhileTheMessageThreadEditsAndTheAudioThreadPlays)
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

    // The editor's refresh cycle reads the processor on the message thread
    // every 33 ms while the loop below runs it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());

    std::atomic<bool> stop { false }, stopAudio { false };
    std::atomic<int> blocks { 0 }, saves { 0 }, badSaves { 0 }, restores { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; ! stopAudio.load(); ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 36 + i % 48, (juce::uint8) 100), (i * 37) % 512);
            midi.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 36 + (i + 40) % 48), (i * 11) % 512);
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // The host's own thread saves, and now and then restores what it saved
    // or the state it started with.
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

            if (xml == nullptr || ! xml->hasTagName ("SAMPLEQUARNSTATE") || xml->getChildByName ("SampleQuarn") == nullptr
                || xml->getChildByName ("Controls") == nullptr)
                ++badSaves;

            ++saves;

            if (i % 3 == 2)
            {
                const auto& again = i % 2 == 0 ? block : startState;
                p.setStateInformation (again.getData(), (int) again.getSize());
                ++restores;
            }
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

        // Long enough for the editor to refresh and the host's restores to be installed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    }

    // Every thread has done its share before they stop.
    EXPECT_TRUE (pumpUntil ([&] { return blocks.load() > 50 && saves.load() > 50 && restores.load() > 20; }));
    stop = true;
    host.join();

    // A last restore from another thread reaches the instrument once the
    // message thread runs, while audio still plays.
    auto last = std::make_shared<smp::Instrument> (*p.current);
    last->name = "restored last";
    SampleQuarnProcessor other;
    other.commit (last, 0);
    juce::MemoryBlock lastState;
    other.getStateInformation (lastState);
    std::thread ([&] { p.setStateInformation (lastState.getData(), (int) lastState.getSize()); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return p.current->name == "restored last"; }));
    EXPECT_TRUE (p.undoStack.empty());

    stopAudio = true;
    audio.join();
    editor.reset();
    EXPECT_EQ (badSaves.load(), 0);
}
