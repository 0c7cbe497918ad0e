#pragma once

// The framework's AIFF reader gives the instrument chunk's sustain loop as
// two marker identifiers ("Loop0Type", "Loop0StartIdentifier",
// "Loop0EndIdentifier") and the markers as "Cue<i>Identifier" and
// "Cue<i>Offset"; a WAV reader gives the loop's frames themselves.

#include <juce_core/juce_core.h>

namespace smp
{

// The AIFF reader's values with the sustain loop also given as a WAV reader
// gives it ("NumSampleLoops", "Loop0Start", "Loop0End", the end being the
// loop's last frame) when it loops and both its markers are there. A marker
// lies between frames: the end marker is one past the loop's last frame.
juce::StringPairArray withAiffLoop (const juce::StringPairArray& aiffValues);

} // namespace smp
