#pragma once

#include "processor/SampProcessor.h"

// Loads a batch of files on a thread of its own.
class SampleQuarnProcessor::Job : public juce::Thread
{
public:
    Job() : juce::Thread ("Morvin Sampler loader") {}
    ~Job() override { stopThread (15000); }

    void run() override {}
};
