/*
 * Exports a hand-built instrument to an SFZ file, imports that file into an empty instrument and
 * compares the two. SetUp fills `original` with zones on layers 0, 2, 5 and 7 whose samples exist
 * in memory alone. roundTrip writes whatever `original` holds at that moment and reads it back
 * through the recording loader, so a test that wants other content changes `original` first.
 */
#include "model/SfzImport.h"
#include "model/SfzWriter.h"

#include "RecordingLoader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// An instrument exported as SFZ and imported again keeps what the format can
// carry: keys, velocities, roots, tuning, level, pan, play range, loops,
// round-robin takes and the layers' envelopes, transposition and one-shot mode.

namespace
{
    using morvin_test::RecordingLoader;
    using morvin_test::TempFolder;

    struct SfzRoundTrip : ::testing::Test
    {
        TempFolder tmp { "sfz-round-trip" };
        TempFolder elsewhere { "sfz-round-trip-elsewhere" };
        RecordingLoader samples;
        smp::Instrument original;

        // A silent sample at `file`, which the loader gives back for its full path.
        smp::SamplePtr sample (const juce::File& file, int frames, int loopStart = -1, int loopEnd = -1)
        {
            // Registered under its full path, the same pointer comes back from the import, so the
            // tests can compare samples by identity. No audio file is written.
            auto s = std::make_shared<smp::SampleData>();
            s->buffer.setSize (1, frames);
            s->buffer.clear();
            s->path = file.getFullPathName();
            s->name = file.getFileNameWithoutExtension();
            s->loopStart = loopStart;
            s->loopEnd = loopEnd;
            samples.fixed[s->path] = s;
            return s;
        }

        static smp::Zone zone (smp::SamplePtr s, int layer, int lo, int hi, int root)
        {
            smp::Zone z;
            z.sample = std::move (s);
            z.layer = layer;
            z.lo = lo;
            z.hi = hi;
            z.root = root;
            return z;
        }

        void SetUp() override
        {
            const auto folder = tmp.dir.getChildFile ("Grand Samples");

            auto& keys = original.layers[0];
            keys.name = "Keys";
            keys.semi = -12;
            keys.ampEnv = { 0.01f, 1.2f, 0.7f, 0.5f };

            // Tune is written as a whole number and pan in whole percent, so the values here are
            // ones the text can hold: a tune of 12.5 would come back as 12.
            auto low = zone (sample (folder.getChildFile ("Piano C2.wav"), 2000), 0, 36, 47, 40);
            low.hivel = 80;
            low.tune = 12.0f;
            low.gain = -6.5f;
            low.pan = -0.25f;
            low.start = 100;
            low.end = 1500;
            low.loop = smp::loopmode::loop;
            low.ls = 200;
            low.le = 900;

            auto mid = zone (sample (folder.getChildFile ("Piano C3 loud.wav"), 2000), 0, 48, 59, 52);
            mid.lovel = 81;
            mid.loop = smp::loopmode::untilRelease;
            mid.ls = 300;
            // The loop runs to the very end of the 2000 frames. The file stores the last looped
            // frame, 1999, and the import has to add the one back.
            mid.le = 2000;

            // Loop off, although the file has a loop of its own.
            auto high = zone (sample (folder.getChildFile ("Piano C4.wav"), 3000, 100, 2900), 0, 60, 72, 66);
            high.tune = -37.0f;

            auto& rr = original.layers[2];
            rr.name = "Snare takes";
            rr.rrMode = smp::rrmode::inTurn;
            rr.ampEnv = { 0.0f, 0.3f, 0.0f, 0.2f };

            std::vector<smp::Zone> takes;

            for (int t = 1; t <= 3; ++t)
            {
                auto z = zone (sample (folder.getChildFile ("Snare rr" + juce::String (t) + ".wav"), 800), 2, 38, 38, 38);
                z.rr = t;
                z.gain = 1.5f * (float) t;
                takes.push_back (z);
            }

            auto& hits = original.layers[5];
            hits.oneShot = true;
            hits.semi = 3;

            auto kick = zone (sample (folder.getChildFile ("Kick.wav"), 1200), 5, 36, 36, 36);
            kick.loop = smp::loopmode::loop;          // never plays looped on a one-shot layer
            kick.ls = 10;
            kick.le = 1000;
            auto clap = zone (sample (folder.getChildFile ("Clap.wav"), 1200), 5, 39, 39, 39);
            clap.end = 600;

            // A sample outside the file's folder keeps its full path.
            auto pad = zone (sample (elsewhere.dir.getChildFile ("Pad.wav"), 5000), 7, 0, 127, 60);
            pad.loop = smp::loopmode::loop;
            pad.ls = 1000;
            pad.le = 4000;
            pad.pan = 0.5f;

            // Zones of several layers interleave in the instrument's order.
            original.zones = { low, takes[0], kick, mid, takes[1], pad, high, clap, takes[2] };
        }

        // The checks are EXPECT because the ASSERT macros need a function returning void. After a
        // failure `back` is still returned, possibly without zones, so callers check the zone
        // count before they index it.
        smp::Instrument roundTrip (const juce::File& sfz)
        {
            smp::Instrument back;
            juce::String error;
            EXPECT_TRUE (smp::writeSfz (original, sfz, {}));
            EXPECT_TRUE (smp::importSfz (sfz, back, samples.loader(), error)) << error;
            return back;
        }
    };

    // Reduces an end to what is heard: unless it lies after the start and before the sample's last
    // boundary, it counts as 0, the same as no end. low gives 1500, as 100 < 1500 < 2000, while an
    // end of 2000 there would give 0. The zone must have a sample.
    int playedEnd (const smp::Zone& z)
    {
        return (z.start < z.end && z.end < z.sample->frames()) ? z.end : 0;
    }
} // namespace

TEST_F (SfzRoundTrip, ZonesAndLayersSurvive)
{
    const auto back = roundTrip (tmp.dir.getChildFile ("Grand.sfz"));

    // The file holds one group per used layer, so the layers close up in order.
    const int layerAfter[smp::Instrument::numLayers] { 0, -1, 1, -1, -1, 2, -1, 3 };

    std::vector<smp::Zone> want = original.zones;
    // The file groups zones by layer, so the expected order is sorted the same way. Only a stable
    // sort keeps the zones of one layer in their own order: low, mid, high, the three takes, kick,
    // clap, pad.
    std::stable_sort (want.begin(), want.end(), [] (const smp::Zone& a, const smp::Zone& b) { return a.layer < b.layer; });

    ASSERT_EQ (back.zones.size(), want.size());
    EXPECT_EQ (back.name, "Grand");

    for (size_t i = 0; i < want.size(); ++i)
    {
        const auto& w = want[i];
        const auto& z = back.zones[i];
        const auto& layer = original.layers[(size_t) w.layer];
        SCOPED_TRACE ("zone " + std::to_string (i) + " " + w.sample->name.toStdString());

        EXPECT_EQ (z.sample, w.sample);
        EXPECT_EQ (z.layer, layerAfter[w.layer]);
        EXPECT_EQ (z.lo, w.lo);
        EXPECT_EQ (z.hi, w.hi);
        EXPECT_EQ (z.root, w.root);
        EXPECT_EQ (z.lovel, w.lovel);
        EXPECT_EQ (z.hivel, w.hivel);
        EXPECT_EQ (z.rr, w.rr);
        EXPECT_FLOAT_EQ (z.tune, w.tune);
        EXPECT_FLOAT_EQ (z.gain, w.gain);
        EXPECT_FLOAT_EQ (z.pan, w.pan);
        EXPECT_EQ (z.start, w.start);
        EXPECT_EQ (playedEnd (z), playedEnd (w));

        // Kick loses its loop because its layer is one-shot, and high must not pick up the 100 to
        // 2900 loop of its sample. Loop points are compared only where a loop survives.
        if (layer.oneShot || w.loop == smp::loopmode::off)
        {
            EXPECT_EQ (z.loop, 0);
        }
        else
        {
            EXPECT_EQ (z.loop, w.loop);
            EXPECT_EQ (z.ls, w.ls);
            EXPECT_EQ (z.le, w.le);
        }
    }

    for (int l = 0; l < smp::Instrument::numLayers; ++l)
    {
        if (layerAfter[l] < 0)
            continue;

        const auto& w = original.layers[(size_t) l];
        const auto& got = back.layers[(size_t) layerAfter[l]];
        SCOPED_TRACE ("layer " + std::to_string (l));

        EXPECT_EQ (got.semi, w.semi);
        EXPECT_EQ (got.oneShot, w.oneShot);
        EXPECT_FLOAT_EQ (got.ampEnv.a, w.ampEnv.a);
        EXPECT_FLOAT_EQ (got.ampEnv.d, w.ampEnv.d);
        EXPECT_FLOAT_EQ (got.ampEnv.s, w.ampEnv.s);
        EXPECT_FLOAT_EQ (got.ampEnv.r, w.ampEnv.r);
    }

    // Relative paths were resolved back beside the file; the outside one stayed as it was.
    for (const auto& p : samples.asked)
        EXPECT_EQ (samples.fixed.count (p), 1u) << p;
}

TEST_F (SfzRoundTrip, ASecondTripChangesNothing)
{
    const auto first = roundTrip (tmp.dir.getChildFile ("One.sfz"));

    // roundTrip exports `original`, so the first result has to replace it before the second trip.
    original = first;
    const auto second = roundTrip (tmp.dir.getChildFile ("Two.sfz"));

    // The import names an instrument after its file, One or Two here, and the header line repeats
    // that name, so both copies get the same one. A shared target file keeps relative sample paths
    // equal too.
    const auto textOf = [this] (const smp::Instrument& inst)
    {
        auto copy = inst;
        copy.name = "Same";
        return smp::sfzText (copy, tmp.dir.getChildFile ("Same.sfz"), {});
    };

    EXPECT_EQ (textOf (second), textOf (first));
}

TEST_F (SfzRoundTrip, OneLayerStaysOnLayerA)
{
    for (auto& z : original.zones)
        z.layer = 5;

    const auto back = roundTrip (tmp.dir.getChildFile ("Flat.sfz"));
    ASSERT_EQ (back.zones.size(), original.zones.size());

    for (size_t i = 0; i < back.zones.size(); ++i)
    {
        EXPECT_EQ (back.zones[i].layer, 0);
        EXPECT_EQ (back.zones[i].sample, original.zones[i].sample);
        EXPECT_EQ (back.zones[i].rr, original.zones[i].rr);
    }

    // The one-shot mode and transposition of layer 5 have moved to layer 0 along with the zones.
    EXPECT_TRUE (back.layers[0].oneShot);
    EXPECT_EQ (back.layers[0].semi, 3);
    EXPECT_EQ (back.layers[0].name, "Flat");
}
