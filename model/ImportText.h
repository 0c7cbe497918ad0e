#pragma once

// Rules shared by the readers of other programs' instrument files: how big a
// file may be, how their numbers read and how their sample paths resolve.

#include <juce_core/juce_core.h>

#include <optional>

namespace smp
{

// Larger files are refused: real instrument texts are far smaller, and the
// readers hold the whole text and everything built from it in memory.
inline constexpr juce::int64 maxImportBytes = 16 * 1024 * 1024;

// The whole text of `file` (an unreadable file gives an empty text). False,
// with `error` set, when the file is larger than maxImportBytes.
bool readImportText (const juce::File& file, juce::String& text, juce::String& error);

// The number a text reads as; none for an empty text and for a number that is
// not finite ("nan", "inf", "1e999"), which count as absent. Text that is no
// number reads 0.
std::optional<double> finiteNumber (const juce::String& text);

// The path text the sample loader is asked for: backslashes turned into "/",
// and a path that does not begin with "/" or "~" resolved against `folder`.
// An empty text stays empty.
juce::String resolvedSamplePath (const juce::String& path, const juce::File& folder);

} // namespace smp
