#pragma once

#include "processor/SampProcessor.h"

#include <functional>

// Loads a batch of files on a thread of its own: runs its one function,
// handing it the thread so that the work can see a request to stop.
class SampleQuarnProcessor::Job : public juce::Thread
{
public:
    static constexpr int stopTimeoutMs = 15000;

    explicit Job (std::function<void (Job&)> work)
        : juce::Thread ("Morvin Sampler loader"), fn (std::move (work)) {}

    ~Job() override
    {
        stopThread (stopTimeoutMs);
        fn = nullptr;
    }

    void run() override
    {
        if (fn)
            fn (*this);
    }

private:
    std::function<void (Job&)> fn;

    JUCE_DECLARE_NON_COPYABLE (Job)
};
