/*
 * Tests finding the lowest and highest sample value between two frames, both included, against a
 * plain scan of seeded noise, then checks that an object already used for one sample answers
 * correctly for another.
 */
#include "editor/WaveDetail.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    smp::SamplePtr noise (int frames, unsigned seed, float scale = 1.0f)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->buffer.setSize (1, frames);
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-scale, scale);
        for (int i = 0; i < frames; ++i)
            s->buffer.setSample (0, i, d (rng));
        return s;
    }
}

TEST (WaveDetail, GivesTheSameRangeAsTheFrames)
{
    const auto s = noise (200000, 7);
    const float* data = s->buffer.getReadPointer (0);
    smpui::WaveDetail detail;
    std::mt19937 rng (3);

    for (int trial = 0; trial < 2000; ++trial)
    {
        int a = (int) (rng() % 200000u), b = (int) (rng() % 200000u);
        if (trial % 3 == 0)
            b = a + (int) (rng() % 700u);    // short spans, inside and across blocks
        if (a > b)
            std::swap (a, b);
        // A short span starting near the end can run past the last frame, 199999.
        b = std::min (b, 199999);

        float lo = data[a], hi = data[a];
        for (int i = a; i <= b; ++i)
        {
            lo = std::min (lo, data[i]);
            hi = std::max (hi, data[i]);
        }
        const auto r = detail.range (s, a, b);
        // Exact equality is right here: a minimum or maximum is one of the stored values, with no
        // arithmetic to round it.
        ASSERT_EQ (r.getStart(), lo) << a << ".." << b;
        ASSERT_EQ (r.getEnd(), hi) << a << ".." << b;
    }
}

TEST (WaveDetail, AnotherSampleIsNeverAnsweredFromTheOldLevel)
{
    smpui::WaveDetail detail;
    auto loud = noise (50000, 1, 1.0f);
    EXPECT_GT (detail.range (loud, 0, 49999).getEnd(), 0.9f);

    // A new, quiet sample, possibly at the old one's address.
    loud.reset();
    auto quiet = noise (50000, 2, 0.01f);
    // A range left over from the loud sample would give more than 0.9, far above this limit.
    EXPECT_LT (detail.range (quiet, 0, 49999).getEnd(), 0.011f);
}
