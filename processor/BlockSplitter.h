#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace smp
{

// Cuts a host block into pieces of at most maxPiece samples. Each piece gets
// the events that fall inside it, re-timed to the piece's start, in buffer
// order. A block that fits is passed through untouched.
template <typename RenderPiece>
void forEachPiece (int n, const juce::MidiBuffer& midi, juce::MidiBuffer& pieceMidi, int maxPiece,
                   RenderPiece&& render)
{
    if (n <= maxPiece)
    {
        render (0, n, midi);
        return;
    }

    for (int offset = 0; offset < n; offset += maxPiece)
    {
        const int length = std::min (n - offset, maxPiece);
        pieceMidi.clear();

        for (const auto meta : midi)
            if (meta.samplePosition >= offset && meta.samplePosition < offset + length)
                pieceMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition - offset);

        render (offset, length, pieceMidi);
    }
}

} // namespace smp
