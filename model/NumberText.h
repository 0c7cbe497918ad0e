#pragma once

// Number texts in files: writing texts that other programs read, and reading
// texts from files and state blocks where anything may turn up. Neither
// depends on the C locale, so a host that switched to a decimal comma still
// writes and reads "0.5".

#include <juce_core/juce_core.h>

namespace smp
{

// At most six significant digits, trailing zeros and point dropped, exponent
// form for very large or small values: what printf's %g gives in the C locale
// (0.002, 1.2, 70, 100, -6.5, 1e+06). Ties in the exact binary value round to even.
juce::String generalNumber (double value);

// Optional blanks and sign, then the leading decimal digits; a text that does
// not begin with a number reads 0. Digits beyond the int range saturate
// instead of wrapping round to an unrelated value.
int intFromText (const juce::String& text) noexcept;

// The number a text begins with, read as the framework reads numbers: optional
// blanks and sign, then "nan", "inf" (any case) or decimal digits with an
// optional point and exponent; a text that does not begin with a number reads
// 0. Any length of digits or exponent is safe: too large a magnitude gives
// infinity and too small a one gives 0, correctly rounded in between.
double numberFromText (const juce::String& text) noexcept;

// The text read as a double (numberFromText), narrowed to float. False when
// the result is not a finite float, which includes doubles too large for a float.
bool floatFromText (const juce::String& text, float& result) noexcept;

} // namespace smp
