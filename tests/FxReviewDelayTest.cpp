#include "FxTestRig.h"

#include <gtest/gtest.h>

using namespace morvin_test;
using T = qd::SendFx;

// The right side of a Stereo Delay reads at D x (1 - 0.3 x OFFSET). Worked out
// in single precision that position lands a few hundred-thousandths of a
// sample off the frame and smears a click over two samples; in double it
// stays on the frame, like the left side.
TEST (FxReviewDelay, StereoDelayOffsetEchoLandsOnItsFrame)
{
    struct Case { double bpm; float time; float offset; size_t left, right; };

    const Case cases[] {
        { 120.0, 0.0f, 1.0f, 3000, 2100 },       // 1/8 beat, 30% shorter
        { 120.0, 1.0f, 1.0f, 96000, 67200 },     // 4 beats
        { 120.0, 1.0f, 0.5f, 96000, 81600 },     // 15% shorter
        { 50.0, 1.0f, 1.0f, 230400, 161280 },    // near the longest the line holds
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bpm " + std::to_string (c.bpm) + " offset " + std::to_string (c.offset));
        FxRig rig (T::stereoDelay, { c.time, 0.0f, 0.5f, c.offset });
        rig.bpm = c.bpm;
        const auto out = rig.run (impulse (c.left + 16, 0));

        EXPECT_NEAR (out.l[c.left], 1.0f, 1e-6f);
        EXPECT_NEAR (out.r[c.right], 1.0f, 1e-6f);
        EXPECT_LT (peakOf (out.r, 0, c.right), 1e-6f);
        EXPECT_LT (peakOf (out.r, c.right + 1, out.size()), 1e-6f);
    }
}
