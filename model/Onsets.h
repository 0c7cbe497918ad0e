#pragma once

// Onset ("hit") detection on an energy envelope of 4 ms hops, and the tempo
// guess that follows from the sample's length.

#include <cstddef>
#include <vector>

namespace smp
{

// Onset frames of `frames` mono values at `rate`, strictly ascending.
std::vector<int> findOnsets (const float* mono, int frames, double rate);

// Tempo in BPM, 85 <= bpm < 170, assuming the sample holds a power-of-two
// number of beats; 0 unless it lasts 0.9 .. 64 s and has at least four onsets.
float guessTempo (int frames, double rate, std::size_t onsetCount) noexcept;

} // namespace smp
