#include "editor/SampEditor.h"

#include "processor/SampProcessor.h"

SampleQuarnEditor::SampleQuarnEditor (SampleQuarnProcessor& p)
    : juce::GenericAudioProcessorEditor (p), processor (p)
{
    setSize (640, 720);
}

SampleQuarnEditor::~SampleQuarnEditor()
{
    processor.onStatus = nullptr;
}
