/*
 * Finds a path in one pass over the keys, holding back the first case-blind match in case an exact
 * key still follows.
 */
#include "model/Renames.h"

namespace smp
{

juce::String renamedPath (const juce::StringPairArray& renames, const juce::String& path)
{
    const auto& keys = renames.getAllKeys();
    int caseBlind = -1;

    for (int i = 0; i < keys.size(); ++i)
    {
        if (keys[i] == path)
            return renames.getAllValues()[i];

        if (caseBlind < 0 && keys[i].equalsIgnoreCase (path))
            caseBlind = i;
    }

    return caseBlind >= 0 ? renames.getAllValues()[caseBlind] : juce::String();
}

} // namespace smp
