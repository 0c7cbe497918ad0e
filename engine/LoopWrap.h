#pragma once

#include <cmath>

namespace smp
{

// Brings a position that reached `limit` back inside a loop of `length` frames ending there.
// One subtraction is the usual case; a step longer than the loop needs more, and a far-off
// position is folded in one go rather than by counting.
inline double wrapIntoLoop (double pos, double limit, double length) noexcept
{
    if (! (length > 0.0))
        return limit - 1.0;

    pos -= length;

    if (pos >= limit)
    {
        pos -= length;

        if (pos >= limit)
        {
            const double loopStart = limit - length;
            pos = loopStart + std::fmod (pos - loopStart, length);

            if (pos >= limit)   // rounding right at the boundary
                pos = loopStart;
        }
    }

    return pos;
}

} // namespace smp
