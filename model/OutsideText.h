#pragma once

// Text that comes from outside (files, host blocks), made safe to work on.
// The framework keeps UTF-8 bytes as they come, overlong forms included (its
// validity check lets them pass), but many of its later copies size the new
// string by decoding its characters and then copy the bytes: a character
// written in more bytes than it needs makes such a copy write past the end.
// Its decoding of a whole file also looks one byte past a file that holds
// nothing but a byte-order mark.

#include <juce_core/juce_core.h>

namespace smp
{

// The same characters, each in its one shortest form (decoding stops where
// the framework's decoder meets a character 0); the text itself when it is so
// already.
juce::String canonicalText (const juce::String& text);

// The text of `size` bytes, decoded as the framework decodes a whole file
// (byte-order marks honoured, bytes that are not UTF-8 read as Windows-1252),
// in its shortest form, and reading nothing past the bytes.
juce::String textFromBytes (const void* data, size_t size);

} // namespace smp
