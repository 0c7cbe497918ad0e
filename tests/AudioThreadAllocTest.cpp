#include "AllocCounter.h"
#include "VoiceTestKit.h"
#include "engine/SendFx.h"
#include "model/FactoryInstruments.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

// Everything the audio thread does through the processor, counted at the C
// allocator: MIDI of every kind, dense and in host blocks longer than the
// engine's, snapshots swapped under sounding voices with every effect type,
// and a voice that outlives every snapshot holding its sample.

namespace
{
    using Types = qd::SendFx;

    struct Counted
    {
        std::size_t allocations = 0, frees = 0;
        int blocks = 0;
    };

    // One host block on the audio side; nothing but the block is counted.
    void play (SampleQuarnProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int n, Counted& counted)
    {
        buffer.setSize (2, n, false, false, true);
        {
            morvin_test::AllocCounter counter;
            p.processBlock (buffer, midi);
            counted.allocations += counter.count();
            counted.frees += counter.frees();
        }
        ++counted.blocks;
        midi.clear();
    }

    // Random MIDI of every kind the engine acts on or ignores, timed anywhere
    // in the block and a little outside it.
    void addRandomMidi (juce::MidiBuffer& midi, juce::Random& rng, int n, int count)
    {
        std::vector<juce::uint8> sysex;

        for (int i = 0; i < count; ++i)
        {
            const int at = rng.nextInt ({ -16, n + 16 });
            const int channel = 1 + rng.nextInt (16);
            const int key = rng.nextInt (128);
            const int value = rng.nextInt (128);

            switch (rng.nextInt (12))
            {
                case 0:
                case 1:
                case 2: midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) (1 + rng.nextInt (127))), at); break;
                case 3: midi.addEvent (juce::MidiMessage::noteOff (channel, key), at); break;
                case 4: midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 0), at); break;
                case 5: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, key, value), at); break;
                case 6:
                {
                    static constexpr int controllers[] { 1, 64, 74, 120, 123, 7, 10, 11, 121, 0 };
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controllers[rng.nextInt (10)], value), at);
                    break;
                }
                case 7: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, value), at); break;
                case 8: midi.addEvent (juce::MidiMessage::pitchWheel (channel, rng.nextInt (16384)), at); break;
                case 9: midi.addEvent (juce::MidiMessage::programChange (channel, value), at); break;
                case 10:
                    // System exclusive, often longer than a message kept inline.
                    sysex.assign ((size_t) (1 + rng.nextInt (300)), (juce::uint8) value);
                    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), at);
                    break;
                default:
                {
                    static const juce::MidiMessage system[] { juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart(),
                                                              juce::MidiMessage::midiStop(), juce::MidiMessage::songPositionPointer (77),
                                                              juce::MidiMessage::quarterFrame (3, 5) };
                    midi.addEvent (system[rng.nextInt (5)], at);
                    break;
                }
            }
        }
    }

    // A burst of hundreds of notes inside one stretch of the block.
    void addBurst (juce::MidiBuffer& midi, juce::Random& rng, int from, int length, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const int at = from + rng.nextInt (length);
            const int key = 24 + rng.nextInt (80);
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, key, (juce::uint8) (20 + rng.nextInt (100))), at);
            midi.addEvent (juce::MidiMessage::noteOff (1 + i % 16, key), at + rng.nextInt (5));
        }
    }

    // Snapshot k of a set that uses every effect type, in Classic and
    // Stretch layers with filters, rows and LFOs, over samples of its own.
    smp::InstrumentPtr busySnapshot (int k)
    {
        smp::Instrument inst;
        inst.name = "busy " + juce::String (k);
        inst.poly = 64;
        inst.mpe = k % 2 == 1;
        inst.mono = k % 5 == 4;
        inst.layers[1].mode = 1;
        inst.layers[1].grain = 20.0f + 10.0f * (float) k;
        inst.layers[0].filter = 1 + k % 5;
        inst.layers[0].ampEnv.r = 0.05f;
        inst.layers[2].oneShot = true;
        inst.mods[0] = { 1, 4, 0.3f };
        inst.mods[1] = { 2, 1, 0.1f };
        inst.mods[2] = { 9, 3, 0.5f };
        inst.lfos[1].shape = k % 7;
        inst.lfos[1].rate = 12.0f;

        for (int slot = 0; slot < smp::Instrument::numFx; ++slot)
            inst.fx[(size_t) slot].type = (smp::Instrument::numFx * k + slot) % Types::numTypes;

        auto looped = voicetest::zoneFor (voicetest::sineSample (110.0 * (k + 1), 24000, 0.3f, 44100.0, 2), 0);
        looped.loop = 1 + k % 2;
        looped.ls = 1000;
        looped.le = 20000;
        looped.xfade = 300;
        auto stretched = voicetest::zoneFor (voicetest::sineSample (220.0, 12000), 1);
        auto shot = voicetest::zoneFor (voicetest::sineSample (330.0, 6000), 2);
        shot.rev = true;
        inst.zones = { looped, stretched, shot };
        return std::make_shared<const smp::Instrument> (std::move (inst));
    }

    int voicesPlaying (const SampleQuarnProcessor& p, const smp::SampleData* sample)
    {
        int count = 0;

        for (const auto& v : p.engine.voices)
            if (v.active && v.sample.get() == sample)
                ++count;

        return count;
    }
}

TEST (AudioThread, AllocatesAndFreesNothingWhateverTheMidiSnapshotsAndVoicesDo)
{
    SampleQuarnProcessor p;
    p.prepareToPlay (48000.0, 20000);
    p.setValue ("fxmix1", 0.8f);
    p.setValue ("fxmix3", 0.6f);

    juce::AudioBuffer<float> buffer (2, 20000);
    juce::MidiBuffer midi;
    juce::Random rng (20260117);
    Counted counted;

    // 1. A note of the start-up instrument, held by the pedal. Its built-in
    //    sound is held by that snapshot alone, not by the sample cache.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
    play (p, buffer, midi, 512, counted);

    const smp::SampleData* heldSample = nullptr;

    for (const auto& v : p.engine.voices)
        if (v.active)
            heldSample = v.sample.get();

    ASSERT_NE (heldSample, nullptr);
    std::weak_ptr<const smp::SampleData> held;

    for (const auto& z : p.current->zones)
        if (z.sample.get() == heldSample)
            held = z.sample;

    ASSERT_FALSE (held.expired());

    // 2. A restored host state replaces the instrument and its history; the
    //    timer releases the old snapshot. The voice still sounds, holding the
    //    sound's last reference.
    {
        SampleQuarnProcessor other;
        other.commit (std::make_shared<const smp::Instrument> (smp::factoryInstrument (1)), 0);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    play (p, buffer, midi, 256, counted);
    p.engine.reclaim();
    play (p, buffer, midi, 256, counted);
    ASSERT_EQ (voicesPlaying (p, heldSample), 1);
    ASSERT_EQ (held.use_count(), 1);

    // 3. The pedal lets go and the voice ends on the audio thread, in a block
    //    longer than the engine's. The sound lives on until the message thread
    //    drops it.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 5000);

    for (int i = 0; i < 200 && voicesPlaying (p, heldSample) > 0; ++i)
        play (p, buffer, midi, 6000, counted);

    ASSERT_EQ (voicesPlaying (p, heldSample), 0);
    EXPECT_FALSE (held.expired());
    p.engine.reclaim();
    EXPECT_TRUE (held.expired());

    // 4. Random MIDI of every kind with dense bursts in long blocks, while the
    //    message thread swaps snapshots that use all 22 effect types, undoes,
    //    restores and reclaims.
    std::vector<smp::InstrumentPtr> snapshots;

    for (int k = 0; k * smp::Instrument::numFx < Types::numTypes; ++k)
        snapshots.push_back (busySnapshot (k));

    std::vector<bool> typeHeard ((size_t) Types::numTypes, false);
    int swapsWithVoices = 0;
    juce::MemoryBlock saved;
    static constexpr int blockSizes[] { 32, 511, 4096, 4097, 8192, 10000, 17000 };

    for (int round = 0; round < 120; ++round)
    {
        const auto& next = snapshots[(size_t) round % snapshots.size()];

        if (p.engine.activeVoices.load() > 0)
        {
            ++swapsWithVoices;

            for (const auto& fx : next->fx)
                typeHeard[(size_t) fx.type] = true;
        }

        if (round % 17 == 16)
            p.setStateInformation (saved.getData(), (int) saved.getSize());
        else if (round % 11 == 10)
            p.undo();
        else
            p.commit (next, 0);

        if (round % 13 == 5)
            p.getStateInformation (saved);

        if (round % 3 == 0)
            p.engine.reclaim();

        for (int b = 0; b < 3; ++b)
        {
            const int n = blockSizes[(size_t) rng.nextInt ((int) std::size (blockSizes))];
            addRandomMidi (midi, rng, n, 40);

            if (n > smp::Engine::maxBlock && b == 1)
                addBurst (midi, rng, smp::Engine::maxBlock, std::min (n - smp::Engine::maxBlock, smp::Engine::maxBlock), 300);

            play (p, buffer, midi, n, counted);
        }
    }

    EXPECT_EQ (counted.allocations, 0u);
    EXPECT_EQ (counted.frees, 0u);
    EXPECT_GT (counted.blocks, 360);

    // The run did what it claims: swaps under sounding voices with every type.
    EXPECT_GT (swapsWithVoices, 100);

    for (int t = 0; t < Types::numTypes; ++t)
        EXPECT_TRUE (typeHeard[(size_t) t]) << "effect type " << t;

    // And the output stayed a number.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}
