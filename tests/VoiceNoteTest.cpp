/*
 * Plays scripted notes, pedal moves and note-offs through the engine and checks which voices
 * sound, at what level and pitch, and which are stolen, held or released. Except for the LFO phase
 * test, which calls the engine directly, each test gives an instrument to a Rig with play and then
 * renders it with a list of events. Event times are absolute sample positions that count on across
 * renders, and rig.left keeps the output of all renders, so both are indexed from the start of the
 * test. Constant-level samples let the output level tell which zones are sounding, while sine
 * samples are used where pitch matters.
 */
#include "VoiceTestKit.h"

#include <gtest/gtest.h>

#include <set>

using namespace voicetest;

namespace
{
    // Level of the output during a held note on `note`, after its attack.
    float levelOfNote (Rig& rig, int note)
    {
        // Times are taken from the rig's clock so the helper can be called repeatedly. The level
        // is read 1000 samples in, before the note-off at 1200, and the rig is then run to silence
        // so that no tail of this note adds to the next reading.
        const int at = rig.now();
        rig.render (2400, { noteOnAt (at, note), noteOffAt (at + 1200, note) });
        const float level = rig.left[(size_t) at + 1000];
        rig.renderUntilSilent (48000);
        return level;
    }

    // Builds one zone per take on layer 0, all on the same keys. Take n holds the constant level
    // 0.1 x n, so a measured level times 10, rounded, gives back the take: 0.2 reads as take 2.
    smp::Instrument roundRobin (int rrMode, std::vector<int> takes, int lo = 60, int hi = 60)
    {
        smp::Instrument inst;
        inst.layers[0].rrMode = rrMode;

        for (int take : takes)
        {
            auto z = zoneFor (dcSample (0.1f * (float) take, 4800));
            z.lo = lo;
            z.hi = hi;
            z.rr = take;
            // Looping the whole sample keeps its level constant for as long as the key is held.
            z.loop = smp::loopmode::loop;
            z.ls = 0;
            z.le = 4800;
            inst.zones.push_back (z);
        }

        return inst;
    }
}

TEST (VoiceNotes, RoundRobinInTurnCyclesPerLayer)
{
    auto inst = roundRobin (smp::rrmode::inTurn, { 1, 2, 3 });

    // Another key with a two-take cycle on the same layer shares the layer's counter.
    for (int take : { 1, 2 })
    {
        // These zones go on layer 0 beside the three takes of key 60 and do not loop; 4800 frames
        // outlast the reading at sample 1000.
        auto z = zoneFor (dcSample (0.1f * (float) take, 4800));
        z.lo = z.hi = 64;
        z.rr = take;
        inst.zones.push_back (z);
    }

    Rig rig;
    rig.play (inst);

    std::vector<int> heard;

    for (int i = 0; i < 4; ++i)
        heard.push_back ((int) std::lround (levelOfNote (rig, 60) * 10.0f));

    EXPECT_EQ (heard, (std::vector<int> { 1, 2, 3, 1 }));

    // Four presses so far: 4 mod 2 + 1.
    EXPECT_EQ ((int) std::lround (levelOfNote (rig, 64) * 10.0f), 1);
    // The press before this one moved the shared counter to 5, so 5 mod 2 + 1 gives take 2.
    EXPECT_EQ ((int) std::lround (levelOfNote (rig, 64) * 10.0f), 2);
}

TEST (VoiceNotes, RoundRobinInTurnAfterThreePressesPlaysSecondOfTwo)
{
    auto inst = roundRobin (smp::rrmode::inTurn, { 1, 2, 3 });
    // The temporary instruments only serve to build the zones, which are copied out; the
    // round-robin mode that counts is the one set on layer 0 of inst.
    inst.zones.push_back (roundRobin (smp::rrmode::inTurn, { 1, 2 }, 64, 64).zones[0]);
    inst.zones.push_back (roundRobin (smp::rrmode::inTurn, { 1, 2 }, 64, 64).zones[1]);

    Rig rig;
    rig.play (inst);

    for (int i = 0; i < 3; ++i)
        levelOfNote (rig, 60);

    // The counter holds the number of presses and is not wrapped at the three-take cycle. It has
    // to be read before the next press, which picks its take from it: 3 mod 2 + 1 = 2.
    EXPECT_EQ (rig.engine->rrCounters[0], 3);
    EXPECT_EQ ((int) std::lround (levelOfNote (rig, 64) * 10.0f), 2);
}

TEST (VoiceNotes, RoundRobinRandomStaysInsideTheCycle)
{
    Rig rig;
    rig.play (roundRobin (smp::rrmode::random, { 1, 2, 3 }));

    std::set<int> heard;

    for (int i = 0; i < 30; ++i)
        heard.insert ((int) std::lround (levelOfNote (rig, 60) * 10.0f));

    // Comparing whole sets checks two things: no take outside the cycle is heard, and each of the
    // three turns up. If takes are drawn evenly, 30 presses miss one of them about once in 60000
    // runs.
    EXPECT_EQ (heard, (std::set<int> { 1, 2, 3 }));
    EXPECT_EQ (rig.engine->rrCounters[0], 0);   // "Random" leaves the in-turn counter alone
}

TEST (VoiceNotes, MissingTakeSoundsOnlyTheZonesForEveryPress)
{
    auto inst = roundRobin (smp::rrmode::inTurn, { 1, 2 });
    // A copy of the sample data carries the flag. Its level of 0.5 would show if the flag were
    // ignored: the first press would read 0.55 instead of 0.05.
    auto missing = std::make_shared<smp::SampleData> (*dcSample (0.5f, 4800));
    missing->missing = true;
    inst.zones[0].sample = missing;   // take 1 names a missing sample

    auto always = zoneFor (dcSample (0.05f, 4800));
    always.lo = always.hi = 60;
    inst.zones.push_back (always);

    Rig rig;
    rig.play (inst);

    EXPECT_NEAR (levelOfNote (rig, 60), 0.05f, 1e-3f);          // take 1: only the rr 0 zone
    EXPECT_NEAR (levelOfNote (rig, 60), 0.2f + 0.05f, 1e-3f);   // take 2 and the rr 0 zone
}

TEST (VoiceNotes, PolyLimitFadesTheOldestReleasedFirst)
{
    smp::Instrument inst;
    inst.poly = 4;
    // With a release of 2 s (96000 samples) a released voice is still sounding when the next note
    // arrives, so it still counts towards the limit of four.
    inst.layers[0].ampEnv.r = 2.0f;   // released voices go on sounding
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    {
        Rig rig;
        rig.play (inst);
        // The fifth note arrives at sample 2000 with four keys held. The render runs 2800 samples
        // further, well past the 288-sample fade of the stolen voice, so the count is back at four
        // when it is read.
        rig.render (4800, { noteOnAt (0, 60), noteOnAt (10, 61), noteOnAt (20, 62), noteOnAt (30, 63),
                            noteOnAt (2000, 64) });
        EXPECT_EQ (rig.engine->activeVoices.load(), 4);
        EXPECT_EQ (rig.voiceWithNote (60), nullptr);   // the oldest held voice made way

        for (int n : { 61, 62, 63, 64 })
            EXPECT_NE (rig.voiceWithNote (n), nullptr) << n;
    }
    {
        Rig rig;
        rig.play (inst);
        // Note 62 is let go at 1000 and is the third oldest, yet it is chosen ahead of the older
        // note 60, because released voices go before held ones.
        rig.render (4800, { noteOnAt (0, 60), noteOnAt (10, 61), noteOnAt (20, 62), noteOnAt (30, 63),
                            noteOffAt (1000, 62), noteOnAt (2000, 64) });
        EXPECT_EQ (rig.engine->activeVoices.load(), 4);
        EXPECT_EQ (rig.voiceWithNote (62), nullptr);   // released before held
        EXPECT_NE (rig.voiceWithNote (60), nullptr);
    }
}

TEST (VoiceNotes, FadeOfAStolenVoiceTakesSixMilliseconds)
{
    smp::Instrument inst;
    inst.poly = 1;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    Rig rig;
    rig.blockSize = 32;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60) });
    rig.render (32, { noteOnAt (4800, 61) });
    // The fading voice still counts as active beside the new one, so even with a limit of one the
    // count is 2 until the fade is over.
    EXPECT_EQ (rig.engine->activeVoices.load(), 2);

    // Starts at 32 because the render that brought the second note already ran the first chunk of
    // the fade. The bound of 4800 in the loop ends the test if the voice never goes away.
    int samples = 32;

    while (rig.engine->activeVoices.load() > 1 && samples < 4800)
    {
        rig.render (32);
        samples += 32;
    }

    // 6 ms is 288 samples: nine chunks of fade (a tenth when rounding leaves a trace of gain).
    EXPECT_GE (samples, 288);
    EXPECT_LE (samples, 320);
}

TEST (VoiceNotes, SixtyVoicesSoundAndAFullSetStealsTheOldestAtOnce)
{
    smp::Instrument inst;
    inst.poly = 64;
    inst.zones.push_back (zoneFor (dcSample (0.01f, 480000)));

    Rig rig;
    rig.play (inst);

    std::vector<Event> events;

    // All 64 notes start at sample 0, and stamps follow the order of the events, so note i gets
    // stamp i + 1.
    for (int i = 0; i < 64; ++i)
        events.push_back (noteOnAt (0, i));

    rig.render (32, events);
    EXPECT_EQ (rig.engine->activeVoices.load(), 64);   // four of them fading
    // No more than 60 voices sound at once, even with poly at 64; the other four slots hold voices
    // that are fading out.
    EXPECT_EQ (rig.soundingVoices(), 60);

    // All 64 slots busy: the 65th note takes the slot of stamp 1 (note 0) at once.
    const auto* first = rig.voiceWithNote (0);
    ASSERT_NE (first, nullptr);
    // The slot index is noted before the next note arrives, so the checks below can show that this
    // very slot was taken over. Only 32 samples have passed, less than the 288 of a fade, so no
    // slot has become free yet.
    const auto slot = first - rig.engine->voices.data();
    rig.render (32, { noteOnAt (32, 100) });
    EXPECT_EQ (rig.engine->voices[(size_t) slot].note, 100);
    EXPECT_EQ (rig.engine->voices[(size_t) slot].stamp, 65u);

    rig.render (4800);
    // The new note takes the sounding voices over 60 again, so one more has to fade. After 4800
    // samples the fades are done and 60 voices remain, all with their keys still down.
    EXPECT_EQ (rig.engine->activeVoices.load(), 60);
}

TEST (VoiceNotes, SustainPedalHoldsAtSixtyFourAndReleasesAtSixtyThree)
{
    smp::Instrument inst;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    Rig rig;
    rig.play (inst);
    // The pedal goes down before the first note, so the note-off at 2000 only marks that voice as
    // sustained. Note 62 is never let go, which lets the pedal-up below tell the two cases apart.
    rig.render (24000, { ccAt (0, 64, 64), noteOnAt (100, 60), noteOffAt (2000, 60), noteOnAt (3000, 62) });
    EXPECT_NE (rig.voiceWithNote (60), nullptr);   // held by the pedal long after its release time
    EXPECT_TRUE (rig.voiceWithNote (60)->sustained);

    // Pedal up: C releases; D's key is still down and keeps sounding.
    rig.render (24000, { ccAt (24000, 64, 63) });
    EXPECT_EQ (rig.voiceWithNote (60), nullptr);
    EXPECT_NE (rig.voiceWithNote (62), nullptr);
    EXPECT_FALSE (rig.voiceWithNote (62)->released);
}

TEST (VoiceNotes, OneShotIgnoresNoteOffAndPedal)
{
    smp::Instrument inst;
    inst.layers[0].oneShot = true;
    // A sustain level below 1 makes the check at sample 4000 meaningful: a voice that followed its
    // decay towards 0.5 would read less than 0.2.
    inst.layers[0].ampEnv.s = 0.5f;
    inst.zones.push_back (zoneFor (dcSample (0.2f, 9600)));

    Rig rig;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60), noteOffAt (100, 60), ccAt (200, 64, 127), ccAt (300, 64, 0) });
    ASSERT_NE (rig.voiceWithNote (60), nullptr);
    EXPECT_NEAR (rig.left[4000], 0.2f, 1e-4f);   // full level: a one-shot holds 1 after the attack

    rig.render (9600);
    // 14400 samples have been rendered by now, more than the 9600 frames of the unlooped sample.
    EXPECT_EQ (rig.engine->activeVoices.load(), 0);   // ends with its sample
    EXPECT_LT (rig.left[9600 + 100], 1e-6f);
}

TEST (VoiceNotes, AOneShotStretchHeldAtSpeedZeroStillEndsOnNoteOff)
{
    // At speed 0 the play position never moves, so the voice could never end
    // by itself: note-off and the pedal end it as on any layer.
    for (const bool viaPedal : { false, true })
    {
        smp::Instrument inst;
        inst.layers[0].oneShot = true;
        inst.layers[0].mode = smp::playmode::stretch;
        inst.layers[0].speed = 0.0f;
        inst.zones.push_back (zoneFor (dcSample (0.2f, 9600)));

        Rig rig;
        rig.play (inst);

        if (viaPedal)
            rig.render (2000, { ccAt (0, 64, 127), noteOnAt (0, 60), noteOffAt (100, 60), ccAt (1000, 64, 0) });
        else
            rig.render (2000, { noteOnAt (0, 60), noteOffAt (1000, 60) });

        rig.renderUntilSilent (48000);
        EXPECT_EQ (rig.engine->activeVoices.load(), 0) << viaPedal;
    }

    // Moving at any speed, the one-shot plays on whatever the note-off.
    smp::Instrument moving;
    moving.layers[0].oneShot = true;
    moving.layers[0].mode = smp::playmode::stretch;
    moving.zones.push_back (zoneFor (dcSample (0.2f, 48000)));
    Rig rig;
    rig.play (moving);
    rig.render (2000, { noteOnAt (0, 60), noteOffAt (100, 60) });
    ASSERT_NE (rig.voiceWithNote (60), nullptr);
    EXPECT_FALSE (rig.voiceWithNote (60)->released);
}

TEST (VoiceNotes, NoteOnAtSample100IsSilentBefore)
{
    smp::Instrument inst;
    inst.zones.push_back (zoneFor (dcSample (0.5f, 48000)));

    Rig rig;
    rig.play (inst);
    rig.render (256, { noteOnAt (100, 60) });

    // The range stops short of sample 100, so the output must be exactly zero up to the note and
    // already above zero on the note's own first sample.
    EXPECT_EQ (peakOf (rig.left, 0, 100), 0.0f);
    EXPECT_GT (rig.left[100], 0.0f);
    EXPECT_GT (rig.right[100], 0.0f);
}

TEST (VoiceNotes, HeldKeysFollowNotesOnAnyChannel)
{
    smp::Instrument inst;
    Rig rig;
    rig.play (inst);
    rig.render (64, { noteOnAt (0, 5, 100, 3), noteOnAt (0, 100, 100, 1) });
    // One bit per key, 32 keys to a word: key 5 is bit 5 of word 0, and key 100 = 3 x 32 + 4 is
    // bit 4 of word 3. The instrument has no zones, so keys are tracked even when no voice starts.
    EXPECT_EQ (rig.engine->heldKeys[0].load(), 1u << 5);
    EXPECT_EQ (rig.engine->heldKeys[3].load(), 1u << 4);

    // The note-off comes on channel 9 for a key pressed on channel 3 and still clears it, leaving
    // the other key's bit untouched.
    rig.render (64, { noteOffAt (64, 5, 9) });
    EXPECT_EQ (rig.engine->heldKeys[0].load(), 0u);
    EXPECT_EQ (rig.engine->heldKeys[3].load(), 1u << 4);
}

TEST (VoiceNotes, MonoReturnsToTheHeldNoteWithItsOwnVelocity)
{
    smp::Instrument inst;
    inst.mono = true;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    Rig rig;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60, 64), noteOnAt (2000, 64, 127) });
    EXPECT_EQ (rig.soundingVoices(), 1);
    EXPECT_NE (rig.voiceWithNote (64), nullptr);

    rig.render (4800, { noteOffAt (4800, 64, 1) });
    const auto* c = rig.voiceWithNote (60);
    ASSERT_NE (c, nullptr);
    EXPECT_FALSE (c->released);
    // The velocity must be the 64 that C was pressed with, about 0.504, not the 127 of the note
    // just let go.
    EXPECT_FLOAT_EQ (c->velocity, 64.0f / 127.0f);
    EXPECT_EQ (rig.soundingVoices(), 1);

    rig.render (24000, { noteOffAt (9600, 60) });
    EXPECT_EQ (rig.engine->activeVoices.load(), 0);
    // No held note may be left behind, or a later note-off could bring it back.
    EXPECT_EQ (rig.engine->monoCount, 0);
}

TEST (VoiceNotes, MonoNoteOffOnAnotherChannelLeavesNoStuckNote)
{
    smp::Instrument inst;
    inst.mono = true;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    Rig rig;
    rig.play (inst);
    // C on channel 1, E on channel 2; letting go of E restarts C on channel 2.
    rig.render (4800, { noteOnAt (0, 60, 100, 1), noteOnAt (1000, 64, 100, 2), noteOffAt (2000, 64, 2) });
    const auto* c = rig.voiceWithNote (60);
    ASSERT_NE (c, nullptr);
    // C was pressed on channel 1, but its restarted voice carries channel 2. Matching the coming
    // note-off against the voice's channel would miss it and leave the note sounding.
    EXPECT_EQ (c->channel, 2);

    // The player lets go of C on the channel it was pressed on.
    rig.render (24000, { noteOffAt (4800, 60, 1) });
    EXPECT_EQ (rig.engine->activeVoices.load(), 0);
}

TEST (VoiceNotes, LegatoMovesTheSoundingVoiceWithoutRestart)
{
    smp::Instrument inst;
    inst.mono = true;
    inst.legato = true;
    inst.zones.push_back (zoneFor (sineSample (441.0, 480000)));

    Rig rig;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60) });
    // The stamp identifies the start of a voice. If it is unchanged after a note change, the same
    // voice has moved to the new note instead of a new one starting.
    const auto stamp = rig.voiceWithNote (60)->stamp;

    rig.render (9600, { noteOnAt (4800, 72) });
    const auto* v = rig.voiceWithNote (72);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->stamp, stamp);
    EXPECT_EQ (rig.engine->activeVoices.load(), 1);
    EXPECT_NEAR (frequencyOf (rig.left, 6000, 14400), 882.0, 1.0);   // jumped an octave (no glide)

    rig.render (9600, { noteOffAt (14400, 72) });
    // The voice is looked up again under its new note. Key 60 was never let go, so releasing 72
    // sends the voice back there.
    v = rig.voiceWithNote (60);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->stamp, stamp);
    EXPECT_FALSE (v->released);
    EXPECT_NEAR (frequencyOf (rig.left, 15000, 24000), 441.0, 0.5);
}

TEST (VoiceNotes, GlideApproachesTheNoteExponentially)
{
    smp::Instrument inst;
    inst.glide = 0.5f;   // time constant 0.15 s
    inst.zones.push_back (zoneFor (sineSample (441.0, 480000)));

    Rig rig;
    rig.blockSize = 32;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60), noteOffAt (100, 60) });   // sets the glide's start note
    rig.render (32, { noteOnAt (4800, 72) });

    const auto* v = rig.voiceWithNote (72);
    ASSERT_NE (v, nullptr);

    // After 0.15 s (225 chunks, the first included) 1 - 1/e of the way is done.
    rig.render (224 * 32);
    // 0.15 s is 7200 samples, or 225 chunks of 32. The glide runs from 60 to 72, so 12 / e = 4.41
    // semitones remain and the pitch is near 67.59.
    EXPECT_NEAR (v->pitchNote, 72.0f - 12.0f * std::exp (-1.0f), 0.02f);

    rig.render (48000);
    // The comparison is exact on purpose. After 1.15 s a plain exponential would still be about
    // 0.006 semitones short, so the glide has to settle on the note itself.
    EXPECT_EQ (v->pitchNote, 72.0f);
    const int end = rig.now();
    EXPECT_NEAR (frequencyOf (rig.left, end - 9600, end), 882.0, 0.5);
}

TEST (VoiceNotes, SampleStartRowMovesTheStart)
{
    struct Case { float amount; int velocity; double expected; };

    // The offset is velocity times amount, held between 0 and 0.98 of the play range of 10000
    // frames. The cases start at 6000, 10800, 1000 and about 3519.7.
    for (const auto& c : { Case { 0.5f, 127, 0.5 }, Case { 1.0f, 127, 0.98 }, Case { -0.5f, 127, 0.0 },
                           Case { 0.5f, 64, 0.5 * 64.0 / 127.0 } })
    {
        smp::Instrument inst;
        inst.mods[3] = { smp::modsrc::velocity, smp::moddst::sampleStart, c.amount };
        auto z = zoneFor (dcSample (0.1f, 12000));
        z.start = 1000;
        z.end = 11000;
        inst.zones.push_back (z);

        Rig rig;
        rig.play (inst);
        rig.render (32, { noteOnAt (0, 60, c.velocity) });
        const auto* v = rig.voiceWithNote (60);
        ASSERT_NE (v, nullptr);
        const double startPos = 1000.0 + 10000.0 * c.expected;
        // stretchPos still holds the start point after the first chunk, while pos has moved on by
        // the 32 samples played.
        EXPECT_NEAR (v->stretchPos, startPos, 0.01) << c.amount;
        EXPECT_NEAR (v->pos, startPos + 32.0, 0.01) << c.amount;
    }
}

// "Sample Start" is limited at 0.98 of the play range, placed in double precision.
TEST (VoiceNotes, SampleStartLimitLandsExactly)
{
    struct Case { int start, end; float amount; double offset; };

    // An offset of 0.98 marks the cases that must hit the limit, with both rows active: 0.7 + 0.7
    // = 1.4 is cut to 0.98. The last case stays below it, with velocity alone.
    for (const auto& c : { Case { 1000, 11000, 1.0f, 0.98 }, Case { 0, 3000000, 0.7f, 0.98 },
                           Case { 5, 3000005, 0.5f, 0.5 } })
    {
        smp::Instrument inst;
        inst.mods[0] = { smp::modsrc::velocity, smp::moddst::sampleStart, c.amount };
        inst.mods[1] = { smp::modsrc::macro1, smp::moddst::sampleStart, c.amount };
        auto z = zoneFor (dcSample (0.1f, c.end + 10));
        z.start = c.start;
        z.end = c.end;
        inst.zones.push_back (z);

        Rig rig;
        // At 1 the macro doubles the modulation and pushes it past the limit; at 0 its row adds
        // nothing.
        rig.controls.macros[0] = c.offset < 0.9 ? 0.0f : 1.0f;
        rig.play (inst);
        rig.render (32, { noteOnAt (0, 60, 127) });
        const auto* v = rig.voiceWithNote (60);
        ASSERT_NE (v, nullptr);

        const double range = (double) (c.end - c.start);
        // Below the limit the expected offset repeats the velocity scaling in single precision,
        // since its rounding would show at this tolerance.
        const double expected = (double) c.start + range * (c.offset < 0.9 ? (double) (c.amount * (127 * 0.0078740157f)) : c.offset);
        // The tolerance is 0.003 frames for a range of 3000000. A limit of 0.98 held as a float
        // would be off by about 0.057 frames there and fail.
        EXPECT_NEAR (v->stretchPos, expected, 1e-9 * range) << c.end;
        EXPECT_NEAR (v->pos, expected + 32.0, 1e-9 * range) << c.end;
    }
}

TEST (VoiceNotes, FreeRunningLfosStartAtScatteredPhases)
{
    smp::Instrument inst;
    inst.lfos[0].retrig = false;
    inst.lfos[1].retrig = false;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 4800)));

    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (rate);
    const smp::Controls controls;

    // Nothing is rendered after these notes, so the phases read below are the starting values,
    // before any LFO has advanced.
    for (int note = 60; note < 63; ++note)
        engine->noteOn (inst, controls, 1, note, 1.0f);

    const smp::Engine::Voice* third = nullptr;

    for (const auto& v : engine->voices)
        if (v.active && v.stamp == 3)
            third = &v;

    ASSERT_NE (third, nullptr);
    // The two LFOs of one voice start at different phases too, and the values are repeatable
    // enough to be compared with fixed numbers.
    EXPECT_NEAR (third->lfoPhase[0], 0.11f, 1e-5f);
    EXPECT_NEAR (third->lfoPhase[1], 0.32f, 1e-5f);
}

TEST (VoiceNotes, ZonesAnswerKeyAndVelocityAndStackedZonesSoundTogether)
{
    smp::Instrument inst;
    auto soft = zoneFor (dcSample (0.1f, 48000));
    soft.hivel = 63;
    auto loud = zoneFor (dcSample (0.2f, 48000));
    loud.lovel = 64;
    auto other = zoneFor (dcSample (0.05f, 48000), 3);   // a second layer on the same keys
    other.lo = 50;
    other.hi = 70;
    inst.zones = { soft, loud, other };
    // With velVol at 0 on both layers, velocity only selects zones and does not scale them, so the
    // levels can be added up directly.
    inst.layers[0].velVol = 0.0f;
    inst.layers[3].velVol = 0.0f;

    Rig rig;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60, 40), noteOffAt (2000, 60) });
    // Velocity 40 picks the soft zone and not the loud one, and key 60 lies within the second
    // layer's range: 0.1 + 0.05 = 0.15.
    EXPECT_NEAR (rig.left[1500], 0.15f, 1e-4f);
    rig.renderUntilSilent (48000);

    const int at = rig.now();
    rig.render (4800, { noteOnAt (at, 80, 100) });
    EXPECT_NEAR (rig.left[(size_t) at + 1500], 0.2f, 1e-4f);   // note 80 is outside the second layer's keys
}
