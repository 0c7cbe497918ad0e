#pragma once

// The only source of randomness in the built-in sounds: a 48-bit linear
// congruential generator seeded from the sound's path, so every built-in
// sound comes out the same, sample for sample, on every machine.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

namespace smp
{

struct FactoryRandom
{
    explicit FactoryRandom (int64_t seed) noexcept : state ((uint64_t) seed) {}

    // One step; the value is bits 16 to 47 of the new state.
    uint32_t next() noexcept
    {
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        return (uint32_t) (state >> 16);
    }

    // A phase in radians, 0 up to 2 pi.
    double phase() noexcept
    {
        return next() / 4294967296.0 * juce::MathConstants<double>::twoPi;
    }

    // A value 0 up to just below 1, in single precision as the sounds use it.
    float noise() noexcept
    {
        return std::min ((float) next() / 4294967296.0f, 0.9999999f);
    }

    uint64_t state;
};

// The seed of a built-in sound: the kind's characters hashed (h = h * 31 + c,
// wrapping at 32 bits), plus note * 7 + 1234, as a signed 32-bit number.
inline int64_t factorySeed (const juce::String& kind, int note) noexcept
{
    uint32_t hash = 0;

    for (auto p = kind.getCharPointer(); ! p.isEmpty(); ++p)
        hash = hash * 31u + (uint32_t) *p;

    return (int64_t) (int32_t) ((uint32_t) note * 7u + 1234u + hash);
}

} // namespace smp
