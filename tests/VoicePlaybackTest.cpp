/*
 * Checks how a voice moves through its sample: pitch ratio, loops, fades, reverse reading and time
 * stretch. Some tests drive the classic reader alone on a hand-built region and check its output
 * and position. Others play an instrument through a Rig with timed MIDI events, then look at the
 * rendered audio or the voice's own position. Event times count from the rig's start, so a second
 * render carries on where the first one stopped.
 */
#include "VoiceTestKit.h"

#include "engine/ClassicReader.h"
#include "engine/StretchReader.h"

#include <gtest/gtest.h>

using namespace voicetest;

namespace
{
    // Classic playback of a sample set up by hand, as note-on leaves it, for driving the reader alone.
    struct ClassicPlay
    {
        // Held along with the region, because region.left is a raw pointer into this sample's
        // buffer.
        smp::SamplePtr sample;
        smp::PlayRegion region;
        double pos = 0.0;

        int read (double step, float* l, float* r, int m)
        {
            // The reader moves pos on by step for each sample made, so successive calls join up.
            return smp::readClassic (region, smp::loopPlays (region, false), pos, step, l, r, m);
        }
    };

    ClassicPlay playOn (const smp::SamplePtr& s, int start, int end)
    {
        ClassicPlay v;
        v.sample = s;
        v.region.left = s->buffer.getReadPointer (0);
        v.region.frames = s->frames();
        v.region.start = start;
        v.region.end = end;
        // A reversed region starts here too: the position still counts up and the reader mirrors
        // it.
        v.pos = start;
        return v;
    }

    // Gathers the left output until a block comes up short, which marks the end. maxSamples is
    // tested between blocks only, so the result can run up to 31 samples over.
    std::vector<float> readAll (ClassicPlay& v, double step, int maxSamples, int* produced = nullptr)
    {
        std::vector<float> out;
        float l[32], r[32];

        while ((int) out.size() < maxSamples)
        {
            const int n = v.read (step, l, r, 32);
            out.insert (out.end(), l, l + n);

            if (n < 32)
                break;
        }

        if (produced != nullptr)
            *produced = (int) out.size();

        return out;
    }

    // Each frame holds its own index, so an output value tells which frame was read.
    auto ramp = [] (int i) { return (float) i; };
}

TEST (VoicePlayback, OctaveBelowRootPlaysAtRatioTwo)
{
    smp::Instrument inst;
    auto z = zoneFor (sineSample (441.0, 96000));
    // Note 60 is 12 semitones above this root, so the step is 2 and 24000 output samples use 48000
    // of the 96000 frames.
    z.root = 48;
    inst.zones.push_back (z);

    Rig rig;
    rig.play (inst);
    rig.render (24000, { noteOnAt (0, 60) });
    EXPECT_NEAR (frequencyOf (rig.left, 2000, 24000), 882.0, 0.2);

    // A 44.1 kHz sample at its root on a 48 kHz engine plays at its own pitch.
    smp::Instrument other;
    other.zones.push_back (zoneFor (sineSample (441.0, 88200, 0.5f, 44100.0)));
    Rig rig2;
    rig2.play (other);
    rig2.render (24000, { noteOnAt (0, 60) });
    EXPECT_NEAR (frequencyOf (rig2.left, 2000, 24000), 441.0, 0.2);
}

TEST (VoicePlayback, PitchSumsAndLimits)
{
    // Root 60 played at 60 with semi -48, a full bend down of 2 and tune -24: -74 semitones.
    struct Case { int semi; float tune; int bend14; double semitones; };

    // The 14-bit bend is centred on 8192 and spans 2 semitones each way: 8192 - 2048 gives -2048 /
    // 8192 x 2 = -0.5, so the third case sums to -72.5.
    for (const auto& c : { Case { -48, -24.0f, 0, -74.0 }, Case { -48, -24.0f, 8192, -72.0 },
                           Case { -48, -24.0f, 8192 - 2048, -72.5 }, Case { 12, 0.5f, 8192, 12.5 } })
    {
        smp::Instrument inst;
        inst.layers[0].semi = c.semi;
        inst.zones.push_back (zoneFor (dcSample (0.1f, 48000)));

        Rig rig;
        rig.controls.tune = c.tune;
        rig.play (inst);
        rig.render (64, { bendAt (0, c.bend14), noteOnAt (0, 60) });
        const auto* v = rig.voiceWithNote (60);
        ASSERT_NE (v, nullptr);
        // From 0, 64 output samples move the position by 64 steps, so it shows the ratio directly:
        // about 0.891 frames at -74 semitones.
        EXPECT_NEAR (v->pos, 64.0 * std::exp2 (c.semitones / 12.0), 1e-5) << c.semitones;
    }

    // Below -96 semitones the ratio stays at 2^-8; above +72 it stays at 2^6.
    for (const auto& [semi, expected] : { std::pair { -52, 0.00390625 }, std::pair { 48, 64.0 } })
    {
        smp::Instrument inst;
        inst.layers[0].semi = semi;
        inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

        Rig rig;
        rig.controls.tune = semi < 0 ? -24.0f : 24.0f;
        rig.play (inst);
        // All four terms push the same way to pass the limit. Down, -52 layer, -24 tune, -2 bend
        // and -24 key make -102, held at -96. Up, they make nearly 98, held at 72.
        rig.render (64, { bendAt (0, semi < 0 ? 0 : 16383), noteOnAt (0, semi < 0 ? 36 : 84) });
        const auto* v = rig.voiceWithNote (semi < 0 ? 36 : 84);
        ASSERT_NE (v, nullptr);
        EXPECT_NEAR (v->pos, 64.0 * expected, 1e-6) << semi;
    }
}

TEST (VoicePlayback, MpeBendsMoveOnlyTheirChannel)
{
    smp::Instrument inst;
    inst.mpe = true;
    inst.zones.push_back (zoneFor (dcSample (0.1f, 480000)));

    Rig rig;
    rig.play (inst);
    rig.render (64, { noteOnAt (0, 60, 127, 2), noteOnAt (0, 62, 127, 3), bendAt (0, 16383, 3) });
    // A note channel's bend spans 48 semitones, and 16383 is 8191 / 8192 of the way up. Note 62
    // adds two more over the root, so 64 samples cover about 1149 frames.
    const double up = 64.0 * std::exp2 (48.0 * 8191.0 / 8192.0 / 12.0) * std::exp2 (2.0 / 12.0);
    EXPECT_NEAR (rig.voiceWithNote (60)->pos, 64.0, 1e-6);
    EXPECT_NEAR (rig.voiceWithNote (62)->pos, up, up * 1e-5);

    // The master channel's bend moves every voice by the instrument's range.
    rig.render (64, { bendAt (64, 0, 1) });
    EXPECT_NEAR (rig.voiceWithNote (60)->pos, 64.0 + 64.0 * std::exp2 (-2.0 / 12.0), 1e-4);
}

TEST (VoicePlayback, NonFiniteSettingsNeverReachThePosition)
{
    smp::Instrument inst;
    // A NaN that reached the step would stay in the position for good, since no later addition can
    // remove it. The bad values come in by three paths: layer tuning, an LFO route and a velocity
    // route.
    inst.layers[0].fine = std::numeric_limits<float>::quiet_NaN();
    inst.mods[0] = { smp::modsrc::lfo1, smp::moddst::pitch, std::numeric_limits<float>::infinity() };
    inst.mods[1] = { smp::modsrc::velocity, smp::moddst::pitch, std::numeric_limits<float>::quiet_NaN() };
    inst.zones.push_back (zoneFor (sineSample (441.0, 48000)));

    Rig rig;
    rig.play (inst);
    rig.render (9600, { noteOnAt (0, 60) });
    const auto* v = rig.voiceWithNote (60);
    ASSERT_NE (v, nullptr);
    EXPECT_NEAR (v->pos, 9600.0, 1e-6);   // plays as recorded
    EXPECT_NEAR (frequencyOf (rig.left, 1000, 9600), 441.0, 0.5);
}

TEST (VoicePlayback, LoopCrossfadeBlendsIntoTheLoopStart)
{
    const auto s = makeSample (8000, ramp);
    auto v = playOn (s, 0, 8000);
    v.region.loopMode = smp::loopmode::loop;
    v.region.loopStart = 1000;
    v.region.loopEnd = 5000;
    // The fade covers frames 4600 to 5000 and mixes in the frame one loop length, 4000, earlier.
    // At 4800 its weight is 200 / 400.
    v.region.xfade = 400;
    v.pos = 4800.0;

    float l[32], r[32];
    ASSERT_EQ (v.read (1.0, l, r, 1), 1);
    EXPECT_NEAR (l[0], 0.5f * (4800.0f + 800.0f), 1e-3f);   // the even mix of frames 4800 and 800

    v.pos = 4999.0;
    ASSERT_EQ (v.read (1.0, l, r, 2), 2);
    EXPECT_NEAR (l[0], 4999.0f + (999.0f - 4999.0f) * (399.0f / 400.0f), 1e-2f);
    EXPECT_NEAR (l[1], 1000.0f, 1e-3f);   // wrapped to the loop start with no step
    EXPECT_DOUBLE_EQ (v.pos, 1001.0);
}

TEST (VoicePlayback, CrossfadeIsCutToTheLeadInAndHalfTheLoop)
{
    smp::Instrument inst;
    auto z = zoneFor (dcSample (0.1f, 8000));
    z.loop = smp::loopmode::loop;
    z.ls = 1000;
    z.le = 5000;
    z.xfade = 3000;
    inst.zones.push_back (z);

    Rig rig;
    rig.play (inst);
    rig.render (32, { noteOnAt (0, 60) });
    // The shortest of three lengths wins: 3000 asked for, 1000 frames ahead of the loop, 2000 for
    // half the loop. The fade reads one loop length back, so a longer one would need frames from
    // before the sample begins.
    EXPECT_EQ (rig.voiceWithNote (60)->xfade, 1000);
}

TEST (VoicePlayback, EndFadeCoversTheLast48OutputSamples)
{
    // The data goes on at the same level past the region's end at 1000, so a drop in the output
    // comes from the fade and not from missing frames.
    const auto s = dcSample (1.0f, 4000);

    for (const double step : { 2.0, 0.5, 1.0 })
    {
        auto v = playOn (s, 0, 1000);
        int produced = 0;
        const auto out = readAll (v, step, 100000, &produced);
        const int expected = (int) std::ceil (1000.0 / step);
        ASSERT_EQ (produced, expected) << step;

        // Full level until 48 x step frames before the end, then a straight line to 0.
        EXPECT_FLOAT_EQ (out[(size_t) produced - 49], 1.0f) << step;

        for (int k = 1; k <= 48; ++k)
            EXPECT_NEAR (out[(size_t) (produced - k)], (float) k / 48.0f, 1e-4f) << step << " " << k;
    }
}

TEST (VoicePlayback, ReverseZonePlaysBackwardsThenEnds)
{
    const auto s = makeSample (1000, ramp);
    auto v = playOn (s, 0, 1000);
    v.region.reverse = true;
    int produced = 0;
    const auto out = readAll (v, 1.0, 5000, &produced);
    ASSERT_EQ (produced, 1000);

    for (int i = 0; i < 900; ++i)
        ASSERT_FLOAT_EQ (out[(size_t) i], 999.0f - (float) i) << i;

    // The last 48 samples fade: frame 47 .. 0 scaled from 48/48 down to 1/48.
    EXPECT_NEAR (out[999], 0.0f, 1e-6f);
    // Sample 990 reads frame 999 - 990 = 9 with 10 samples left, giving 1.875.
    EXPECT_NEAR (out[990], 9.0f * 10.0f / 48.0f, 1e-4f);

    // A fraction past the mirrored start reads just before frame 0 with floor, not truncation.
    auto w = playOn (s, 0, 1000);
    w.region.reverse = true;
    w.pos = 999.5;   // mirrors to -0.5
    float l[1], r[1];
    ASSERT_EQ (w.read (1.0, l, r, 1), 1);
    // Halfway between frames -1 and 0, a four-point cubic gives frame 1, whose value is 1, a
    // weight of -1/16; the other three points count as 0. Half a step is left before the end, so
    // the fade is 0.5 / 48.
    EXPECT_NEAR (l[0], -0.0625f * (0.5f / 48.0f), 1e-5f);
}

TEST (VoicePlayback, UntilReleaseLoopsWhileHeldThenPlaysToTheEnd)
{
    smp::Instrument inst;
    auto z = zoneFor (dcSample (0.3f, 9600));
    z.loop = smp::loopmode::untilRelease;
    z.ls = 2000;
    z.le = 4000;
    inst.zones.push_back (z);
    inst.layers[0].ampEnv.r = 5.0f;   // the release outlasts the sample

    Rig rig;
    rig.play (inst);
    rig.render (48000, { noteOnAt (0, 60) });
    const auto* v = rig.voiceWithNote (60);
    ASSERT_NE (v, nullptr);
    EXPECT_GE (v->pos, 2000.0);
    EXPECT_LT (v->pos, 4001.0);

    rig.render (100, { noteOffAt (48000, 60) });
    const int played = rig.renderUntilSilent (48000);
    // The position is at least 2000 at release, which leaves at most 7600 frames at one per
    // sample. The 5 s release takes far longer, so the zone's end is what silences the voice.
    EXPECT_LT (played, 9600 - 2000 + 64);          // through the loop end to the zone's end
    EXPECT_GT (rig.left[(size_t) (rig.now() - played + 1000)], 0.25f);
    EXPECT_EQ (rig.engine->playPos.load(), -1);
    EXPECT_NE (rig.engine->playSample.load(), nullptr);   // still names the last sample
}

TEST (VoicePlayback, PositionsBeyondSixteenMillionFramesStayExact)
{
    // 2^24 frames of silence, then a 441 Hz sine; played an octave down at step 0.5 a float
    // position would stall.
    constexpr int offset = 1 << 24;
    smp::Instrument inst;
    auto z = zoneFor (makeSample (offset + 48000, [] (int i) {
        return i < offset ? 0.0f : 0.5f * (float) std::sin (twoPi * 441.0 * (i - offset) / rate); }));
    // Playback begins right at the sine; the silence only makes the frame numbers large. From 2^24
    // on, neighbouring floats are 2 apart, so adding 0.5 would round back to the same value.
    z.start = offset;
    z.root = 72;
    inst.zones.push_back (z);

    Rig rig;
    rig.play (inst);
    rig.render (48000, { noteOnAt (0, 60) });
    EXPECT_NEAR (frequencyOf (rig.left, 2000, 48000), 220.5, 0.1);
}

//==============================================================================
namespace
{
    smp::Instrument stretchInstrument (smp::SamplePtr s, float speed = 1.0f, float grainMs = 60.0f)
    {
        smp::Instrument inst;
        inst.layers[0].mode = smp::playmode::stretch;
        inst.layers[0].speed = speed;
        inst.layers[0].grain = grainMs;
        inst.zones.push_back (zoneFor (std::move (s)));
        return inst;
    }

    // Measures a note in output samples. No note-off is sent, so the sample has to run out by
    // itself. The 32 samples that carry the note-on are added back at the end.
    int noteLength (const smp::Instrument& inst, int note, double hostBpm = 120.0)
    {
        Rig rig;
        rig.controls.bpm = hostBpm;
        rig.play (inst);
        rig.render (32, { noteOnAt (0, note) });
        return 32 + rig.renderUntilSilent (48000 * 20);
    }
}

TEST (VoicePlayback, StretchNoteLastsTheSameOnEveryKey)
{
    const auto inst = stretchInstrument (sineSample (300.0, 24000));
    const int atRoot = noteLength (inst, 60);

    // 24000 frames at speed 1, then the 6 ms fade.
    EXPECT_NEAR (atRoot, 24000 + 288, 64);

    // Classic playback would take 96000 samples for note 36 and 12000 for note 72; here the key
    // changes the pitch but not the advance.
    for (int note : { 36, 48, 72, 84 })
        EXPECT_NEAR (noteLength (inst, note), atRoot, 32) << note;

    EXPECT_NEAR (noteLength (stretchInstrument (sineSample (300.0, 24000), 0.5f), 72), 48000 + 288, 64);
}

TEST (VoicePlayback, StretchKeepsPitchAndLevelOfASustainedTone)
{
    // A 440 Hz sine stretched to half speed: without aligned grains its level would beat.
    const auto inst = stretchInstrument (sineSample (440.0, 96000), 0.5f);

    Rig rig;
    rig.play (inst);
    rig.render (48000 * 4, { noteOnAt (0, 60) });

    const double reference = 0.5 / std::sqrt (2.0);

    // A 960-sample window is shorter than the 1440-sample hop of a 60 ms grain, so a dip between
    // grains is not averaged away. At half speed the sample lasts 192000 samples, well past the
    // last window.
    for (int from = 2400; from + 960 < 48000 * 3; from += 960)
    {
        const double level = rms (rig.left, from, from + 960);
        ASSERT_NEAR (toDb (level / reference), 0.0, 1.0) << "at " << from;
    }

    EXPECT_NEAR (frequencyOf (rig.left, 2400, 48000 * 3), 440.0, 0.5);

    // Played an octave up it keeps its length and doubles its pitch.
    Rig up;
    up.play (inst);
    up.render (48000, { noteOnAt (0, 72) });
    EXPECT_NEAR (frequencyOf (up.left, 2400, 48000), 880.0, 1.0);
}

TEST (VoicePlayback, StretchAdvanceAndTempoFollow)
{
    // Speed 1 at the root: a 44.1 kHz sample moves 0.91875 frames per output sample.
    {
        Rig rig;
        rig.play (stretchInstrument (sineSample (300.0, 88200, 0.5f, 44100.0)));
        rig.render (4800, { noteOnAt (0, 60) });
        EXPECT_NEAR (rig.voiceWithNote (60)->stretchPos, 4800 * 0.91875, 1e-3);
    }

    // A sample at 120 BPM in a 90 BPM host plays at 0.75 speed; one without a tempo ignores it.
    auto followed = stretchInstrument (makeSample (24000, [] (int i) { return 0.3f * (float) std::sin (i * 0.05); },
                                                   rate, 1, 120.0f));
    followed.layers[0].sync = true;
    // 24000 / 0.75 = 32000 samples; the fade's 288 are output time and do not stretch.
    EXPECT_NEAR (noteLength (followed, 60, 90.0), 32000 + 288, 64);

    auto untimed = stretchInstrument (sineSample (300.0, 24000));
    untimed.layers[0].sync = true;
    EXPECT_NEAR (noteLength (untimed, 60, 90.0), 24000 + 288, 64);
}

TEST (VoicePlayback, StretchShortLoopHoldsWhenTheAdvanceOutrunsIt)
{
    // 4 frames per output sample at speed 8: 32 frames a sample against a 16-frame loop.
    auto inst = stretchInstrument (dcSample (0.5f, 20000, 4.0 * rate), 8.0f);
    inst.zones[0].loop = smp::loopmode::loop;
    inst.zones[0].ls = 1000;
    inst.zones[0].le = 1016;

    Rig rig;
    rig.play (inst);
    rig.render (48000, { noteOnAt (0, 60) });
    const auto* v = rig.voiceWithNote (60);
    ASSERT_NE (v, nullptr);
    EXPECT_GE (v->stretchPos, 1000.0);
    // Taking off one loop length would not be enough: 1015 + 32 - 16 is 1031, still past the end.
    // The wrap has to cope with an overshoot of several lengths.
    EXPECT_LT (v->stretchPos, 1016.0);
    EXPECT_NEAR (rig.left[47000], 0.5f, 0.01f);
}

TEST (VoicePlayback, StretchLoopKeepsPlayingAndReverseReadsFromTheEnd)
{
    auto inst = stretchInstrument (sineSample (300.0, 24000));
    inst.zones[0].loop = smp::loopmode::loop;
    inst.zones[0].ls = 4000;
    inst.zones[0].le = 20000;

    Rig rig;
    rig.play (inst);
    rig.render (48000 * 2, { noteOnAt (0, 60) });
    EXPECT_NE (rig.voiceWithNote (60), nullptr);
    EXPECT_GT (rms (rig.left, 48000 * 2 - 4800, 48000 * 2), 0.3);

    auto reversed = stretchInstrument (makeSample (24000, [] (int i) { return (float) i / 24000.0f; }));
    reversed.zones[0].rev = true;
    Rig back;
    back.play (reversed);
    back.render (4800, { noteOnAt (0, 60) });
    // The tolerance of 0.01 equals 240 frames of this ramp, which leaves room for grains shifted
    // into alignment.
    EXPECT_NEAR (back.left[200], 1.0f - 200.0f / 24000.0f, 0.01f);
    EXPECT_NEAR (back.left[4000], 1.0f - 4000.0f / 24000.0f, 0.01f);
}

TEST (VoicePlayback, StretchHopFollowsTheGrainLength)
{
    EXPECT_EQ (smp::stretchHop (60.0f, 48000.0), 1440);
    EXPECT_EQ (smp::stretchHop (10.0f, 48000.0), 240);
    // The hop is half a grain but at least 32: 10 ms at 4000 Hz is 40 samples, and the half, 20,
    // is raised.
    EXPECT_EQ (smp::stretchHop (10.0f, 4000.0), 32);
    EXPECT_NEAR (smp::stretchSpeed (1.0f, 0.5f, false, 120.0, 0.0f), 2.0, 1e-9);
    EXPECT_NEAR (smp::stretchSpeed (1.0f, 0.0f, true, 90.0, 120.0f), 0.75, 1e-9);
    EXPECT_EQ (smp::stretchSpeed (4.0f, 1.0f, false, 120.0, 0.0f), 8.0);
    EXPECT_EQ (smp::stretchSpeed (std::numeric_limits<float>::quiet_NaN(), 0.0f, false, 120.0, 0.0f), 1.0);
}
