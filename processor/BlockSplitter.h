#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace smp
{

// Cuts a host block into pieces of at most maxPiece samples. Each piece gets
// the events that fall inside it, re-timed to the piece's start, in buffer
// order. An event timed before the block belongs to its start and one timed
// at or after its end to its end, as when the block is rendered whole. A
// block that fits is passed through untouched.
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

        const bool last = offset + length >= n;

        for (const auto meta : midi)
        {
            const int p = std::clamp (meta.samplePosition, 0, n);

            if (p >= offset && (p < offset + length || last))
                pieceMidi.addEvent (meta.data, meta.numBytes, p - offset);
        }

        render (offset, length, pieceMidi);
    }
}

} // namespace smp
