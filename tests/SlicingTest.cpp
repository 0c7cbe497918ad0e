/*
 * Checks smp::sliceZone, which replaces one zone of an instrument with several zones cut from its
 * region, one per key. Each test builds a three-zone instrument through the helpers, slices the
 * middle zone at index 1, and compares the returned count with the zones now standing there. A
 * positive part count cuts equal lengths; zero or a negative count cuts at the sample's hits. A
 * return of 0 means the zone list was left as it was.
 */
#include "model/Slicing.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// One channel of `frames` frames. The slicing results depend on the length and the hit positions
// alone, so both can be chosen freely per test.
smp::SamplePtr sampleOf (int frames, std::vector<int> hits = {})
{
    auto s = std::make_shared<smp::SampleData>();
    s->buffer.setSize (1, frames);   // contents do not matter here
    s->hits = std::move (hits);
    return s;
}

// The zone under test is index 1, between neighbours marked by roots 1 and 2 so their order can be
// checked afterwards. Its fields get distinctive values, so a field carried into the slices can be
// told from one that was reset. With the default start and end of 0, the region is the whole
// sample.
smp::Instrument withZone (smp::SamplePtr sample, int start = 0, int end = 0)
{
    smp::Instrument inst;
    smp::Zone before, z, after;
    before.root = 1;
    after.root = 2;
    z.sample = std::move (sample);
    z.layer = 3;
    z.lo = 40;
    z.hi = 70;
    z.lovel = 20;
    z.hivel = 90;
    z.root = 55;
    z.tune = 12.0f;
    z.gain = -3.0f;
    z.pan = 0.25f;
    z.start = start;
    z.end = end;
    z.loop = smp::loopmode::loop;
    z.ls = 10;
    z.le = 900;
    z.xfade = 5;
    z.rev = true;
    z.rr = 2;
    inst.zones = { before, z, after };
    return inst;
}

using Span = std::pair<int, int>;

// Start and end of the `n` zones beginning at index `from`, so a whole run of slices compares in
// one line. The caller checks the zone count first, as the indexing has no bounds check.
std::vector<Span> spans (const smp::Instrument& inst, int from, int n)
{
    std::vector<Span> out;

    for (int i = from; i < from + n; ++i)
        out.emplace_back (inst.zones[(size_t) i].start, inst.zones[(size_t) i].end);

    return out;
}

} // namespace

TEST (Slicing, EqualParts)
{
    auto inst = withZone (sampleOf (10000));
    // 10000 frames in 4 parts give 2500 each, on keys 36 to 39. One zone turns into four, so the
    // list grows from 3 to 6.
    ASSERT_EQ (smp::sliceZone (inst, 1, 4, 36), 4);
    ASSERT_EQ (inst.zones.size(), 6u);
    EXPECT_EQ (spans (inst, 1, 4), (std::vector<Span> { { 0, 2500 }, { 2500, 5000 }, { 5000, 7500 }, { 7500, 10000 } }));

    for (int i = 0; i < 4; ++i)
    {
        const auto& z = inst.zones[(size_t) i + 1];
        EXPECT_EQ (z.lo, 36 + i);
        EXPECT_EQ (z.hi, 36 + i);
        EXPECT_EQ (z.root, 36 + i);
        // The source zone had tune 12 and an active loop from 10 to 900. Slices start without
        // either, while layer, velocity range, gain, pan, reverse and `rr` are carried over.
        EXPECT_EQ (z.tune, 0.0f);
        EXPECT_EQ (z.layer, 3);
        EXPECT_EQ (z.lovel, 20);
        EXPECT_EQ (z.hivel, 90);
        EXPECT_EQ (z.gain, -3.0f);
        EXPECT_EQ (z.pan, 0.25f);
        EXPECT_TRUE (z.rev);
        EXPECT_EQ (z.rr, 2);
        EXPECT_EQ (z.loop, 0);
        EXPECT_EQ (z.ls + z.le + z.xfade, 0);
    }

    // The zones around it keep their order.
    EXPECT_EQ (inst.zones.front().root, 1);
    EXPECT_EQ (inst.zones.back().root, 2);

    // Near the top of the keyboard the last slice ends at the next point.
    auto top = withZone (sampleOf (10000));
    // Only keys 126 and 127 remain, so two of the four slices fit. The second ends at 5000, its
    // own next point, and does not stretch to 10000.
    ASSERT_EQ (smp::sliceZone (top, 1, 4, 126), 2);
    EXPECT_EQ (spans (top, 1, 2), (std::vector<Span> { { 0, 2500 }, { 2500, 5000 } }));
    EXPECT_EQ (top.zones[1].lo, 126);
    EXPECT_EQ (top.zones[2].lo, 127);
    EXPECT_EQ (top.zones[3].root, 2);

    // The zone's own region is what is cut; keys are clamped.
    auto region = withZone (sampleOf (10000), 1000, 4000);
    // The region is 3000 frames long, so each part has 1000. First key -5 is raised to 0 and the
    // slices run upwards from there.
    ASSERT_EQ (smp::sliceZone (region, 1, 3, -5), 3);
    EXPECT_EQ (spans (region, 1, 3), (std::vector<Span> { { 1000, 2000 }, { 2000, 3000 }, { 3000, 4000 } }));
    EXPECT_EQ (region.zones[1].lo, 0);

    // An end beyond the sample, or not after the start, means the sample's end.
    auto past = withZone (sampleOf (9000), 3000, 50000);
    // End 50000 falls back to 9000, leaving 6000 frames from 3000 on, or 3000 per slice.
    ASSERT_EQ (smp::sliceZone (past, 1, 2, 60), 2);
    EXPECT_EQ (spans (past, 1, 2), (std::vector<Span> { { 3000, 6000 }, { 6000, 9000 } }));

    auto backwards = withZone (sampleOf (9000), 3000, 2000);
    ASSERT_EQ (smp::sliceZone (backwards, 1, 2, 60), 2);
    EXPECT_EQ (spans (backwards, 1, 2), (std::vector<Span> { { 3000, 6000 }, { 6000, 9000 } }));
}

TEST (Slicing, MorePartsThanFrames)
{
    // Repeated points would make empty slices: each frame starts one slice.
    auto inst = withZone (sampleOf (10000), 100, 103);
    // Three frames in eight parts put the points at 100 + k * 3 / 8, which gives 100, 100, 100,
    // 101, 101, 101, 102, 102. Dropping repeats leaves three slices.
    ASSERT_EQ (smp::sliceZone (inst, 1, 8, 60), 3);
    EXPECT_EQ (spans (inst, 1, 3), (std::vector<Span> { { 100, 101 }, { 101, 102 }, { 102, 103 } }));

    for (int i = 1; i <= 3; ++i)
        EXPECT_LT (inst.zones[(size_t) i].start, inst.zones[(size_t) i].end);

    auto one = withZone (sampleOf (10000), 500, 501);
    // A single frame yields only one slice, which is no cut at all. The call returns 0 and the
    // zone keeps its old key range, starting at 40.
    EXPECT_EQ (smp::sliceZone (one, 1, 4, 60), 0);
    EXPECT_EQ (one.zones.size(), 3u);
    EXPECT_EQ (one.zones[1].lo, 40);

    // A huge count is no slower and no different.
    auto huge = withZone (sampleOf (10000), 0, 200);
    // 200 frames allow 200 different points, but keys 0 to 127 hold only 128 slices. The last one
    // therefore covers frame 127 alone.
    ASSERT_EQ (smp::sliceZone (huge, 1, std::numeric_limits<int>::max(), 0), 128);
    EXPECT_EQ (huge.zones[128].start, 127);
    EXPECT_EQ (huge.zones[128].end, 128);
}

TEST (Slicing, LongSample)
{
    // k × length passes 2^31 here.
    const int frames = 17000000;
    auto inst = withZone (sampleOf (frames));
    ASSERT_EQ (smp::sliceZone (inst, 1, 128, 0), 128);

    for (int k = 0; k < 128; ++k)
    {
        const auto& z = inst.zones[(size_t) k + 1];
        // The product is widened before multiplying: 127 * 17000000 is 2159000000, above the int
        // limit of 2147483647. The quotient fits an int again.
        ASSERT_EQ (z.start, (int) ((int64_t) k * frames / 128)) << k;
        ASSERT_EQ (z.end, k == 127 ? frames : (int) ((int64_t) (k + 1) * frames / 128)) << k;
    }
}

TEST (Slicing, AtHits)
{
    // Audio before the first hit is dropped; hits within 64 frames of the end are not cut.
    auto inst = withZone (sampleOf (10000, { 0, 100, 2000, 5000, 9937, 9950 }), 50);
    // Hit 0 lies before the zone's start at 50. Hits 9937 and 9950 are 63 and 50 frames from the
    // end, so 100, 2000 and 5000 remain, and the last slice runs on to 10000.
    ASSERT_EQ (smp::sliceZone (inst, 1, 0, 36), 3);
    EXPECT_EQ (spans (inst, 1, 3), (std::vector<Span> { { 100, 2000 }, { 2000, 5000 }, { 5000, 10000 } }));

    auto edge = withZone (sampleOf (10000, { 0, 9935, 9936 }));
    // The limit is exact: 9935 is 65 frames from the end and cuts, 9936 is 64 away and does not.
    ASSERT_EQ (smp::sliceZone (edge, 1, -1, 36), 2);
    EXPECT_EQ (spans (edge, 1, 2), (std::vector<Span> { { 0, 9935 }, { 9935, 10000 } }));

    auto single = withZone (sampleOf (10000, { 0 }));
    // One usable hit makes one slice, so the zone stays unsliced.
    EXPECT_EQ (smp::sliceZone (single, 1, 0, 36), 0);
    EXPECT_EQ (single.zones.size(), 3u);
}

TEST (Slicing, NothingToSlice)
{
    auto inst = withZone (sampleOf (10000));
    // Indices -1 and 3 lie just outside the three zones on either side; both are refused without
    // touching the list.
    EXPECT_EQ (smp::sliceZone (inst, -1, 4, 36), 0);
    EXPECT_EQ (smp::sliceZone (inst, 3, 4, 36), 0);
    EXPECT_EQ (smp::sliceZone (inst, 0, 4, 36), 0);    // no sample
    EXPECT_EQ (inst.zones.size(), 3u);

    auto empty = withZone (sampleOf (0));
    EXPECT_EQ (smp::sliceZone (empty, 1, 4, 36), 0);
}
