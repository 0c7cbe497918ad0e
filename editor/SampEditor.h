#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SampleQuarnProcessor;

// The editor window. For now a generic view of the host parameters.
class SampleQuarnEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit SampleQuarnEditor (SampleQuarnProcessor& p);
    ~SampleQuarnEditor() override;

private:
    SampleQuarnProcessor& processor;
};
