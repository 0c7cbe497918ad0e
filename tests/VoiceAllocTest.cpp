/*
 * Checks that the engine's audio call neither allocates, frees nor waits for a lock, and that
 * samples are released on the message thread. Instruments go in through setInstrument and are
 * taken up by a later process call. When a voice ends on a sample that its engine's current
 * instrument no longer holds, the reference is queued and dropped by reclaim. The tests play this
 * cycle through with notes, steals, fades and instrument changes, counting heap use around
 * process.
 */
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
        // Three zones with different traits: a stereo one with a crossfaded loop, one on layer 1,
        // and one played in reverse. The modulation rows and the faster LFO keep values moving
        // while the voices run.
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
        // The loop from 1000 to 20000 lies inside the 24000 frames, and the 500-frame crossfade
        // fits in the audio before its start.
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
    // All events are built before counting starts, because adding to a MidiBuffer can allocate and
    // would be blamed on the engine.
    std::vector<juce::MidiBuffer> midi ((size_t) blocks);

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 6; ++i)
        {
            // Spreads notes over 30 to 99: block 1, i = 2 gives 30 + 33 = 63. Six notes start per
            // block, at offsets 0 to 205.
            const int note = 30 + (b * 7 + i * 13) % 70;
            const auto on = juce::MidiMessage::noteOn (1 + i % 3, note, (juce::uint8) (40 + i * 10));
            midi[(size_t) b].addEvent (on, (i * 41) % n);

            // Each third block releases the notes of the block three before it. The other two
            // thirds get no note-off of their own, so voices pile up until slots must be stolen.
            // In block 0 the formula may give keys below 30, which are valid notes that are not
            // sounding.
            if (b % 3 == 0)
                midi[(size_t) b].addEvent (juce::MidiMessage::noteOff (1 + i % 3, 30 + ((b - 3) * 7 + i * 13) % 70), 200);
        }

        // The sustain pedal is down for ten blocks and up for the next ten, so note-offs arrive in
        // both states.
        midi[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 20 < 10 ? 127 : 0), 10);
        midi[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, (b * 100) % 16384), 20);

        if (b % 50 == 49)
            midi[(size_t) b].addEvent (juce::MidiMessage::allNotesOff (1), 128);
    }

    std::vector<float> l ((size_t) n), r ((size_t) n);
    // Only the first of eight output pairs is set and the rest are null, which matches the count
    // of 1 passed to process.
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    const smp::Controls controls;
    int peakVoices = 0;

    {
        // Lives only around the audio loop, so the setup above and the checks of the peak below
        // are not counted.
        morvin_test::AllocCounter counter;

        for (int b = 0; b < blocks; ++b)
        {
            // A key from outside the MIDI stream, pushed inside the counted part, so it may not
            // allocate either.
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

    // Written by the audio thread and polled by this one, so it has to be atomic.
    std::atomic<bool> done { false };
    engine->swapLock.enter();   // a door holding the lock for a long time

    // Plays 100 blocks while the lock is held, the first with a new note. Having taken its
    // instrument already, the engine has all it needs.
    std::thread audio ([&]
    {
        juce::MidiBuffer more;
        more.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);

        for (int i = 0; i < 100; ++i)
            engine->process (left, right, 1, 256, i == 0 ? more : juce::MidiBuffer(), controls);

        done = true;
    });

    // A time limit, so an engine that waits for the lock fails the test and does not hang it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (! done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // Read before the lock is released. Afterwards even a blocked thread would finish, and the
    // flag would prove nothing.
    const bool finishedWhileLocked = done;
    engine->swapLock.exit();
    // The join comes before the voices are inspected, so nothing writes to them meanwhile.
    audio.join();

    EXPECT_TRUE (finishedWhileLocked);

    // The note of the locked blocks started and still sounds on its looping zone.
    const bool playing = std::any_of (engine->voices.begin(), engine->voices.end(),
                                      [] (const auto& v) { return v.active && v.note == 64; });
    EXPECT_TRUE (playing);
}

TEST (VoiceAlloc, AVoiceThatOutlivesItsSnapshotNeverFreesItsSampleOnTheAudioThread)
{
    // However the voice ends, its sample (held by nothing else once its snapshot
    // is gone) survives the audio block and goes when the message thread reclaims.
    enum class End { release, steal, panic, allNotesOff };
    const struct { const char* name; End end; } cases[] {
        { "release after note-off", End::release },
        { "slot taken over by a new note", End::steal },
        { "panic fade", End::panic },
        { "controller 123 fade", End::allNotesOff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = std::make_unique<smp::Engine>();
        engine->prepare (rate);

        // A looping zone keeps its voice sounding without end, so the voice stops only by the way
        // the case picks.
        auto looped = [] (smp::SamplePtr s)
        {
            auto z = zoneFor (std::move (s));
            z.loop = 1;
            z.ls = 100;
            z.le = 9000;
            return z;
        };

        // Watches the sample without owning it; its use count shows who still holds on.
        std::weak_ptr<const smp::SampleData> old;
        {
            // The inner scope and the move leave no copy of this instrument in the test, so the
            // engine is the sample's only owner.
            smp::Instrument first;
            first.poly = 64;
            first.zones = { looped (sineSample (220.0, 10000)) };
            old = first.zones[0].sample;
            engine->setInstrument (std::make_shared<const smp::Instrument> (std::move (first)));
        }

        smp::Instrument second;
        second.poly = 64;
        second.zones = { looped (sineSample (330.0, 10000)) };

        std::vector<float> l (512), r (512);
        float* left[8] { l.data() };
        float* right[8] { r.data() };
        const smp::Controls controls;
        std::size_t allocations = 0, frees = 0;

        // Counts around process alone and adds to the totals, so setInstrument, reclaim and the
        // checks may use the heap freely.
        auto block = [&] (const juce::MidiBuffer& midi)
        {
            morvin_test::AllocCounter counter;
            engine->process (left, right, 1, 512, midi, controls);
            allocations += counter.count();
            frees += counter.frees();
        };

        // Voices still sounding on the old sample. Call it only before the final reclaim: once the
        // sample is gone, lock() gives null and the comparison loses its meaning.
        auto playing = [&]
        {
            return std::count_if (engine->voices.begin(), engine->voices.end(),
                                  [&] (const auto& v) { return v.active && v.sample == old.lock(); });
        };

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        block (midi);

        // The next snapshot has other samples; the displaced one goes on the message thread.
        engine->setInstrument (std::make_shared<const smp::Instrument> (second));
        // This block takes up the second instrument while the old voice plays on. Only then can
        // reclaim drop the first one, leaving the voice as the last owner.
        block ({});
        engine->reclaim();
        ASSERT_EQ (old.use_count(), 1);   // the voice alone
        ASSERT_EQ (playing(), 1);

        midi.clear();

        switch (c.end)
        {
            case End::release: midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0); break;
            case End::panic: engine->panic = true; break;
            case End::allNotesOff: midi.addEvent (juce::MidiMessage::allSoundOff (1), 0); break;
            case End::steal:
                // One new note for each voice slot, all at offset 0, so the old voice cannot keep
                // its place.
                for (int i = 0; i < smp::Engine::maxVoices; ++i)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 100), 0);
                break;
        }

        block (midi);

        // Runs until the voice has faded, with at most 400 blocks so that a voice which never ends
        // fails the check below.
        for (int i = 0; i < 400 && playing() > 0; ++i)
            block ({});

        EXPECT_EQ (playing(), 0);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
        // The voice is finished, yet the sample must still exist: its last reference waits in the
        // queue. Reclaim then drops it, and the pointer expires.
        EXPECT_FALSE (old.expired());

        engine->reclaim();
        EXPECT_TRUE (old.expired());
    }
}

TEST (VoiceAlloc, SamplesThePlayingSnapshotHoldsAreNotHandedBack)
{
    // Voices of the snapshot that plays drop their references at once: nothing
    // waits for the message thread, so ten thousand notes never fill the queue.
    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (rate);
    auto inst = busyInstrument();
    // Very short releases let voices end soon after their note-off, so references are dropped all
    // through the run.
    inst.layers[0].ampEnv.r = 0.001f;
    inst.layers[1].ampEnv.r = 0.001f;
    engine->setInstrument (std::make_shared<const smp::Instrument> (inst));

    std::vector<float> l (256), r (256);
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    const smp::Controls controls;

    // 2000 blocks of five notes. Each note starts at offset 0 to 40 and is released 100 frames
    // later in the same block.
    for (int b = 0; b < 2000; ++b)
    {
        juce::MidiBuffer midi;

        for (int i = 0; i < 5; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b + i) % 40, (juce::uint8) 90), i * 10);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (b + i) % 40), 100 + i * 10);
        }

        engine->process (left, right, 1, 256, midi, controls);
    }

    // Reclaim has not been called up to here, so an empty queue means that nothing was put into
    // it.
    EXPECT_EQ (engine->retireFifo.getNumReady(), 0);

    // Once the samples leave the playing snapshot, ended voices hand them back.
    auto other = std::make_shared<smp::Instrument> (inst);
    // Turns the zones a, b, c into b, c, a, so no zone keeps its index.
    std::rotate (other->zones.begin(), other->zones.begin() + 1, other->zones.end());
    juce::MidiBuffer hold;
    hold.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    engine->process (left, right, 1, 256, hold, controls);
    engine->setInstrument (other);
    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::allSoundOff (1), 0);

    // The sound-off comes in the second block, after the first has taken up the new instrument
    // with the held note still playing. The remaining blocks give the fade time to finish.
    for (int b = 0; b < 20; ++b)
        engine->process (left, right, 1, 256, b == 1 ? release : juce::MidiBuffer(), controls);

    EXPECT_EQ (engine->activeVoices.load(), 0);
    EXPECT_GT (engine->retireFifo.getNumReady(), 0);
    engine->reclaim();
    // One call is enough to empty the queue.
    EXPECT_EQ (engine->retireFifo.getNumReady(), 0);
}
