#pragma once

namespace qd
{

// Soft clipper shared by the echoes, the modulation feedback, the drive and
// the resonator. The input is clamped to +-4.5 first, where the curve tops
// out at about 1.016, so anything fed back through it stays bounded.
inline float saturate (float v) noexcept
{
    v = v < -4.5f ? -4.5f : (v > 4.5f ? 4.5f : v);
    const float v2 = v * v;
    return v * (v2 + 27.0f) / (9.0f * v2 + 27.0f);
}

} // namespace qd
