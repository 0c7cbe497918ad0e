/*
 * Plays the built-in instruments through a test rig and judges the rendered left channel by its
 * detected pitch, its level before and during the note, and its range.
 */
#include "VoiceTestKit.h"
#include "model/FactoryInstruments.h"
#include "model/PitchDetect.h"

#include <gtest/gtest.h>

namespace
{
    float rms (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        // The divisor is at least 1, so an empty range gives 0 instead of dividing by zero.
        return (float) std::sqrt (sum / std::max (1, to - from));
    }
}

TEST (FactoryPlayback, KeysPlayInTuneAcrossTheirSplits)
{
    const auto keys = smp::factoryInstrument (0);

    // 48, 60 and 72 are zone roots; 65 falls in the 55 to 66 split and is played five semitones
    // above its root 60.
    for (int note : { 48, 60, 65, 72 })
    {
        voicetest::Rig rig;
        rig.play (keys);
        rig.render (24000, { voicetest::noteOnAt (0, note, 100) });

        float confidence = 0.0f;
        const float heard = smp::detectPitch (rig.left.data(), (int) rig.left.size(), voicetest::rate, confidence);
        EXPECT_NEAR (heard, (float) note, 0.1f) << note;
        EXPECT_GT (confidence, 0.7f) << note;
    }
}

TEST (FactoryPlayback, EveryBuiltInSounds)
{
    // Keys, pad, the kit's first drum, the first slice, keys + pad.
    const int notes[] { 60, 60, 36, 36, 60 };

    for (int index = 0; index < 5; ++index)
    {
        voicetest::Rig rig;
        rig.play (smp::factoryInstrument (index));
        rig.render (48000, { voicetest::noteOnAt (100, notes[index], 110), voicetest::noteOffAt (30000, notes[index]) });

        EXPECT_EQ (rms (rig.left, 0, 100), 0.0f) << index << ": silent before the note";
        // Measured from the note's start and ended before the note-off at 30000.
        EXPECT_GT (rms (rig.left, 100, 20000), 0.01f) << index;
        for (float v : rig.left)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 4.0f) << index;
    }
}
