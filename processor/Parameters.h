#pragma once

// The 34 host parameters: IDs, names, ranges, defaults and value texts.

#include <juce_audio_processors/juce_audio_processors.h>

namespace smp::params
{

constexpr int count = 34;

// At this level and below a volume reads "off" and gives no sound.
constexpr float offDb = -59.9f;

bool isOffDb (float db) noexcept;

// Linear gain of a volume in dB: 0 when off or not a number.
float dbToGain (float db) noexcept;

juce::String percentText (float value);
juce::String dbText (float db);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The parameter IDs in host order.
juce::StringArray allIds();

} // namespace smp::params
