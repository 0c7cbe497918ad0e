#pragma once

namespace qd
{

// First-order allpass y = g x + x1 - g y1 with its own previous input and
// output; the spring chain and the phaser are series of these.
inline float allpassStage (float x, float g, float& x1, float& y1) noexcept
{
    const float y = g * x + x1 - g * y1;
    x1 = x;
    y1 = y;
    return y;
}

} // namespace qd
