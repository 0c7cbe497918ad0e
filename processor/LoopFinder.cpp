#include "processor/LoopFinder.h"

#include <algorithm>
#include <limits>

namespace smp
{

namespace
{
    // Distance and energy of the two windows ending at a and b, every `stride`-th frame.
    struct Match { double d, e; };

    Match compare (const float* a, const float* b, int w, int stride) noexcept
    {
        double d = 0.0, e = 1.0e-9;

        for (int j = 0; j < w; j += stride)
        {
            const double x = a[j], y = b[j];
            d += (x - y) * (x - y);
            e += x * x + y * y;
        }

        return { d, e };
    }
}

bool findLoopPoints (const std::vector<float>& region, double sampleRate, LoopPoints& result)
{
    const int length = (int) region.size();

    if (length < 4096 || (double) length < 0.15 * sampleRate)
        return false;

    const float* x = region.data();
    const int w = std::min (length / 16, 2048);
    const int shortest = std::max ((int) (0.08 * sampleRate), 2 * w);
    const int earliest = std::max ((int) (0.2 * length), w);

    double best = 1.0e30;
    int bestStart = -1, bestEnd = -1, radius = 4;

    // Coarse: a few loop ends, every other start on a grid, every fourth frame
    // of the window; later starts pay up to 15 % so early loops win ties.
    for (const double fraction : { 0.96, 0.90, 0.82, 0.72 })
    {
        const int c = (int) (fraction * length);

        if (c - shortest <= earliest)
            continue;

        const int span = c - shortest - earliest;
        const int k = std::max (1, span / 30000);
        radius = 4 * k;

        for (int s = earliest; s < c - shortest; s += 2 * k)
        {
            const auto m = compare (x + s - w, x + c - w, w, 4);
            const double score = (m.d / m.e) * (1.0 + 0.15 * (double) (s - earliest) / (double) span);

            if (score < best)
            {
                best = score;
                bestStart = s;
                bestEnd = c;
            }
        }
    }

    if (bestStart < 0)
        return false;

    // Fine: every start near the winner, the whole window.
    const int from = std::max (bestStart - radius, w);
    const int to = std::min (bestStart + radius, bestEnd - shortest);
    double fineBest = std::numeric_limits<double>::max();
    int fineStart = bestStart;

    for (int s = from; s <= to; ++s)
    {
        const auto m = compare (x + s - w, x + bestEnd - w, w, 1);
        const double score = m.d / m.e;

        if (score < fineBest)
        {
            fineBest = score;
            fineStart = s;
        }
    }

    result.start = fineStart;
    result.end = bestEnd;
    result.xfade = std::max (0, std::min ({ w, fineStart, (bestEnd - fineStart) / 4, 4096 }));
    return true;
}

} // namespace smp
