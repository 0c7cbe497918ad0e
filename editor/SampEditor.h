#pragma once

// The editor window: holds the 1280 by 800 root scaled to the window, takes
// the key commands and the files dropped from the desktop.

#include "editor/Root.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SampleQuarnProcessor;

class SampleQuarnEditor : public juce::AudioProcessorEditor,
                          public juce::FileDragAndDropTarget
{
public:
    static constexpr int minWidth = 960, minHeight = 600, maxWidth = 2560, maxHeight = 1600;

    explicit SampleQuarnEditor (SampleQuarnProcessor& p);
    ~SampleQuarnEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The key a drop at window position (x, y) starts from, -1 when it is not over the key map.
    int dropKey (int x, int y) const;

    SampleQuarnProcessor& processor;
    std::unique_ptr<smpui::Root> root;

private:
    void deleteSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleQuarnEditor)
};
