#include "FxTestRig.h"

#include <gtest/gtest.h>

using namespace morvin_test;
using T = qd::SendFx;

// Every type at every corner of its four settings (each 0 or 1), and the
// delays at both tempo limits, fed 60 s of full-scale noise: the output stays
// finite and bounded. Feedback paths that run away would pass the bound long
// before they overflow.
class FxStability : public ::testing::TestWithParam<int>
{
};

TEST_P (FxStability, SixtySecondsOfNoiseAtEveryExtremeSetting)
{
    const int type = GetParam();
    const bool isDelay = type >= T::stereoDelay && type <= T::pitchDelay;

    // Inserts give at most their saturated or rounded input; sends may
    // build up, but only so far.
    const float bound = type >= T::firstInsertType ? 1.25f : 16.0f;

    auto fx = std::make_unique<qd::SendFx>();
    fx->prepare (48000.0);

    constexpr int block = 256;
    constexpr int blocks = 60 * 48000 / block;
    std::vector<float> inL (block), inR (block), outL (block), outR (block);

    for (const double bpm : isDelay ? std::vector<double> { 20.0, 400.0 } : std::vector<double> { 120.0 })
    {
        for (int corner = 0; corner < 16; ++corner)
        {
            const float p[4] { (float) (corner & 1), (float) ((corner >> 1) & 1),
                               (float) ((corner >> 2) & 1), (float) ((corner >> 3) & 1) };
            fx->clearAll();
            Noise noise;
            float worst = 0.0f;

            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < block; ++i)
                {
                    inL[(size_t) i] = noise.next();
                    inR[(size_t) i] = noise.next();
                }

                fx->process (inL.data(), inR.data(), outL.data(), outR.data(), block, type, p, bpm);
                worst = std::max ({ worst, peakOf (outL), peakOf (outR) });

                ASSERT_TRUE (std::isfinite (worst)) << "corner " << corner << " bpm " << bpm << " block " << b;
                ASSERT_LE (worst, bound) << "corner " << corner << " bpm " << bpm << " block " << b;
            }

            EXPECT_GT (worst, 0.0f) << "corner " << corner;   // the slot kept playing
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllTypes, FxStability, ::testing::Range (0, (int) T::numTypes),
                          [] (const ::testing::TestParamInfo<int>& param)
                          { return "type" + std::to_string (param.param); });
