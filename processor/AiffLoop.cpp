/*
 * Resolves the loop's two marker identifiers to frame offsets by scanning the cue keys, and adds
 * the loop entries to a copy of the input. Without a loop type or either marker, the copy goes
 * back unchanged.
 */
#include "processor/AiffLoop.h"

namespace smp
{

juce::StringPairArray withAiffLoop (const juce::StringPairArray& aiffValues)
{
    auto values = aiffValues;
    const auto type = values["Loop0Type"];

    if (type.isEmpty() || type.getIntValue() == 0)
        return values;

    const int startId = values["Loop0StartIdentifier"].getIntValue();
    const int endId = values["Loop0EndIdentifier"].getIntValue();
    juce::String start, end;

    // One pass over the keys: a file may hold tens of thousands of markers.
    const auto& keys = values.getAllKeys();
    // Runs parallel to keys; both refer into values, so nothing is set there until the scan ends.
    const auto& texts = values.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];

        if (! key.startsWith ("Cue") || ! key.endsWith ("Identifier"))
            continue;

        // "Cue<i>Identifier", not "CueLabel<i>Identifier" or "CueNote<i>Identifier".
        const auto index = key.substring (3, key.length() - 10);

        if (index.isEmpty() || ! index.containsOnly ("0123456789"))
            continue;

        const int id = texts[i].getIntValue();

        // The first marker with a matching identifier and a non-empty offset wins; one marker may
        // serve as both ends.
        if (id == startId && start.isEmpty())
            start = values["Cue" + index + "Offset"];

        if (id == endId && end.isEmpty())
            end = values["Cue" + index + "Offset"];
    }

    if (start.isNotEmpty() && end.isNotEmpty())
    {
        values.set ("NumSampleLoops", "1");
        values.set ("Loop0Start", start);
        // An end marker at 1000 gives a last frame of 999.
        values.set ("Loop0End", juce::String (end.getLargeIntValue() - 1));
    }

    return values;
}

} // namespace smp
