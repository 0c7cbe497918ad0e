#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace smp
{

// A text that one thread replaces while another copies it: the open file's
// path, which a host may save with the state from a thread of its own.
class SharedText
{
public:
    SharedText() = default;

    SharedText& operator= (const juce::String& text)
    {
        const std::lock_guard<std::mutex> sl (lock);
        value = text;
        return *this;
    }

    juce::String get() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return value;
    }

    operator juce::String() const { return get(); }

private:
    mutable std::mutex lock;
    juce::String value;

    JUCE_DECLARE_NON_COPYABLE (SharedText)
};

} // namespace smp
