#pragma once

// The instrument as one XML element, "SampleQuarn": the model only, with each
// sample named by its path. The same element is the body of the user's
// instrument files and part of the host state.

#include "model/SampData.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace smp
{

// `target` is the file the element is going to be written to: samples inside
// its folder are stored by relative paths. An empty File leaves every path as
// it is. `renames` maps a sample's own path to the path of its copy.
std::unique_ptr<juce::XmlElement> toXml (const Instrument& instrument, const juce::File& target,
                                         const juce::StringPairArray* renames = nullptr);

// Replaces `target` with the instrument `xml` describes and gives true; false
// (target untouched) when the root is not a "SampleQuarn" element. Relative
// sample paths are resolved against `baseFolder` unless it is an empty File.
// `loader` is called once per zone, in document order; a zone whose sample it
// does not give is dropped.
bool fromXml (const juce::XmlElement& xml, Instrument& target, const SampleLoader& loader,
              const juce::File& baseFolder);

} // namespace smp
