#pragma once

// Reading number texts from files and state blocks, where anything may turn up.

#include <juce_core/juce_core.h>

namespace smp
{

// Optional blanks and sign, then the leading decimal digits; a text that does
// not begin with a number reads 0. Digits beyond the int range saturate
// instead of wrapping round to an unrelated value.
int intFromText (const juce::String& text) noexcept;

// The text read as a double (the framework's reading, which understands "nan"
// and "inf"), narrowed to float. False when the result is not a finite float,
// which includes doubles too large for a float.
bool floatFromText (const juce::String& text, float& result) noexcept;

} // namespace smp
