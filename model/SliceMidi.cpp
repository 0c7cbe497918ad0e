#include "model/SliceMidi.h"

#include "model/FileReplace.h"

#include <algorithm>
#include <cmath>

namespace smp
{

namespace
{
    constexpr int ticksPerQuarter = 960;

    // Whatever the caller passes, the tempo event must hold a positive value
    // that fits its three bytes and the tick rate must not be zero.
    double usableTempo (double bpm) noexcept
    {
        if (std::isnan (bpm))
            return 120.0;

        return std::clamp (bpm, 20.0, 400.0);
    }

    double seconds (const Zone& z) noexcept
    {
        const auto& s = *z.sample;
        const int frames = s.frames();
        const int end = (z.start < z.end && z.end <= frames) ? z.end : frames;

        if (! (s.sampleRate > 0.0) || ! std::isfinite (s.sampleRate))
            return 0.0;

        return std::max (0.0, (double) (end - z.start) / s.sampleRate);
    }
}

juce::MemoryBlock sliceMidiBytes (const Instrument& inst, int layer, double bpm)
{
    std::vector<const Zone*> slices;

    for (const auto& z : inst.zones)
        if (z.layer == layer && z.sample != nullptr && ! z.sample->missing)
            slices.push_back (&z);

    if (slices.empty())
        return {};

    std::stable_sort (slices.begin(), slices.end(), [] (const Zone* a, const Zone* b) { return a->lo < b->lo; });

    const double tempo = usableTempo (bpm);
    const double ticksPerSecond = ticksPerQuarter * tempo / 60.0;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / tempo)), 0.0);

    double t = 0.0;

    for (const auto* z : slices)
    {
        const int key = juce::jlimit (0, 127, z->lo);
        const double on = t * ticksPerSecond;
        t += seconds (*z);

        // One tick before the next slice starts, but at least one tick long: a
        // note-off at its note-on's tick is read as coming first, leaving the note hanging.
        const double off = std::max (on + 1.0, t * ticksPerSecond - 1.0);

        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), on);
        track.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), off);
    }

    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);

    juce::MemoryOutputStream out;

    if (! file.writeTo (out, 1))
        return {};

    return out.getMemoryBlock();
}

bool exportSliceMidi (const Instrument& inst, int layer, double bpm, const juce::File& target)
{
    const auto bytes = sliceMidiBytes (inst, layer, bpm);

    if (bytes.isEmpty())
        return false;

    return replaceFileWith (target, bytes.getData(), bytes.getSize());
}

} // namespace smp
