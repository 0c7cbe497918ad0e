#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <limits>

namespace smp
{

// A run of a host buffer's MIDI events, read in place and re-timed: each
// event's position is held within [earliest, latest] and then moved back by
// `shift`. A long host block reaches the engine as pieces that each see their
// own run this way, so dense MIDI costs no copy and no memory.
class MidiPiece
{
public:
    // Every event of the buffer at its own position.
    explicit MidiPiece (const juce::MidiBuffer& midi) noexcept
        : first (midi.cbegin()), last (midi.cend()) {}

    MidiPiece (juce::MidiBufferIterator from, juce::MidiBufferIterator to, int shiftBy,
               int earliestPosition, int latestPosition) noexcept
        : first (from), last (to), shift (shiftBy), earliest (earliestPosition), latest (latestPosition) {}

    class Iterator
    {
    public:
        Iterator (juce::MidiBufferIterator at, const MidiPiece& of) noexcept : it (at), piece (&of) {}

        juce::MidiMessageMetadata operator*() const noexcept
        {
            const auto m = *it;
            return { m.data, m.numBytes, std::clamp (m.samplePosition, piece->earliest, piece->latest) - piece->shift };
        }

        Iterator& operator++() noexcept { ++it; return *this; }
        bool operator!= (const Iterator& other) const noexcept { return it != other.it; }
        bool operator== (const Iterator& other) const noexcept { return it == other.it; }

    private:
        juce::MidiBufferIterator it;
        const MidiPiece* piece;
    };

    Iterator begin() const noexcept { return { first, *this }; }
    Iterator end() const noexcept { return { last, *this }; }

private:
    juce::MidiBufferIterator first, last;
    int shift = 0;
    int earliest = std::numeric_limits<int>::min();
    int latest = std::numeric_limits<int>::max();
};

} // namespace smp
