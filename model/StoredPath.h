#pragma once

// How a sample's path is written into a file that names it: the copy's path
// when the sample was copied, relative to the file's folder when it lies
// inside it, else as it is.

#include "model/SampData.h"

namespace smp
{

// `target` is the file being written (none leaves the path unchanged);
// `renames` is the copied-path map, or none.
juce::String pathFor (const SampleData& sample, const juce::File& target,
                      const juce::StringPairArray* renames = nullptr);

} // namespace smp
