#pragma once

#include <juce_core/juce_core.h>

namespace smp
{

// The sample library: the user's sample folders, scanned on a thread of its own.
class Library
{
public:
    explicit Library (juce::File libraryFile);
    ~Library();

    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (Library)
};

} // namespace smp
