#pragma once

#include <array>
#include <cstdint>

namespace smp
{

// Global settings for one block, filled by the processor from its host
// parameters and only read by the engine.
struct Controls
{
    std::array<float, 8> macros {};     // raw 0..1
    float masterGain = 1.0f;            // linear
    float tune = 0.0f;                  // semitones -24..24
    float attack = 0.0f;                // -1..1
    float release = 0.0f;               // -1..1
    float tone = 0.0f;                  // -1..1
    float reso = 0.0f;                  // -1..1
    std::array<float, 4> fxAmount {};   // raw 0..1
    std::array<float, 8> layerGain { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<bool, 8> layerMute {};
    uint32_t soloMask = 0;              // bit i = layer i soloed
    double bpm = 120.0;                 // 20..400
};

} // namespace smp
