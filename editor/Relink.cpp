/*
 * Reconnects zones to sample files that were missing. index() maps lower-case file names to full
 * paths; apply() looks up the old file name of each missing sample, loads the match and puts it
 * into the zone. A zone stays as it was when no file matches or the load fails.
 */
#include "editor/Relink.h"

#include "model/FileKinds.h"
#include "processor/FolderWalk.h"

#include <algorithm>
#include <set>
#include <vector>

namespace smpui
{

Relink::Index Relink::index (const juce::File& folder)
{
    std::vector<juce::String> paths;

    smp::walkFiles (folder, [&paths] (const juce::File& f)
    {
        if (smp::isAudioFile (f))
            paths.push_back (f.getFullPathName());
        return true;
    });

    std::sort (paths.begin(), paths.end(), [] (const juce::String& a, const juce::String& b)
    {
        // Paths that differ only in letter case compare equal at first, so a second, exact
        // comparison settles their order.
        const int c = a.compareIgnoreCase (b);
        return c != 0 ? c < 0 : a.compare (b) < 0;
    });

    Index result;
    for (const auto& p : paths)
        result.emplace (p.fromLastOccurrenceOf ("/", false, false).toLowerCase(), p);   // the first one stays

    return result;
}

juce::String Relink::keyOf (const juce::String& storedPath)
{
    return storedPath.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false).toLowerCase();
}

int Relink::apply (smp::Instrument& instrument, const Index& index, const smp::SampleLoader& load)
{
    std::set<juce::String> found;

    for (auto& z : instrument.zones)
    {
        if (z.sample == nullptr || ! z.sample->missing)
            continue;

        const auto hit = index.find (keyOf (z.sample->path));
        if (hit == index.end())
            continue;

        auto s = load (hit->second);
        if (s == nullptr || s->missing)
            continue;

        // The old path is recorded before the sample is replaced. Two zones that shared one path
        // count once.
        found.insert (z.sample->path);
        const int frames = s->frames();
        z.sample = std::move (s);
        // The new file may be shorter: with 44100 frames, an end of 50000 becomes 44100.
        z.start = juce::jlimit (0, frames, z.start);
        z.end = juce::jlimit (0, frames, z.end);
        z.ls = juce::jlimit (0, frames, z.ls);
        z.le = juce::jlimit (0, frames, z.le);
    }

    return (int) found.size();
}

} // namespace smpui
