#pragma once

namespace smp
{

// The nearest integer, halves going to the even neighbour (12.5 -> 12,
// 13.5 -> 14), whatever the floating-point rounding mode of the host is.
// Limited to the int range; not-a-number gives 0.
int roundHalfEven (double value) noexcept;

} // namespace smp
