/*
 * Turns a set of samples into zones on one layer. autoMap reduces each usable sample to an item
 * with note, velocity, take and tuning, picks kit or keyboard spread by how many items have a
 * note, sorts the items by name and passes them to mapKit or mapChromatic. Both start their zones
 * from baseZone, append them to the instrument and return the layer they used. The name sort has
 * to come first, because mapKit recognises round-robin takes by comparing neighbours.
 */
#include "model/AutoMap.h"

#include "model/NameScan.h"
#include "model/PathText.h"
#include "model/RoundHalfEven.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace smp
{

namespace
{
    bool layerHoldsZones (const Instrument& instrument, int layer)
    {
        return std::any_of (instrument.zones.begin(), instrument.zones.end(),
                            [layer] (const Zone& z) { return z.layer == layer; });
    }

    // Root 60 is what many editors write when nobody set a root at all, so
    // it counts only for looped files and built-in sounds.
    bool trustedRoot (const SampleData& s)
    {
        // A root outside the MIDI range counts as none, so autoMapItem goes on to the detected
        // pitch.
        if (s.rootNote < 0 || s.rootNote > 127)
            return false;

        return s.rootNote != 60 || s.loopEnd >= 1 || isFactoryPath (s.path);
    }

    // Sets only what follows from the sample itself, the loop included; keys, velocities and take
    // are the caller's job. item.sample must not be null.
    Zone baseZone (const AutoMapItem& item, int layer)
    {
        Zone z;
        z.sample = item.sample;
        z.layer = layer;
        const auto& s = *item.sample;

        if (s.loopStart >= 0 && s.loopStart < s.loopEnd)
        {
            z.loop = loopmode::loop;
            z.ls = s.loopStart;
            z.le = s.loopEnd;
            // A loop from 1000 to 2000 gets min (250, 1000, 512) = 250 frames. A loop that starts
            // at frame 0 gets no crossfade.
            z.xfade = std::min ({ (s.loopEnd - s.loopStart) / 4, s.loopStart, 512 });
        }

        return z;
    }

    int mapKit (Instrument& instrument, int layer, std::vector<AutoMapItem>& items, int startKey)
    {
        int key = startKey;

        if (key < 0)
        {
            // Continues above the highest key in use, but not below 36: a layer whose top zone
            // ends at 40 goes on at 41. If a zone already reaches 127, key becomes 128 and nothing
            // is added.
            key = 36;

            for (const auto& z : instrument.zones)
                if (z.layer == layer)
                    key = std::max (key, z.hi + 1);
        }

        // Has to be read before the loop below appends zones, or the layer would never count as
        // empty.
        const bool wasEmpty = ! layerHoldsZones (instrument, layer);

        if (key <= 127)
        {
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& item = items[i];
                // key is the next free key. With takes 1 and 2 starting at 36, the first gets 36
                // and moves key to 37, the second goes back to 36.
                int at = key;

                // Consecutive takes of a round robin share the previous key.
                if (i > 0 && item.rr >= 2 && item.rr == items[i - 1].rr + 1)
                    at = key - 1;
                else
                    ++key;

                auto z = baseZone (item, layer);
                z.lo = z.hi = z.root = at;
                z.rr = item.rr;
                instrument.zones.push_back (std::move (z));

                // Once the top key is taken the rest of the set is dropped,
                // takes that would have shared that key included.
                if (key > 127)
                    break;
            }
        }

        if (wasEmpty)
        {
            // Only a layer that was empty is set up as a kit; adding to one in use leaves its
            // settings and name alone.
            auto& l = instrument.layers[(size_t) layer];
            l.oneShot = true;
            l.ampEnv = { 0.001f, 0.4f, 1.0f, 0.08f };

            if (l.name.isEmpty())
                l.name = items.size() == 1 ? items.front().sample->name : juce::String ("Kit");
        }

        return layer;
    }

    // The start that all names share, without trailing separators: "Piano_C3" and "Piano_D3" give
    // "Piano". Needs at least one item.
    juce::String commonPrefix (const std::vector<AutoMapItem>& items)
    {
        juce::String prefix = items.front().sample->name;

        for (size_t i = 1; i < items.size(); ++i)
        {
            auto a = prefix.getCharPointer();
            auto b = items[i].sample->name.getCharPointer();
            int length = 0;

            // Only a needs an end test: the terminating null of b differs from any character still
            // left in a.
            while (! a.isEmpty() && *a == *b)
            {
                ++a;
                ++b;
                ++length;
            }

            prefix = prefix.substring (0, length);
        }

        return prefix.trimCharactersAtEnd (" _-.");
    }

    // Spreads the items over the keyboard, one full set of key ranges per pair of velocity layer
    // and take. Needs at least one item.
    int mapChromatic (Instrument& instrument, int wanted, std::vector<AutoMapItem>& items)
    {
        int layer = wanted;

        // Moves to the first empty layer when the wanted one is in use; if none is empty, the
        // zones join those on the wanted layer.
        if (layerHoldsZones (instrument, wanted))
            for (int l = 0; l < Instrument::numLayers; ++l)
                if (! layerHoldsZones (instrument, l))
                {
                    layer = l;
                    break;
                }

        // Up to half of a set can arrive here without a note, and a single sample can too.
        for (auto& item : items)
            if (item.note < 0)
                item.note = 60;

        std::vector<int> vels;
        {
            std::set<int> distinct;

            for (const auto& item : items)
                if (item.vel >= 0)
                    distinct.insert (item.vel);

            vels.assign (distinct.begin(), distinct.end());
        }

        const int numVels = std::max (1, (int) vels.size());
        // A highest value below 17 is read as a numbered level, so the velocity range is split
        // evenly; otherwise the values are taken as real velocities.
        const bool dynamics = vels.empty() || vels.back() < 17;

        std::vector<int> rrs;

        for (const auto& item : items)
            if (std::find (rrs.begin(), rrs.end(), item.rr) == rrs.end())
                rrs.push_back (item.rr);

        for (int v = 0; v < numVels; ++v)
        {
            int lovel = 1, hivel = 127;

            if (vels.size() >= 2)
            {
                if (dynamics)
                {
                    // Three levels give 1..42, 43..84 and 85..127.
                    lovel = 127 * v / numVels + 1;
                    hivel = 127 * (v + 1) / numVels;
                }
                else
                {
                    // Splits halfway between neighbours: 40, 80 and 127 give 1..60, 61..103 and
                    // 104..127.
                    lovel = v == 0 ? 1 : (vels[(size_t) v - 1] + vels[(size_t) v]) / 2 + 1;
                    hivel = v == numVels - 1 ? 127 : (vels[(size_t) v] + vels[(size_t) v + 1]) / 2;
                }

                // Close velocity values must not leave a layer unreachable.
                lovel = std::clamp (lovel, 1, 127);
                // Values 0, 1 and 100 would give the first layer 1..0; the bound at lovel makes it
                // 1..1.
                hivel = std::clamp (hivel, lovel, 127);
            }

            for (int r : rrs)
            {
                std::vector<const AutoMapItem*> group;

                for (const auto& item : items)
                {
                    if (item.rr != r)
                        continue;

                    // An item without a velocity joins the first layer only, otherwise it would
                    // get one zone per layer.
                    const bool inLayer = vels.empty()
                                      || item.vel == vels[(size_t) v]
                                      || (v == 0 && item.vel < 0);

                    if (inLayer)
                        group.push_back (&item);
                }

                // Being stable, the sort keeps equal notes in the name order set by autoMap.
                std::stable_sort (group.begin(), group.end(),
                                  [] (const AutoMapItem* a, const AutoMapItem* b) { return a->note < b->note; });

                for (size_t i = 0; i < group.size(); ++i)
                {
                    const auto& item = *group[i];
                    const int note = item.note;

                    // Keys split halfway between neighbouring notes; equal
                    // notes share one range.
                    size_t first = i, last = i;

                    while (first > 0 && group[first - 1]->note == note)
                        --first;

                    while (last + 1 < group.size() && group[last + 1]->note == note)
                        ++last;

                    auto z = baseZone (item, layer);
                    // Notes 48, 60, 60, 72 give 0..54, 55..66 twice and 67..127. The outermost
                    // notes reach the ends of the keyboard, so no key is left silent.
                    z.lo = first == 0 ? 0 : (group[first - 1]->note + note) / 2 + 1;
                    z.hi = last + 1 == group.size() ? 127 : (note + group[last + 1]->note) / 2;
                    z.root = note;
                    z.tune = item.tune;
                    z.rr = r;

                    // An item without a velocity keeps the zone's default range, even though it
                    // was grouped with the lowest layer.
                    if (vels.size() >= 2 && item.vel >= 0)
                    {
                        z.lovel = lovel;
                        z.hivel = hivel;
                    }

                    instrument.zones.push_back (std::move (z));
                }
            }
        }

        auto& l = instrument.layers[(size_t) layer];

        if (l.name.isEmpty())
        {
            if (items.size() == 1)
            {
                l.name = items.front().sample->name;
            }
            else
            {
                const auto prefix = commonPrefix (items);
                l.name = prefix.length() < 2 ? juce::String ("Multisample") : prefix;
            }
        }

        return layer;
    }
} // namespace

AutoMapItem autoMapItem (const SamplePtr& sample)
{
    AutoMapItem item;
    item.sample = sample;
    const auto tokens = scanName (sample->name);
    item.vel = tokens.vel;
    item.rr = tokens.rr;

    if (tokens.note >= 0)
        item.note = tokens.note;
    else if (tokens.number >= 0)
        item.note = tokens.number;
    else if (trustedRoot (*sample))
        item.note = sample->rootNote;
    else if (sample->pitch >= 0.0f)
    {
        const int note = std::clamp (roundHalfEven ((double) sample->pitch), 0, 127);
        item.note = note;
        // The cents that bring the sample onto the rounded note: a pitch of 59.75 gives note 60
        // and tune +25. Notes from the other sources keep tune 0.
        item.tune = (float) ((note - (double) sample->pitch) * 100.0);
    }

    return item;
}

int autoMap (Instrument& instrument, int layer, const std::vector<SamplePtr>& samples, int startKey)
{
    std::vector<AutoMapItem> items;

    // Dropping null and empty samples here is what lets the mappers use items.front() and sample
    // without checks.
    for (const auto& s : samples)
        if (s != nullptr && s->frames() >= 1)
            items.push_back (autoMapItem (s));

    if (items.empty())
        return -1;

    const int target = std::clamp (layer, 0, Instrument::numLayers - 1);
    const auto pitched = std::count_if (items.begin(), items.end(),
                                        [] (const AutoMapItem& i) { return i.note >= 0; });

    bool kit;

    // A single sample is spread over the whole keyboard, unless the layer is in use and either a
    // start key was given or no note is known.
    if (items.size() == 1)
        kit = layerHoldsZones (instrument, target) && (startKey >= 0 || items.front().note < 0);
    else
        kit = 2 * (size_t) pitched < items.size();

    // Natural order ("Hit 2" before "Hit 10"). A stable sort stays safe
    // whatever the comparison does with oddly equal names.
    std::stable_sort (items.begin(), items.end(), [] (const AutoMapItem& a, const AutoMapItem& b) {
        return a.sample->name.compareNatural (b.sample->name, false) < 0;
    });

    return kit ? mapKit (instrument, target, items, startKey)
               : mapChromatic (instrument, target, items);
}

} // namespace smp
