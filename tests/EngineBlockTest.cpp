/*
 * Drives smp::Engine block by block and checks how a block treats posted instruments, the panic
 * flag, queued keys, MIDI, the master volume and the preview. Tests hand work over through
 * setInstrument, pushKey, audition or the MIDI buffer; process picks it up at the next block, and
 * the results are read from the output buffers or straight from the engine's members. A block
 * without an instrument is silent and leaves panic and queued keys waiting, so tests that need
 * notes to act post one before they run. A replaced snapshot stays in the engine until reclaim or
 * a later post releases it.
 */
#include "AllocCounter.h"
#include "engine/GainRamp.h"
#include "engine/Hermite.h"
#include "engine/SampEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct EngineFixture : ::testing::Test
    {
        // Upper bound for the n given to run, since each buffer holds this many samples.
        static constexpr int maxN = 4096;

        std::unique_ptr<smp::Engine> engine = std::make_unique<smp::Engine>();
        // Two buffers per bus: bus b uses 2b and 2b + 1, so bus 3 is buffers 6 and 7. The
        // constructor stores raw pointers into them, which stay valid only while no buffer is
        // resized.
        std::vector<std::vector<float>> channels = std::vector<std::vector<float>> (16, std::vector<float> (maxN, 0.0f));
        std::array<float*, 8> left {}, right {};
        smp::Controls controls;
        juce::MidiBuffer midi;

        EngineFixture()
        {
            for (size_t b = 0; b < 8; ++b)
            {
                left[b] = channels[2 * b].data();
                right[b] = channels[2 * b + 1].data();
            }
            engine->prepare (48000.0);
        }

        // The MIDI buffer is emptied after each block, so an event is delivered once and must be
        // added again for the next run. At most 8 buses may be asked for, the size of the pointer
        // arrays.
        void run (int n, int busCount = 1)
        {
            engine->process (left.data(), right.data(), busCount, n, midi, controls);
            midi.clear();
        }

        // Posts a copy, so later edits to the caller's instrument do not reach the engine until it
        // is posted again.
        void post (const smp::Instrument& inst = {}) { engine->setInstrument (std::make_shared<const smp::Instrument> (inst)); }

        // Held notes are bits in 32-bit words: note 95 is word 2, bit 31, because 95 = 2 * 32 +
        // 31. The note must lie in 0 to 127.
        bool held (int note) const
        {
            return (engine->heldKeys[(size_t) (note / 32)].load() & (1u << (note % 32))) != 0;
        }

        // The values follow a slow sine. Channels after the first are scaled by -0.5, so swapping
        // left and right would change the result.
        static smp::SamplePtr rampSample (int frames, double rate, int numChannels = 1)
        {
            auto s = std::make_shared<smp::SampleData>();
            s->sampleRate = rate;
            s->buffer.setSize (numChannels, frames);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < frames; ++i)
                    s->buffer.setSample (ch, i, (float) std::sin (0.01 * i) * (ch == 0 ? 1.0f : -0.5f));
            return s;
        }
    };
}

TEST_F (EngineFixture, TwoPostsBeforeABlockOnlyTheSecondIsTaken)
{
    auto first = std::make_shared<const smp::Instrument>();
    auto second = std::make_shared<const smp::Instrument>();
    // Watches the first instrument without keeping it alive. Together with the move below, the
    // engine is its only owner.
    std::weak_ptr<const smp::Instrument> firstWatch = first;

    engine->setInstrument (std::move (first));
    engine->setInstrument (second);
    EXPECT_TRUE (firstWatch.expired()) << "the second post releases the first on the posting thread";

    run (64);
    EXPECT_EQ (engine->instrument, second);

    // The displaced slot is empty here; a later swap leaves the old snapshot for reclaim.
    auto third = std::make_shared<const smp::Instrument>();
    engine->setInstrument (third);
    run (64);
    EXPECT_EQ (engine->instrument, third);
    // The swap leaves the displaced snapshot in the pending slot, where reclaim can release it
    // outside the block.
    EXPECT_EQ (engine->pendingInstrument, second) << "the audio thread never drops a snapshot";

    engine->reclaim();
    EXPECT_EQ (engine->pendingInstrument, nullptr);
    // Only the test's own pointer is left, so the engine keeps no further reference.
    EXPECT_EQ (second.use_count(), 1);
}

TEST_F (EngineFixture, BlockWithoutInstrumentIsSilentAndKeepsPanicAndKeys)
{
    // A non-zero fill makes samples that were cleared differ from samples that were never touched.
    for (auto& ch : channels)
        std::fill (ch.begin(), ch.end(), 0.25f);

    engine->panic = true;
    ASSERT_TRUE (engine->pushKey ({ 60, 0.8f }));
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, 1.0f), 0);
    run (128);

    EXPECT_EQ (left[0][0], 0.0f);
    EXPECT_EQ (right[0][127], 0.0f);
    EXPECT_EQ (left[0][128], 0.25f) << "nothing past n is touched";
    EXPECT_TRUE (engine->panic.load());
    EXPECT_EQ (engine->keyFifo.getNumReady(), 1);
    EXPECT_FALSE (held (70)) << "MIDI of a silent block is dropped";

    // With an instrument the next block acts on both: panic first, then the keys.
    post();
    run (128);
    EXPECT_FALSE (engine->panic.load());
    EXPECT_EQ (engine->keyFifo.getNumReady(), 0);
    EXPECT_TRUE (held (60));
}

TEST_F (EngineFixture, PanicComesBeforeTheKeyboardQueueAndMidi)
{
    post();
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, 1.0f), 0);
    run (32);
    ASSERT_TRUE (held (50));

    // Pedal and stack depth are set by hand, with no notes behind them, so that any leftovers
    // would show after the panic.
    engine->sustain = true;
    engine->monoCount = 3;
    engine->panic = true;
    engine->pushKey ({ 61, 1.0f });
    engine->pushKey ({ 62, 1.0f });
    engine->pushKey ({ 61, 0.0f });
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 10);
    run (32);

    EXPECT_FALSE (held (50)) << "panic clears the held keys";
    EXPECT_FALSE (held (61)) << "on, then off, in queue order";
    EXPECT_TRUE (held (62));
    EXPECT_TRUE (held (64));
    EXPECT_FALSE (engine->sustain);
    // The stack was emptied first; the notes after the panic stand on it.
    ASSERT_EQ (engine->monoCount, 2);
    // Key 61 came and went, so 62 is at the bottom and the MIDI note 64 above it. This order shows
    // that the queue is emptied before MIDI is read.
    EXPECT_EQ (engine->monoNotes[0], 62);
    EXPECT_EQ (engine->monoNotes[1], 64);
}

TEST_F (EngineFixture, KeyboardQueueHoldsSixtyThree)
{
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE (engine->pushKey ({ i, 1.0f })) << i;

    // The 64th key is turned away and not stored; the later check on note 100 confirms that it
    // never arrives.
    EXPECT_FALSE (engine->pushKey ({ 100, 1.0f }));

    post();
    run (16);
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE (held (i)) << i;
    EXPECT_FALSE (held (100));

    // Wrapping around the ring keeps the order.
    for (int round = 0; round < 3; ++round)
    {
        // The 63 earlier keys and three rounds of 40 make 183 entries, more than the ring holds,
        // so it has to wrap. Each round is drained by run before the next, so 40 always fit.
        for (int i = 0; i < 40; ++i)
            engine->pushKey ({ i, 0.0f });
        run (16);
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE (held (i)) << i;
    EXPECT_TRUE (held (41));
}

TEST_F (EngineFixture, HeldKeyMaskAndAllNotesOff)
{
    post();
    // These notes sit at the edges of the 32-bit words: 0 and 31 in the first, 32 in the second,
    // 95 in the third and 127 in the last.
    for (int note : { 0, 31, 32, 95, 127 })
        midi.addEvent (juce::MidiMessage::noteOn (3, note, 0.5f), 5);
    midi.addEvent (juce::MidiMessage::noteOff (3, 31), 6);
    midi.addEvent (juce::MidiMessage::noteOn (3, 95, (juce::uint8) 0), 7);   // velocity 0 is a note-off
    run (64);

    // Note 31 was released, so only bit 0 is left here. Note 32 is bit 0 of the next word, 95 is
    // gone, and 127 is bit 31 of the last.
    EXPECT_EQ (engine->heldKeys[0].load(), 1u);
    EXPECT_EQ (engine->heldKeys[1].load(), 1u);
    EXPECT_EQ (engine->heldKeys[2].load(), 0u);
    EXPECT_EQ (engine->heldKeys[3].load(), 1u << 31);

    // In MIDI, 120 is all sound off and 123 is all notes off; both must clear the mask. The note
    // comes one sample earlier, so there is something to clear.
    for (int cc : { 120, 123 })
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 10, 0.5f), 0);
        engine->sustain = true;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 0), 1);
        run (64);
        for (const auto& w : engine->heldKeys)
            EXPECT_EQ (w.load(), 0u) << cc;
        EXPECT_TRUE (engine->sustain) << "all-notes-off leaves the pedal alone";
    }
}

TEST_F (EngineFixture, ControllersPressureAndBend)
{
    smp::Instrument inst;
    inst.bend = 12;
    post (inst);

    midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, 64), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (5, 127), 0);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 32), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (7, 16383), 0);
    run (32);

    EXPECT_FLOAT_EQ (engine->modWheel, 1.0f);
    EXPECT_FLOAT_EQ (engine->polyPressure[60], 32.0f / 127.0f);
    // The wheel has 14 bits with its centre at 8192, so the top value 16383 is 8191 steps up and
    // falls just short of the full 12.
    const float up = 8191.0f / 8192.0f * 12.0f;
    for (int ch = 1; ch <= 16; ++ch)
    {
        EXPECT_FLOAT_EQ (engine->slide[(size_t) ch], 64.0f / 127.0f) << ch;
        EXPECT_FLOAT_EQ (engine->pressure[(size_t) ch], 1.0f) << ch;
        EXPECT_FLOAT_EQ (engine->bend[(size_t) ch], up) << "without MPE one bend acts on every channel";
    }

    // The pedal switches between 63 and 64, so both sides of the limit are tried.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 64), 0);
    run (32);
    EXPECT_TRUE (engine->sustain);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 63), 0);
    run (32);
    EXPECT_FALSE (engine->sustain);

    // MPE: member channels keep their own values.
    inst.mpe = true;
    post (inst);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 74, 127), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (6, 0), 0);
    run (32);
    // A wheel value of 0 is the full way down. On a member channel that is -48, whatever range the
    // instrument sets.
    EXPECT_FLOAT_EQ (engine->bend[3], -48.0f);
    // Channel 4 got no bend since the switch to MPE and still has its earlier value, so posting an
    // instrument does not reset controllers.
    EXPECT_FLOAT_EQ (engine->bend[4], up);
    EXPECT_FLOAT_EQ (engine->slide[4], 1.0f);
    EXPECT_FLOAT_EQ (engine->slide[5], 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (engine->pressure[6], 0.0f);
    EXPECT_FLOAT_EQ (engine->pressure[7], 1.0f);

    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    run (32);
    EXPECT_FLOAT_EQ (engine->bend[1], -12.0f) << "the master channel keeps the instrument's range";
    EXPECT_FLOAT_EQ (engine->bend[3], -48.0f);
    EXPECT_FLOAT_EQ (engine->bend[2], up) << "members are left alone";
}

TEST_F (EngineFixture, EventsOutsideTheBlockAreClampedIntoIt)
{
    post();
    // Both positions lie beyond the 64 samples. Since run empties the buffer, a note left for a
    // later block would be lost.
    midi.addEvent (juce::MidiMessage::noteOn (1, 20, 1.0f), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 21, 1.0f), 5000);   // beyond n: after the audio
    run (64);
    EXPECT_TRUE (held (20));
    EXPECT_TRUE (held (21));
}

TEST_F (EngineFixture, MasterVolumeRampsToItsTargetOnTheLastSample)
{
    std::vector<float> l (100, 1.0f), r (100, 1.0f);
    smp::applyGainRamp (l.data(), r.data(), 100, 1.0f, 0.0f);
    // Sample i gets the gain after i + 1 of 100 steps, so the first is already at 0.99, the
    // fiftieth at 0.5, and the last exactly at the target.
    EXPECT_FLOAT_EQ (l[0], 0.99f);
    EXPECT_FLOAT_EQ (l[49], 0.5f);
    EXPECT_EQ (l[99], 0.0f);
    EXPECT_EQ (r[99], 0.0f);

    std::vector<float> one { 2.0f }, oneR { 2.0f };
    smp::applyGainRamp (one.data(), oneR.data(), 1, 0.3f, 0.7f);
    // With one sample the first step is also the last, so the target applies at once: 2 * 0.7 =
    // 1.4.
    EXPECT_FLOAT_EQ (one[0], 1.4f);

    post();
    controls.masterGain = 0.25f;
    run (256);
    EXPECT_FLOAT_EQ (engine->masterLevel, 0.25f);

    controls.masterGain = 0.5f;
    // There is no last sample on which to reach the target, so the level stays put as the starting
    // point of the next ramp.
    run (0);
    EXPECT_FLOAT_EQ (engine->masterLevel, 0.25f) << "a block of no samples changes nothing";
}

TEST_F (EngineFixture, PreviewPlaysAfterTheMasterVolumeAtSevenTenths)
{
    post();
    const auto sample = rampSample (2000, 44100.0, 2);
    engine->audition (sample);
    controls.masterGain = 0.0f;   // the preview ignores the volume
    run (256);

    const float* l = sample->buffer.getReadPointer (0);
    const float* r = sample->buffer.getReadPointer (1);
    // Source frames moved per output sample. Output sample 100 reads at 91.875, between two
    // frames, which is why the expected values are interpolated.
    const double step = 44100.0 / 48000.0;
    EXPECT_DOUBLE_EQ (step, 0.91875);

    for (int i : { 0, 1, 7, 100, 255 })
    {
        EXPECT_FLOAT_EQ (left[0][i], 0.7f * smp::hermite (l, 2000, i * step)) << i;
        EXPECT_FLOAT_EQ (right[0][i], 0.7f * smp::hermite (r, 2000, i * step)) << i;
    }

    // The position keeps its fraction between blocks: 256 * 0.91875 = 235.2.
    EXPECT_NEAR (engine->previewPos, 256 * step, 1.0e-9);
    const float expectedPeak = [&] {
        float m = 0.0f;
        for (int i = 0; i < 256; ++i)
            m = std::max ({ m, std::abs (left[0][i]), std::abs (right[0][i]) });
        return m;
    }();
    EXPECT_FLOAT_EQ (engine->peak.load(), expectedPeak);

    // The editor takes the peak; a quieter block raises it from 0 again.
    EXPECT_FLOAT_EQ (engine->peak.exchange (0.0f), expectedPeak);

    // An empty post stops it at once.
    engine->audition ({});
    run (64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (left[0][i], 0.0f);
}

TEST_F (EngineFixture, MonoPreviewPlaysOnBothSidesAndStopsAtItsEnd)
{
    post();
    // At the engine's own rate one frame is used per output sample, so 100 frames end well inside
    // the block.
    engine->audition (rampSample (100, 48000.0, 1));
    run (256);
    EXPECT_FLOAT_EQ (left[0][50], right[0][50]);
    EXPECT_NE (left[0][50], 0.0f);
    EXPECT_EQ (left[0][150], 0.0f) << "a finished preview is silent";
    EXPECT_NE (engine->preview, nullptr) << "and stays in its slot";
}

TEST_F (EngineFixture, ExtraBusesAreClearedOnlyWhenTheyGiveAudio)
{
    for (auto& ch : channels)
        std::fill (ch.begin(), ch.end(), 0.5f);

    post();
    // A bus without pointers must be skipped and not written to. Its buffers keep the fill value,
    // which shows that nothing reached them.
    left[3] = right[3] = nullptr;
    // Five buses are numbers 0 to 4, so bus 5, with buffers 10 and 11, must stay as it was.
    run (64, 5);

    EXPECT_EQ (left[1][10], 0.0f);
    EXPECT_EQ (right[4][63], 0.0f);
    EXPECT_EQ (channels[6][10], 0.5f) << "bus 3 gave no pointers";
    EXPECT_EQ (channels[10][10], 0.5f) << "bus 5 lies beyond the bus count";
}

TEST_F (EngineFixture, PublishedVoiceStateWithoutVoices)
{
    post();
    run (64);
    EXPECT_EQ (engine->activeVoices.load(), 0);
    EXPECT_EQ (engine->playPos.load(), -1);
}

TEST_F (EngineFixture, PrepareFallsBackTo48kAndClearsHeldKeys)
{
    post();
    midi.addEvent (juce::MidiMessage::noteOn (1, 5, 1.0f), 0);
    run (32);
    ASSERT_TRUE (held (5));

    // A rate of 0 cannot be used for timing, so the engine takes 48000 instead.
    engine->prepare (0.0);
    EXPECT_DOUBLE_EQ (engine->sampleRate, 48000.0);
    EXPECT_FALSE (held (5));

    engine->prepare (96000.0);
    EXPECT_DOUBLE_EQ (engine->sampleRate, 96000.0);
}

TEST_F (EngineFixture, ProcessAllocatesAndFreesNothing)
{
    // This list keeps a reference to each snapshot, so replacing one in the engine never destroys
    // it. Every second one has MPE on, so both ways of handling channels are counted.
    std::vector<std::shared_ptr<const smp::Instrument>> snapshots;
    for (int i = 0; i < 4; ++i)
    {
        smp::Instrument inst;
        inst.mpe = (i % 2) == 1;
        snapshots.push_back (std::make_shared<const smp::Instrument> (inst));
    }

    // At 0.91875 frames per sample this lasts about 106 of the 400 blocks, so blocks with a
    // running preview and with a finished one are both measured.
    engine->audition (rampSample (50000, 44100.0, 2));

    // A long SysEx must not be copied to the heap either.
    std::vector<juce::uint8> sysex (40, 0x11);

    size_t allocations = 0, frees = 0;
    for (int block = 0; block < 400; ++block)
    {
        engine->setInstrument (snapshots[(size_t) block % snapshots.size()]);

        if (block % 7 == 0)
            engine->reclaim();

        engine->pushKey ({ block % 128, (block % 2) ? 0.0f : 0.5f });
        if (block % 50 == 0)
            engine->panic = true;

        for (int e = 0; e < 16; ++e)
        {
            // Positions run from 0 to 511, so the note-off one later can fall on 512, just past
            // the block.
            const int pos = (block * 37 + e * 61) % 512;
            midi.addEvent (juce::MidiMessage::noteOn (1 + e % 16, (block + e) % 128, 0.7f), pos);
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + e % 16, 74, e * 8), pos);
            midi.addEvent (juce::MidiMessage::pitchWheel (1 + e % 16, e * 1000), pos);
            midi.addEvent (juce::MidiMessage::noteOff (1 + e % 16, (block + e + 3) % 128), pos + 1);
        }
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 128), 200);

        {
            // The counter lives only around process, because posting and filling the MIDI buffer
            // may allocate and are not under test.
            morvin_test::AllocCounter counter;
            engine->process (left.data(), right.data(), 8, 512, midi, controls);
            allocations += counter.count();
            frees += counter.frees();
        }
        midi.clear();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
}
