/*
 * Pins the parameter list that hosts see: order, IDs, names, defaults, ranges and display texts,
 * and the conversion from decibels to gain. A hand-written table is compared with the processor's
 * own list and with the separate ID list, so changing one alone fails. Other tests read values
 * through the real parameters, which includes their conversion to and from the 0..1 scale.
 */
#include "processor/Parameters.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the expected list. The default is in the parameter's own units, not on the 0..1
    // scale.
    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        const char* defaultText;
    };

    // The order of the pushes is the expected host order, so rows must not be regrouped: 8 macros,
    // 6 global controls, 4 effect amounts, 8 layer volumes and 8 layer mutes make 34.
    std::vector<Expected> expectedTable()
    {
        std::vector<Expected> t;
        static const char* macroIds[] { "macro1", "macro2", "macro3", "macro4", "macro5", "macro6", "macro7", "macro8" };
        static const char* macroNames[] { "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8" };

        for (int i = 0; i < 8; ++i)
            t.push_back ({ macroIds[i], macroNames[i], 0.0f, "0%" });

        t.push_back ({ "volume", "Volume", 0.0f, "0.0 dB" });
        t.push_back ({ "tune", "Tune", 0.0f, "0.00" });
        t.push_back ({ "attack", "Attack", 0.0f, "0%" });
        t.push_back ({ "release", "Release", 0.0f, "0%" });
        t.push_back ({ "tone", "Tone", 0.0f, "0%" });
        t.push_back ({ "reso", "Resonance", 0.0f, "0%" });

        static const char* fxIds[] { "fxmix1", "fxmix2", "fxmix3", "fxmix4" };
        static const char* fxNames[] { "FX 1 Amount", "FX 2 Amount", "FX 3 Amount", "FX 4 Amount" };
        for (int i = 0; i < 4; ++i)
            t.push_back ({ fxIds[i], fxNames[i], 0.3f, "30%" });

        static const char* lvolIds[] { "lvol1", "lvol2", "lvol3", "lvol4", "lvol5", "lvol6", "lvol7", "lvol8" };
        static const char* lvolNames[] { "Layer A Volume", "Layer B Volume", "Layer C Volume", "Layer D Volume",
                                         "Layer E Volume", "Layer F Volume", "Layer G Volume", "Layer H Volume" };
        for (int i = 0; i < 8; ++i)
            t.push_back ({ lvolIds[i], lvolNames[i], 0.0f, "0.0 dB" });

        static const char* lmuteIds[] { "lmute1", "lmute2", "lmute3", "lmute4", "lmute5", "lmute6", "lmute7", "lmute8" };
        static const char* lmuteNames[] { "Layer A Mute", "Layer B Mute", "Layer C Mute", "Layer D Mute",
                                          "Layer E Mute", "Layer F Mute", "Layer G Mute", "Layer H Mute" };
        for (int i = 0; i < 8; ++i)
            t.push_back ({ lmuteIds[i], lmuteNames[i], 0.0f, "Off" });

        return t;
    }

    juce::RangedAudioParameter& param (SampleQuarnProcessor& p, const char* id)
    {
        auto* rp = p.apvts.getParameter (id);
        EXPECT_NE (rp, nullptr) << id;
        return *rp;
    }

    // Formats a value the way a host would ask for it, by way of the 0..1 scale. The 64 is the
    // maximum text length.
    juce::String textAt (SampleQuarnProcessor& p, const char* id, float value)
    {
        auto& rp = param (p, id);
        return rp.getText (rp.convertTo0to1 (value), 64);
    }
}

TEST (Parameters, ThirtyFourInHostOrderWithDefaultsAndTexts)
{
    SampleQuarnProcessor p;
    const auto& params = p.getParameters();
    const auto table = expectedTable();

    // These sizes are fatal checks because the loop below indexes both lists up to 33.
    ASSERT_EQ (params.size(), 34);
    ASSERT_EQ ((int) table.size(), 34);
    EXPECT_EQ (smp::params::allIds().size(), 34);

    for (int i = 0; i < 34; ++i)
    {
        auto* rp = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (rp, nullptr);
        const auto& e = table[(size_t) i];

        EXPECT_EQ (rp->getParameterID(), e.id) << i;
        EXPECT_EQ (smp::params::allIds()[i], e.id) << i;
        EXPECT_EQ (rp->getName (100), e.name) << i;
        EXPECT_EQ (rp->getVersionHint(), 1) << e.id;
        EXPECT_EQ (rp->getLabel(), "") << e.id;
        // getDefaultValue() is on the 0..1 scale, so it is converted back before the comparison;
        // the small tolerance absorbs float rounding on the way.
        EXPECT_NEAR (rp->convertFrom0to1 (rp->getDefaultValue()), e.defaultValue, 1.0e-6f) << e.id;
        EXPECT_EQ (rp->getText (rp->getDefaultValue(), 64), e.defaultText) << e.id;
    }
}

TEST (Parameters, RangesStepsAndSkews)
{
    SampleQuarnProcessor p;

    auto& volume = param (p, "volume");
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().start, -60.0f);
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().end, 6.0f);
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().interval, 0.1f);
    // JUCE raises the 0..1 position to the power 1 / skew: 0.5 becomes about 0.7071, and -60 + 66
    // * 0.7071 is about -13.33 dB, which the 0.1 grid turns into -13.3.
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().skew, 2.0f);
    // With skew 2 the normalised middle lies near -13.3 dB.
    EXPECT_NEAR (volume.convertFrom0to1 (0.5f), -13.3f, 0.06f);

    auto& tune = param (p, "tune");
    EXPECT_FLOAT_EQ (tune.getNormalisableRange().start, -24.0f);
    EXPECT_FLOAT_EQ (tune.getNormalisableRange().end, 24.0f);
    EXPECT_FLOAT_EQ (tune.getNormalisableRange().interval, 0.01f);

    // These four are bipolar with 0 in the middle as their default, and an interval of 0 means
    // that values are not snapped to steps.
    for (auto* id : { "attack", "release", "tone", "reso" })
    {
        EXPECT_FLOAT_EQ (param (p, id).getNormalisableRange().start, -1.0f) << id;
        EXPECT_FLOAT_EQ (param (p, id).getNormalisableRange().end, 1.0f) << id;
        EXPECT_FLOAT_EQ (param (p, id).getNormalisableRange().interval, 0.0f) << id;
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param (p, "lmute3")), nullptr);
}

TEST (Parameters, ValueTexts)
{
    SampleQuarnProcessor p;

    struct Case { const char* id; float value; const char* text; };
    // The volume rows sit on both sides of the silence threshold: -59.9 dB still reads as off, and
    // one 0.1 step higher the number appears. The layer volume has to follow the same rule.
    const Case cases[] {
        { "volume", -60.0f, "off" },
        { "volume", -59.9f, "off" },
        { "volume", -59.8f, "-59.8 dB" },
        { "volume", -12.5f, "-12.5 dB" },
        { "volume", 6.0f, "6.0 dB" },
        { "lvol4", -59.9f, "off" },
        { "fxmix2", 0.3f, "30%" },
        { "attack", -1.0f, "-100%" },
        { "tone", 0.504f, "50%" },
        { "macro8", 1.0f, "100%" },
        { "tune", -3.5f, "-3.50" },
        { "lmute1", 1.0f, "On" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (Parameters, VolumeToGain)
{
    // Silence is compared exactly, because the bottom of the range has to be a true zero and not a
    // very small gain.
    EXPECT_EQ (smp::params::dbToGain (-59.9f), 0.0f);
    EXPECT_EQ (smp::params::dbToGain (-60.0f), 0.0f);
    EXPECT_NEAR (smp::params::dbToGain (-59.8f), 0.001f, 0.00003f);
    EXPECT_FLOAT_EQ (smp::params::dbToGain (0.0f), 1.0f);
    // 10^(6 / 20) is about 1.99526. By the same formula -59.8 dB gives about 0.00102, within the
    // tolerance of the check above.
    EXPECT_NEAR (smp::params::dbToGain (6.0f), 1.99526f, 1.0e-4f);
    EXPECT_EQ (smp::params::dbToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // The value the parameter really holds after snapping onto its grid.
    SampleQuarnProcessor p;
    auto& volume = param (p, "volume");
    // The trip through the 0..1 scale may not return exactly -59.9, yet the resulting gain must
    // still be exactly zero.
    volume.setValueNotifyingHost (volume.convertTo0to1 (-59.9f));
    EXPECT_EQ (p.makeControls().masterGain, 0.0f);
    volume.setValueNotifyingHost (volume.convertTo0to1 (-59.8f));
    EXPECT_GT (p.makeControls().masterGain, 0.0009f);
}
