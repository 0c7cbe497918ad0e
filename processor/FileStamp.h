#pragma once

// What a file looked like when it was read: its size and modification time.
// A sample read from a file is used again only while the file still looks
// so, so that a sound re-exported under the same name is read afresh.

#include <juce_core/juce_core.h>

namespace smp
{

struct FileStamp
{
    juce::int64 size = -1;          // -1: no file there (or a path text that names none)
    juce::int64 modifiedNs = 0;     // nanoseconds since 1970

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNs == other.modifiedNs;
    }

    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

// The stamp of the file a sample's path text names; the empty stamp for a
// built-in sound's text or one that names no file.
FileStamp stampOf (const juce::String& path);

} // namespace smp
