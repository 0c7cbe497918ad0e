#pragma once

// Analysis of a sample before it is shared: waveform overview, detected
// pitch, onsets and tempo guess.

#include "model/SampData.h"

#include <vector>

namespace smp
{

// Fills peakMin/peakMax, pitch, pitchConf, hits and bpm from the audio and
// leaves every other field alone. The caller must own the sample exclusively.
void analyse (SampleData& sample);

// The average of all channels over [first, end). first is clamped to
// 0 .. frame count, end to at most the frame count; an end below first gives
// an empty vector, a buffer without channels gives zeros.
std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int first, int end);

// Overview of `frames` mono values in at most 1024 points: each point holds
// the smallest and largest value of its stretch, taken together with 0.
void overview (const float* mono, int frames, std::vector<float>& peakMin, std::vector<float>& peakMax);

} // namespace smp
