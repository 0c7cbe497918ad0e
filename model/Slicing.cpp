/*
 * Turns one zone into a run of neighbouring zones that share its sample. Cut points come from the
 * sample's hits or from an even division; each slice runs from its point to the next, and the
 * slices then take the original's place in the zone list. All checks come before the list is
 * touched, so a return of 0 leaves the instrument as it was.
 */
#include "model/Slicing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace smp
{

namespace
{
    // 128 keys take at most 128 slices, which need one point more.
    constexpr size_t maxPoints = 129;

    std::vector<int> hitPoints (const SampleData& s, int first, int end)
    {
        std::vector<int> points;

        for (int h : s.hits)
        {
            // Keeps the points strictly ascending, so no slice is empty, and leaves more than 64
            // frames after the last one.
            if (h >= first && h < end - 64 && (points.empty() || h > points.back()))
                points.push_back (h);

            if (points.size() == maxPoints)
                break;
        }

        return points;
    }

    std::vector<int> equalPoints (int first, int end, int count)
    {
        std::vector<int> points;
        const auto length = (int64_t) end - first;

        if (count >= length)
        {
            // More parts than frames: every frame starts a part once, which
            // is what the equal cut leaves after its repeats are dropped.
            for (int64_t k = 0; k < length && points.size() < maxPoints; ++k)
                points.push_back (first + (int) k);
        }
        else
        {
            // The 64-bit product cannot overflow, and rounding down spreads the remainder: 10
            // frames in 3 parts start at 0, 3 and 6.
            for (int64_t k = 0; k < count && points.size() < maxPoints; ++k)
                points.push_back (first + (int) (k * length / count));
        }

        return points;
    }
} // namespace

int sliceZone (Instrument& instrument, int zoneIndex, int count, int startKey)
{
    if (zoneIndex < 0 || zoneIndex >= (int) instrument.zones.size())
        return 0;

    // A copy, since the erase below would invalidate a reference.
    const Zone zone = instrument.zones[(size_t) zoneIndex];

    if (zone.sample == nullptr)
        return 0;

    const int frames = zone.sample->frames();
    const int first = std::clamp (zone.start, 0, frames);
    const int end = std::max (first, zone.start < zone.end ? std::min (zone.end, frames) : frames);

    const auto points = count < 1 ? hitPoints (*zone.sample, first, end)
                                  : equalPoints (first, end, count);

    if (points.size() < 2)
        return 0;

    const int firstKey = std::clamp (startKey, 0, 127);
    // Slices stop at key 127: from key 120, at most 8 are made.
    const int n = std::min (128 - firstKey, (int) points.size());

    std::vector<Zone> slices;
    slices.reserve ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        Zone z = zone;
        z.lo = z.hi = z.root = firstKey + i;
        z.tune = 0.0f;
        z.start = points[(size_t) i];
        // When keys run out, the last slice still ends at the next point rather than taking in the
        // rest.
        z.end = i + 1 < (int) points.size() ? points[(size_t) i + 1] : end;
        z.loop = loopmode::off;
        z.ls = z.le = z.xfade = 0;
        slices.push_back (std::move (z));
    }

    auto& zones = instrument.zones;
    zones.erase (zones.begin() + zoneIndex);
    zones.insert (zones.begin() + zoneIndex, slices.begin(), slices.end());
    return n;
}

} // namespace smp
