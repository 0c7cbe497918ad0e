/*
 * Rounds by splitting the value into its floor and the fraction above it, once inputs outside the
 * int range are dealt with.
 */
#include "model/RoundHalfEven.h"

#include <cmath>
#include <limits>

namespace smp
{

int roundHalfEven (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    if (value <= lowest)
        return std::numeric_limits<int>::min();

    if (value >= highest)
        return std::numeric_limits<int>::max();

    // -2.5 gives below -3 and rest 0.5; fmod (-3, 2) is -1, not 0, so the result is -2.
    const double below = std::floor (value);
    const double rest = value - below;
    double result = below;

    if (rest > 0.5)
        result = below + 1.0;
    else if (rest == 0.5)
        result = std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;

    return (int) result;
}

} // namespace smp
