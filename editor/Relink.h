#pragma once

// Finding missing samples again: every audio file below a chosen folder is
// indexed by its file name, and each zone whose sample is a missing
// placeholder takes the file of the same name (letter case ignored).

#include "model/SampData.h"

#include <map>

namespace smpui
{

struct Relink
{
    // Lower-case file name -> full path.
    using Index = std::map<juce::String, juce::String>;

    // Every audio file below `folder`, sub-folders included. Directory
    // listings come in no fixed order, so the paths are sorted first: of two
    // files with one name, the one first in path order wins on every machine.
    static Index index (const juce::File& folder);

    // The index key of a stored sample path: its last part, in lower case
    // (backslashes count as slashes).
    static juce::String keyOf (const juce::String& storedPath);

    // Gives every missing zone of `instrument` the indexed file of its name
    // when `load` reads it, with its positions clamped into the new sample.
    // Returns how many distinct old paths were replaced.
    static int apply (smp::Instrument& instrument, const Index& index, const smp::SampleLoader& load);
};

} // namespace smpui
