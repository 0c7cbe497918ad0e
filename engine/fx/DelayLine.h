#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qd
{

// A power-of-two ring buffer written one sample at a time. Every effect type
// reads its lines through here, so the clamping and interpolation rules are
// the same everywhere.
struct DelayLine
{
    std::vector<float> buf;
    int mask = 0;     // size - 1
    int pos = 0;      // index of the next write
    int dirty = 0;    // samples written since the last clear, at most the size

    // Sizes the line for `seconds` at `rate` plus `margin` samples; the size
    // starts at 16 and doubles until it holds them. Allocates: never call it
    // while audio runs.
    void allocate (float rate, double seconds, int margin)
    {
        const auto need = (int64_t) ((double) rate * seconds) + margin;
        int64_t size = 16;

        while (size < need && size < ((int64_t) 1 << 28))
            size *= 2;

        buf.assign ((size_t) size, 0.0f);
        mask = (int) size - 1;
        pos = 0;
        dirty = 0;
    }

    bool empty() const noexcept { return buf.empty(); }

    // Zeroes the contents but keeps the write index. Only the part written
    // since the last clear can hold anything, so a type change on a long line
    // that was hardly used costs next to nothing.
    void clear() noexcept
    {
        if (dirty <= 0 || buf.empty())
            return;

        const int size = mask + 1;

        if (dirty >= size)
        {
            std::fill (buf.begin(), buf.end(), 0.0f);
        }
        else
        {
            const int from = pos - dirty;

            if (from >= 0)
            {
                std::fill (buf.begin() + from, buf.begin() + pos, 0.0f);
            }
            else
            {
                std::fill (buf.begin(), buf.begin() + pos, 0.0f);
                std::fill (buf.begin() + (size + from), buf.end(), 0.0f);
            }
        }

        dirty = 0;
    }

    void write (float v) noexcept
    {
        buf[(size_t) pos] = v;
        pos = (pos + 1) & mask;

        if (dirty <= mask)
            ++dirty;
    }

    // The sample written `delay` writes ago (whole samples, no clamping).
    float at (int delay) const noexcept
    {
        return buf[(size_t) ((pos - delay) & mask)];
    }

    // Linear-interpolated read `d` samples back, d clamped to 1..mask - 2.
    // Read before a write, d = k returns the sample written k steps ago; read
    // after it, d = 1 returns the sample just written.
    float read (double d) const noexcept
    {
        if (! (d >= 1.0))           // also catches NaN
            d = 1.0;
        else if (d > (double) (mask - 2))
            d = (double) (mask - 2);

        double r = (double) pos - d;

        if (r < 0.0)
            r += (double) (mask + 1);

        const int i = (int) r;
        const auto f = (float) (r - (double) i);
        const float a = buf[(size_t) (i & mask)];
        const float b = buf[(size_t) ((i + 1) & mask)];
        return a + (b - a) * f;
    }
};

} // namespace qd
