#include "AllocCounter.h"
#include "VoiceTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace voicetest;

namespace
{
    // Classic and Stretch layers, filters and rows, so that every path of a voice runs.
    smp::Instrument busyInstrument()
    {
        smp::Instrument inst;
        inst.poly = 64;
        inst.layers[1].mode = 1;
        inst.layers[1].grain = 10.0f;
        inst.layers[0].filter = 2;
        inst.layers[1].filter = 5;
        inst.layers[0].ampEnv.r = 0.05f;
        inst.mods[0] = { 1, 4, 0.3f };
        inst.mods[1] = { 2, 1, 0.1f };
        inst.mods[2] = { 9, 3, 0.5f };
        inst.mods[3] = { 4, 6, 0.2f };
        inst.lfos[1].shape = 6;
        inst.lfos[1].rate = 30.0f;

        auto a = zoneFor (sineSample (220.0, 24000, 0.3f, 44100.0, 2));
        a.loop = 1;
        a.ls = 1000;
        a.le = 20000;
        a.xfade = 500;
        auto b = zoneFor (sineSample (330.0, 12000), 1);
        auto c = zoneFor (sineSample (110.0, 6000), 0);
        c.rev = true;
        inst.zones = { a, b, c };
        return inst;
    }
}

TEST (VoiceAlloc, ProcessAllocatesNothingWhileVoicesStartStealAndEnd)
{
    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (rate);
    engine->setInstrument (std::make_shared<const smp::Instrument> (busyInstrument()));

    constexpr int blocks = 400, n = 256;
    std::vector<juce::MidiBuffer> midi ((size_t) blocks);

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 6; ++i)
        {
            const int note = 30 + (b * 7 + i * 13) % 70;
            const auto on = juce::MidiMessage::noteOn (1 + i % 3, note, (juce::uint8) (40 + i * 10));
            midi[(size_t) b].addEvent (on, (i * 41) % n);

            if (b % 3 == 0)
                midi[(size_t) b].addEvent (juce::MidiMessage::noteOff (1 + i % 3, 30 + ((b - 3) * 7 + i * 13) % 70), 200);
        }

        midi[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 20 < 10 ? 127 : 0), 10);
        midi[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, (b * 100) % 16384), 20);

        if (b % 50 == 49)
            midi[(size_t) b].addEvent (juce::MidiMessage::allNotesOff (1), 128);
    }

    std::vector<float> l ((size_t) n), r ((size_t) n);
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    const smp::Controls controls;
    int peakVoices = 0;

    {
        morvin_test::AllocCounter counter;

        for (int b = 0; b < blocks; ++b)
        {
            if (b == 200)
                engine->pushKey ({ 64, 0.8f });

            engine->process (left, right, 1, n, midi[(size_t) b], controls);
            peakVoices = std::max (peakVoices, engine->activeVoices.load());
        }

        EXPECT_EQ (counter.count(), 0u);
        EXPECT_EQ (counter.frees(), 0u);
    }

    EXPECT_EQ (peakVoices, 64);   // the run did reach the hard steal
}

TEST (VoiceAlloc, ProcessNeverWaitsForTheHandOffLock)
{
    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (rate);
    engine->setInstrument (std::make_shared<const smp::Instrument> (busyInstrument()));

    std::vector<float> l (256), r (256);
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    const smp::Controls controls;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    engine->process (left, right, 1, 256, midi, controls);   // takes the instrument

    std::atomic<bool> done { false };
    engine->swapLock.enter();   // a door holding the lock for a long time

    std::thread audio ([&]
    {
        juce::MidiBuffer more;
        more.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);

        for (int i = 0; i < 100; ++i)
            engine->process (left, right, 1, 256, i == 0 ? more : juce::MidiBuffer(), controls);

        done = true;
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (! done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const bool finishedWhileLocked = done;
    engine->swapLock.exit();
    audio.join();

    EXPECT_TRUE (finishedWhileLocked);

    // The note of the locked blocks started and still sounds on its looping zone.
    const bool playing = std::any_of (engine->voices.begin(), engine->voices.end(),
                                      [] (const auto& v) { return v.active && v.note == 64; });
    EXPECT_TRUE (playing);
}
