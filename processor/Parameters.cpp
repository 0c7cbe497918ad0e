/*
 * Defines the plug-in's automatable parameters and turns their values into display text and gain.
 * createLayout registers the parameters and allIds lists the same ids in the same order, but each
 * spells them out by itself, so a change to one needs the same change in the other. Saved states
 * find parameters by id, so renaming one loses its stored value.
 */
#include "processor/Parameters.h"

#include <cmath>

namespace smp::params
{

bool isOffDb (float db) noexcept
{
    // A tenth of a step of slack: -59.9 snapped onto the 0.1 grid may land a
    // hair above the literal in float arithmetic.
    return db <= offDb + 0.005f;
}

float dbToGain (float db) noexcept
{
    // NaN fails every comparison, so isOffDb alone would let it through to the audio.
    if (std::isnan (db) || isOffDb (db))
        return 0.0f;

    // The factor is 1/20, for amplitude: 0 dB gives 1, -20 dB gives 0.1 and 6 dB about 2.
    return std::pow (10.0f, db * 0.05f);
}

juce::String percentText (float value)
{
    // Rounds to a whole percent, so 0.304 reads "30%" and -0.5 reads "-50%".
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String dbText (float db)
{
    // The same test as in dbToGain, so "off" is shown just where the gain drops to zero.
    if (isOffDb (db))
        return "off";

    return juce::String (db, 1) + " dB";
}

namespace
{
    using Float = juce::AudioParameterFloat;
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    FloatAttributes percentAttributes()
    {
        // The unnamed int is the longest text the host wants; these texts are short enough to
        // ignore it.
        return FloatAttributes().withStringFromValueFunction ([] (float v, int) { return percentText (v); });
    }

    FloatAttributes dbAttributes()
    {
        return FloatAttributes().withStringFromValueFunction ([] (float v, int) { return dbText (v); });
    }

    juce::NormalisableRange<float> dbRange()
    {
        // Runs from -60 to 6 in steps of 0.1. The skew of 2 gives the loud end more of the travel:
        // halfway is -60 + 66 * sqrt (0.5), about -13.3 dB.
        return { -60.0f, 6.0f, 0.1f, 2.0f };
    }

    // Counts from 0, so 0 is A and 7 is H; the ids count from 1, hence the i - 1 at the calls.
    juce::String letter (int layer) { return juce::String::charToString ((juce::juce_wchar) ('A' + layer)); }
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 1; i <= 8; ++i)
        layout.add (std::make_unique<Float> (juce::ParameterID { "macro" + juce::String (i), 1 },
                                             "Macro " + juce::String (i),
                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                                             percentAttributes()));

    layout.add (std::make_unique<Float> (juce::ParameterID { "volume", 1 }, "Volume", dbRange(), 0.0f,
                                         dbAttributes()));
    layout.add (std::make_unique<Float> (juce::ParameterID { "tune", 1 }, "Tune",
                                         juce::NormalisableRange<float> (-24.0f, 24.0f, 0.01f), 0.0f,
                                         FloatAttributes()));

    const std::pair<const char*, const char*> offsets[] { { "attack", "Attack" }, { "release", "Release" },
                                                          { "tone", "Tone" }, { "reso", "Resonance" } };
    // These swing both ways around a default of 0, shown as -100% to 100%.
    for (const auto& [id, name] : offsets)
        layout.add (std::make_unique<Float> (juce::ParameterID { id, 1 }, name,
                                             juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f,
                                             percentAttributes()));

    for (int i = 1; i <= 4; ++i)
        layout.add (std::make_unique<Float> (juce::ParameterID { "fxmix" + juce::String (i), 1 },
                                             "FX " + juce::String (i) + " Amount",
                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.3f,
                                             percentAttributes()));

    for (int i = 1; i <= 8; ++i)
        layout.add (std::make_unique<Float> (juce::ParameterID { "lvol" + juce::String (i), 1 },
                                             "Layer " + letter (i - 1) + " Volume", dbRange(), 0.0f,
                                             dbAttributes()));

    for (int i = 1; i <= 8; ++i)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "lmute" + juce::String (i), 1 },
                                                                "Layer " + letter (i - 1) + " Mute", false));

    return layout;
}

juce::StringArray allIds()
{
    juce::StringArray ids;

    // The order is 8 macros, 6 single controls, 4 effect amounts, 8 layer volumes and 8 mutes, 34
    // ids in all.
    for (int i = 1; i <= 8; ++i) ids.add ("macro" + juce::String (i));
    ids.addArray ({ "volume", "tune", "attack", "release", "tone", "reso" });
    for (int i = 1; i <= 4; ++i) ids.add ("fxmix" + juce::String (i));
    for (int i = 1; i <= 8; ++i) ids.add ("lvol" + juce::String (i));
    for (int i = 1; i <= 8; ++i) ids.add ("lmute" + juce::String (i));

    return ids;
}

} // namespace smp::params
