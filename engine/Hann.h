#pragma once

#include <array>
#include <cstddef>

namespace smp
{

// Grain window, filled once at start-up: entry i = 0.5 - 0.5 cos (2 pi i / 1024)
// for i below 1024, and entry 1024 = 0 so a phase rounded up to 1 reads silence.
extern const std::array<float, 1025> hann;

// Window value of a grain at phase p (0 <= p < 1); a negative phase is silent.
inline float hannAt (float phase) noexcept
{
    if (! (phase >= 0.0f))
        return 0.0f;

    const int i = (int) (phase * 1024.0f);
    return hann[(std::size_t) (i < 1024 ? i : 1024)];
}

} // namespace smp
