#pragma once

#include "engine/MidiPiece.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace smp
{

// Cuts a host block into pieces of at most maxPiece samples. Each piece gets
// the events that fall inside it, re-timed to the piece's start, in buffer
// order, as a view of the host's own buffer: nothing is copied, however dense
// the MIDI. An event timed before the block belongs to its start and one
// timed at or after its end to its end, as when the block is rendered whole.
// A block that fits is passed through untouched.
template <typename RenderPiece>
void forEachPiece (int n, const juce::MidiBuffer& midi, int maxPiece, RenderPiece&& render)
{
    if (n <= maxPiece)
    {
        render (0, n, MidiPiece (midi));
        return;
    }

    // The buffer is kept in time order, so each piece's events follow the last piece's.
    auto from = midi.cbegin();

    for (int offset = 0; offset < n; offset += maxPiece)
    {
        const int length = std::min (n - offset, maxPiece);
        const bool last = offset + length >= n;
        auto to = from;

        if (last)
            to = midi.cend();
        else
            while (to != midi.cend() && (*to).samplePosition < offset + length)
                ++to;

        render (offset, length, MidiPiece (from, to, offset, 0, n));
        from = to;
    }
}

} // namespace smp
