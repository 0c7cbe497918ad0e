#pragma once

#include <cmath>

namespace smp
{

// Constant-power pan of gain g at position p (-1 left .. 1 right, beyond is held at the side):
// about g on both sides at the centre, 1.4142 g on one side at the extremes.
inline void panGains (float p, float g, float& left, float& right) noexcept
{
    if (std::isnan (p))
        p = 0.0f;

    const float angle = p < -1.0f ? 0.0f : ((p < 1.0f ? p : 1.0f) + 1.0f) * 0.7853981633974483f;
    left = std::cos (angle) * g * 1.4142f;
    right = std::sin (angle) * g * 1.4142f;
}

} // namespace smp
