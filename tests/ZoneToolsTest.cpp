/*
 * Checks the zone edits of the processor, which are auto-loop, root detection and slicing, and the
 * loop search on its own. The fixture commits a list of zones as the current instrument; a test
 * then calls an edit with zone indices and reads the new zones, the selection and the undo stack.
 * An edit returns how many zones it changed or made, and the tests expect one undo step per call,
 * even when that number is 0. Sines with a whole number of frames per cycle make the right loop
 * lengths known beforehand.
 */
#include "processor/LoopFinder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A full-scale mono sine. The default pitch of -1 is the case that root detection passes over.
    smp::SamplePtr sineSample (int frames, double rate, double hz, float pitch = -1.0f)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->sampleRate = rate;
        s->buffer.setSize (1, frames);
        for (int i = 0; i < frames; ++i)
            s->buffer.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        s->pitch = pitch;
        return s;
    }

    struct ZoneTools : ::testing::Test
    {
        SampleQuarnProcessor p;

        void install (std::vector<smp::Zone> zones)
        {
            auto inst = std::make_shared<smp::Instrument>();
            inst->zones = std::move (zones);
            p.commit (inst, 0);
        }

        smp::Zone zoneWith (smp::SamplePtr s, int layer = 0)
        {
            smp::Zone z;
            z.sample = std::move (s);
            z.layer = layer;
            return z;
        }

        // Looks through p.current on every call, so it shows the state after the latest edit. The
        // index is not checked.
        const smp::Zone& zone (int i) const { return p.current->zones[(size_t) i]; }
    };
}

TEST_F (ZoneTools, AutoLoopFindsAPeriodicLoopInsideTheRegion)
{
    // 441 Hz at 44.1 kHz: exactly 100 frames per cycle.
    auto z = zoneWith (sineSample (44100, 44100.0, 441.0));
    // The region is then 43100 frames long, so the earliest loop start expected below is 1000 +
    // 8620 = 9620.
    z.start = 1000;
    auto untilRelease = z;
    untilRelease.loop = smp::loopmode::untilRelease;
    install ({ z, untilRelease });
    const auto steps = p.undoStack.size();

    // Indices 7 and -1 name no zone and are skipped; the two real zones share one undo step.
    EXPECT_EQ (p.autoLoop ({ 0, 1, 7, -1 }), 2);
    EXPECT_EQ (p.undoStack.size(), steps + 1);

    for (int i : { 0, 1 })
    {
        const auto& lz = zone (i);
        EXPECT_GE (lz.ls, 1000 + (int) (0.2 * 43100)) << "absolute frames, after the earliest start";
        EXPECT_LE (lz.le, 44100);
        EXPECT_GE (lz.le - lz.ls, (int) (0.08 * 44100));
        EXPECT_EQ ((lz.le - lz.ls) % 100, 0) << "whole cycles loop seamlessly";
        EXPECT_GT (lz.xfade, 0);
        EXPECT_LE (lz.xfade, 2048);
    }

    EXPECT_EQ (zone (0).loop, 1) << "Off becomes Loop";
    EXPECT_EQ (zone (1).loop, 2) << "Until release stays";
}

TEST_F (ZoneTools, AutoLoopSkipsShortMissingAndEmptyZones)
{
    auto shortFrames = zoneWith (sineSample (3000, 44100.0, 441.0));
    auto shortTime = zoneWith (sineSample (4410, 44100.0, 441.0));   // 0.1 s
    auto missing = zoneWith (sineSample (44100, 44100.0, 441.0));
    // The sample is const through the zone, hence the cast. It has frames enough, so the flag
    // alone must rule it out.
    std::const_pointer_cast<smp::SampleData> (missing.sample)->missing = true;
    smp::Zone empty;
    // Odd loop points set beforehand show that a skipped zone keeps its old ones.
    shortTime.ls = 5;
    shortTime.le = 9;
    install ({ shortFrames, shortTime, missing, empty });
    const auto steps = p.undoStack.size();

    EXPECT_EQ (p.autoLoop ({ 0, 1, 2, 3 }), 0);
    EXPECT_EQ (p.undoStack.size(), steps + 1) << "a step even when nothing changed";
    EXPECT_EQ (zone (1).loop, 0);
    EXPECT_EQ (zone (1).ls, 5);
    EXPECT_EQ (zone (1).le, 9);
}

TEST (LoopFinder, BoundsOfTheSearch)
{
    std::vector<float> silence (4095, 0.0f);
    smp::LoopPoints lp;
    EXPECT_FALSE (smp::findLoopPoints (silence, 44100.0, lp));

    // Long enough in frames but not in time at a high rate.
    std::vector<float> brief (10000, 0.1f);
    // 10000 frames at 96 kHz last about 0.104 s.
    EXPECT_FALSE (smp::findLoopPoints (brief, 96000.0, lp));

    // A long region keeps the coarse grid bounded and still lands on whole cycles.
    std::vector<float> longSine (48000 * 30);
    for (size_t i = 0; i < longSine.size(); ++i)
        longSine[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 120.0);
    ASSERT_TRUE (smp::findLoopPoints (longSine, 48000.0, lp));
    EXPECT_EQ ((lp.end - lp.start) % 120, 0);
    // The end is fixed at 96 % of the length: 1382400 of 1440000 frames. That is 11520 whole
    // cycles, so the start must be a multiple of 120 too.
    EXPECT_EQ (lp.end, (int) (0.96 * (double) longSine.size()));
}

TEST_F (ZoneTools, DetectRootRoundsHalvesToEven)
{
    // The root is the nearest key and tune is (root - pitch) * 100: 59.5 gives 60 and +50, 60.5
    // gives 60 and -50. Rounding halves up would give 61 for the second. A pitch of 140 is held to
    // key 127.
    install ({ zoneWith (sineSample (100, 44100.0, 441.0, 59.5f)),
               zoneWith (sineSample (100, 44100.0, 441.0, 60.5f)),
               zoneWith (sineSample (100, 44100.0, 441.0, 64.2f)),
               zoneWith (sineSample (100, 44100.0, 441.0, -1.0f)),
               zoneWith (sineSample (100, 44100.0, 441.0, 140.0f)) });

    EXPECT_EQ (p.detectRoot ({ 0, 1, 2, 3, 4 }), 4);
    EXPECT_EQ (zone (0).root, 60); EXPECT_FLOAT_EQ (zone (0).tune, 50.0f);
    EXPECT_EQ (zone (1).root, 60); EXPECT_FLOAT_EQ (zone (1).tune, -50.0f);
    EXPECT_EQ (zone (2).root, 64); EXPECT_NEAR (zone (2).tune, -20.0f, 1.0e-3f);
    EXPECT_EQ (zone (3).root, 60); EXPECT_FLOAT_EQ (zone (3).tune, 0.0f);
    EXPECT_EQ (zone (4).root, 127);

    const auto steps = p.undoStack.size();
    EXPECT_EQ (p.detectRoot ({ 3 }), 0);
    EXPECT_EQ (p.undoStack.size(), steps + 1);
}

TEST_F (ZoneTools, SlicingTheOnlyZoneOfALayerMakesItOneShot)
{
    auto a = zoneWith (sineSample (80000, 44100.0, 441.0), 0);
    a.lo = a.hi = 40;
    auto b1 = zoneWith (sineSample (80000, 44100.0, 441.0), 1);
    // Copied before the keys are set, so both zones share one sample and layer but lie on
    // different keys.
    auto b2 = b1;
    b1.lo = b1.hi = 60;
    b2.lo = b2.hi = 70;
    install ({ a, b1, b2 });

    // The slices take one key each upwards from lo, here 40 to 47.
    EXPECT_EQ (p.slice (0, 8), 8);
    EXPECT_TRUE (p.current->layers[0].oneShot);
    EXPECT_EQ (p.selection, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (zone (0).lo, 40);
    EXPECT_EQ (zone (7).lo, 47);

    // The eight slices took the place of zone 0, which moved b1 from index 1 to 8.
    EXPECT_EQ (p.slice (8, 4), 4);
    EXPECT_FALSE (p.current->layers[1].oneShot) << "one of two zones";
    EXPECT_EQ (p.selection, (std::vector<int> { 8, 9, 10, 11 }));
}

TEST_F (ZoneTools, SlicingNearTheTopStopsAtKey127)
{
    auto z = zoneWith (sineSample (80000, 44100.0, 441.0));
    z.lo = 120;
    install ({ z });
    p.selection = { 0 };

    // Keys 120 to 127 hold just eight slices, so the other eight asked for are dropped.
    EXPECT_EQ (p.slice (0, 16), 8);
    EXPECT_EQ (zone (7).lo, 127);
    EXPECT_EQ (p.selection.size(), 8u);

    const auto steps = p.undoStack.size();
    // Index 99 names no zone.
    EXPECT_EQ (p.slice (99, 4), 0);
    EXPECT_EQ (p.undoStack.size(), steps + 1);
    EXPECT_EQ (p.selection.size(), 8u) << "nothing sliced keeps the selection";
}
