#include "model/Onsets.h"

#include <algorithm>
#include <cmath>

namespace smp
{

namespace
{
    // Rates are capped before they become frame counts so that a corrupt
    // rate cannot overflow them.
    double usableRate (double rate) noexcept
    {
        return rate > 0.0 && std::isfinite (rate) ? std::min (rate, 1.0e8) : 0.0;
    }
    // Independent lanes keep the adds from waiting on each other.
    double sumOfSquares (const float* x, int n) noexcept
    {
        constexpr int lanes = 8;
        double acc[lanes] {};
        int j = 0;

        for (; j + lanes <= n; j += lanes)
            for (int k = 0; k < lanes; ++k)
                acc[k] += (double) x[j + k] * x[j + k];

        double sum = 0.0;

        for (int k = 0; k < lanes; ++k)
            sum += acc[k];

        for (; j < n; ++j)
            sum += (double) x[j] * x[j];

        return sum;
    }
} // namespace

std::vector<int> findOnsets (const float* mono, int frames, double rate)
{
    std::vector<int> hits;

    if (mono == nullptr || frames <= 0)
        return hits;

    const double r = usableRate (rate);
    const int hop = std::max (32, (int) std::floor (0.004 * r));
    const int hops = frames / hop;

    if (hops <= 1)
    {
        hits.push_back (0);
        return hits;
    }

    std::vector<double> energy ((size_t) hops);
    double loudest = 0.0;

    for (int k = 0; k < hops; ++k)
    {
        energy[(size_t) k] = sumOfSquares (mono + (size_t) k * (size_t) hop, hop) / hop;
        loudest = std::max (loudest, energy[(size_t) k]);
    }

    if (loudest < 1e-9)
        return hits;

    const double floorLevel = 0.0015 * loudest;
    const int gap = std::max (2, (int) std::floor (0.07 * r / hop));
    int lastHop = 0;

    for (int k = 0; k < hops; ++k)
    {
        // Reference: the mean energy of the (up to) ten hops before this one.
        const int from = std::max (0, k - 10);
        double reference = 0.0;

        for (int i = from; i < k; ++i)
            reference += energy[(size_t) i];

        if (k > from)
            reference /= (k - from);

        const double e = energy[(size_t) k];

        if (! (e > 2.7 * reference + floorLevel))
            continue;

        if (! hits.empty() && k - lastHop < gap)
            continue;

        int frame = 0;

        if (k > 0)
        {
            // Step back to where the attack leaves the quiet before it.
            const double quiet = 0.05 * std::sqrt (e);
            const int v = k * hop;
            frame = v - hop;

            for (int i = v; i > v - hop; --i)
            {
                if (std::abs ((double) mono[i]) <= quiet)
                {
                    frame = i;
                    break;
                }
            }
        }

        hits.push_back (frame);
        lastHop = k;
    }

    return hits;
}

float guessTempo (int frames, double rate, std::size_t onsetCount) noexcept
{
    if (! (rate > 0.0) || ! std::isfinite (rate) || onsetCount < 4)
        return 0.0f;

    const double seconds = frames / rate;

    if (seconds < 0.9 || seconds > 64.0)
        return 0.0f;

    // The sample is taken to hold 1, 2, 4 .. 128 beats.
    for (int k = 0; k < 8; ++k)
    {
        const double bpm = 60.0 * std::ldexp (1.0, k) / seconds;

        if (bpm >= 85.0 && bpm < 170.0)
            return (float) bpm;
    }

    return 0.0f;
}

} // namespace smp
