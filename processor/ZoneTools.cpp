/*
 * Edits zones of the current instrument on a private copy, which is then committed as a single
 * step. Looping and root detection share one helper that walks the listed zones and counts the
 * changes; slicing makes its own copy, because it alters the zone list itself. A slice request
 * that yields nothing is still committed, but leaves the selection alone.
 */
#include "processor/SampProcessor.h"

#include "model/Analysis.h"
#include "model/RoundHalfEven.h"
#include "model/Slicing.h"
#include "processor/LoopFinder.h"

#include <cmath>

namespace
{
    bool validIndex (const smp::Instrument& inst, int index)
    {
        return index >= 0 && index < (int) inst.zones.size();
    }
}

namespace
{
    // Applies `edit` to each listed zone of a copy of `current` and commits the
    // copy as one step, changed or not. Gives how many zones `edit` changed.
    template <typename Edit>
    int editZones (SampleQuarnProcessor& p, const std::vector<int>& zoneIndices, Edit&& edit)
    {
        auto copy = std::make_shared<smp::Instrument> (*p.current);
        int count = 0;

        // The index and sample checks come first, so `edit` may use z.sample unchecked. An index
        // listed twice is edited, and may be counted, twice.
        for (int index : zoneIndices)
            if (validIndex (*copy, index) && copy->zones[(size_t) index].sample != nullptr
                && edit (copy->zones[(size_t) index]))
                ++count;

        p.commit (std::move (copy), 0);
        return count;
    }
}

int SampleQuarnProcessor::autoLoop (const std::vector<int>& zoneIndices)
{
    return editZones (*this, zoneIndices, [] (smp::Zone& z)
    {
        if (z.sample->missing)
            return false;

        const int frames = z.sample->frames();
        const int s = juce::jlimit (0, frames, z.start);
        // A start at or past the end means "to the sample's end". With 1000 frames, 200 to 5000
        // gives 200 to 1000, and 0 to 0 gives everything.
        const int e = juce::jmax (s, z.start < z.end ? juce::jmin (z.end, frames) : frames);

        smp::LoopPoints found;

        if (! smp::findLoopPoints (smp::monoMix (z.sample->buffer, s, e), z.sample->sampleRate, found))
            return false;

        // Found points count from s, where the mix began: s 200 and start 50 give 250.
        z.ls = s + found.start;
        z.le = s + found.end;
        z.xfade = found.xfade;

        if (z.loop == smp::loopmode::off)
            z.loop = smp::loopmode::loop;

        return true;
    });
}

int SampleQuarnProcessor::detectRoot (const std::vector<int>& zoneIndices)
{
    return editZones (*this, zoneIndices, [] (smp::Zone& z)
    {
        // Written this way round so that NaN is refused along with negative pitches.
        if (! (z.sample->pitch >= 0.0f))
            return false;

        // Halves go to the even note.
        const float pitch = z.sample->pitch;
        z.root = juce::jlimit (0, 127, smp::roundHalfEven ((double) pitch));
        // In cents: pitch 60.25 gives root 60 and tune -25.
        z.tune = ((float) z.root - pitch) * 100.0f;
        return true;
    });
}

int SampleQuarnProcessor::slice (int zoneIndex, int count)
{
    auto copy = std::make_shared<smp::Instrument> (*current);
    int made = 0;

    if (validIndex (*copy, zoneIndex))
    {
        const auto& zone = copy->zones[(size_t) zoneIndex];
        const int layer = juce::jlimit (0, smp::Instrument::numLayers - 1, zone.layer);
        // Counted before slicing adds zones; `zone` refers into the vector and must not be used
        // after sliceZone.
        const auto onLayer = std::count_if (copy->zones.begin(), copy->zones.end(),
                                            [&] (const smp::Zone& z) { return z.layer == zone.layer; });

        made = smp::sliceZone (*copy, zoneIndex, count, juce::jmin (zone.lo, 127));

        // Only when the zone was alone on its layer, so no other zone's playback changes.
        if (made > 0 && onLayer == 1)
            copy->layers[(size_t) layer].oneShot = true;
    }

    commit (std::move (copy), 0);

    if (made > 0)
    {
        selection.clear();

        // Slices sit from zoneIndex on: 3 made from zone 5 select 5, 6 and 7.
        for (int i = 0; i < made; ++i)
            selection.push_back (zoneIndex + i);
    }

    return made;
}
