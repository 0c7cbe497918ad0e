#pragma once

// Runs a change of a host parameter inside a change gesture of its own; with
// no parameter, just runs it. The framework sends a double-click after the
// second release, outside the press's gesture, so a default set on a
// double-click is wrapped here.

#include <juce_audio_processors/juce_audio_processors.h>

namespace smpui
{

template <typename Change>
void inOwnGesture (juce::AudioProcessorParameter* param, Change&& change)
{
    if (param != nullptr)
        param->beginChangeGesture();

    change();

    if (param != nullptr)
        param->endChangeGesture();
}

} // namespace smpui
