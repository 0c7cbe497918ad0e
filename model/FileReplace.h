#pragma once

// Replacing a file in one step: the bytes go to a hidden temporary file beside
// the target, which then takes the target's place. A write that fails part way
// (full disk, unwritable folder, name too long) leaves the old file as it was.

#include <juce_core/juce_core.h>

namespace smp
{

// True when `target` now holds exactly `size` bytes from `data`.
bool replaceFileWith (const juce::File& target, const void* data, size_t size);

// The text as UTF-8 without a byte-order mark, written as it is (line ends included).
bool replaceFileWithText (const juce::File& target, const juce::String& text);

} // namespace smp
