#pragma once

// Number texts for files that other programs read. They never depend on the
// C locale, so a host that switched to a decimal comma still writes "0.5".

#include <juce_core/juce_core.h>

namespace smp
{

// At most six significant digits, trailing zeros and point dropped, exponent
// form for very large or small values: what printf's %g gives in the C locale
// (0.002, 1.2, 70, 100, -6.5, 1e+06). Ties in the exact binary value round to even.
juce::String generalNumber (double value);

// The nearest integer, halves going to the even neighbour (12.5 -> 12,
// 13.5 -> 14). Limited to the int range; not-a-number gives 0.
int roundHalfEven (double value) noexcept;

} // namespace smp
