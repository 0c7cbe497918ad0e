#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/GrainShifter.h"

#include <array>
#include <cstdint>

namespace qd
{

// One effect slot: a fixed block of delay lines and filter states large
// enough for every effect type. prepare() sizes everything for the rate;
// process() then runs any of the 22 types without allocating. The slot does
// not know which type it holds until the chain tells it (currentType).
class SendFx
{
public:
    using Line = DelayLine;
    using Shift = GrainShifter;

    enum Type
    {
        room, hall, plate, spring, shimmer, gatedVerb, cloud,
        stereoDelay, pingPong, tapeEcho, dubEcho, multiTap, reverseDelay, pitchDelay,
        chorusType, flangerType, phaserType,
        ringModType, overdrive, wavefolder, bitcrusher, resonatorType,
        numTypes
    };

    // Types below this add their wet signal to the bus; the rest replace it.
    static constexpr int firstInsertType = ringModType;

    // Delay times in beats selectable by "TIME".
    static constexpr double beats[12] { 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 3.0 / 8.0, 1.0 / 2.0,
                                        2.0 / 3.0, 3.0 / 4.0, 1.0, 1.5, 2.0, 4.0 };

    // Frequency ratios of the resonator's four combs for each "CHORD".
    static constexpr double chords[6][4] { { 1.0, 1.005, 2.0, 2.01 },
                                           { 1.0, 2.0, 3.0, 4.0 },
                                           { 1.0, 1.5, 2.0, 3.0 },
                                           { 1.0, 1.189, 1.498, 2.0 },
                                           { 1.0, 1.26, 1.498, 2.0 },
                                           { 1.0, 1.335, 1.498, 1.782 } };

    // Allocates: call only while no block is being processed.
    void prepare (double rate);

    // Silences every line and filter; keeps write indices, the rate, the
    // remembered type, the generator and the oscillator phases.
    void clearAll() noexcept;

    // Runs n samples of `type` with the settings p[0..3] (0..1), reading the
    // bus from inL/inR and writing the type's own output to outL/outR.
    void process (const float* inL, const float* inR, float* outL, float* outR, int n,
                  int type, const float* p, double bpm) noexcept;

    //==============================================================================
    float sampleRate = 48000.0f;
    int currentType = -1;
    uint32_t rng = 0x12345678u;

    // Reverbs
    std::array<Line, 8> fdn;
    std::array<Line, 8> diffuser;   // four left, then four right
    std::array<Line, 2> preDelay;
    std::array<float, 8> fdnLp {};
    std::array<float, 2> lastOut {};
    float gateGain = 0.0f;
    float gateHold = 0.0f;
    float springIn[2][16] {};
    float springOut[2][16] {};
    double revPhase = 0.0;
    std::array<Shift, 2> shift;

    // Delays, chorus and flanger
    std::array<Line, 2> dly;
    double dlyTime = 0.0;           // samples, -1 = take the target at once; double, so
                                    // the glide reaches long times instead of stalling short
    std::array<float, 2> dlyTone {};
    std::array<float, 2> dlyLow {};
    float revGrain = 0.0f;
    double wowPhase = 0.0;

    // Modulation effects
    float phaserIn[2][6] {};
    float phaserOut[2][6] {};
    std::array<float, 2> modFb {};
    double modPhase = 0.0;

    // Inserts
    double ringPhase = 0.0;
    std::array<float, 2> toneLp {};
    std::array<float, 2> lowCut {};
    std::array<float, 2> held {};
    float holdPhase = 1.0f;
    std::array<Line, 4> comb;
    std::array<float, 4> combLp {};

    //==============================================================================
    // The types, each in its own file; only process() calls them.
    void reverb (const float* inL, const float* inR, float* outL, float* outR, int n, int type, const float* p) noexcept;
    void delay (const float* inL, const float* inR, float* outL, float* outR, int n, int type, const float* p,
                double bpm) noexcept;
    void chorus (const float* inL, const float* inR, float* outL, float* outR, int n, int type, const float* p) noexcept;
    void phaser (const float* inL, const float* inR, float* outL, float* outR, int n, const float* p) noexcept;
    void ringMod (const float* inL, const float* inR, float* outL, float* outR, int n, const float* p) noexcept;
    void shaper (const float* inL, const float* inR, float* outL, float* outR, int n, int type, const float* p) noexcept;
    void crusher (const float* inL, const float* inR, float* outL, float* outR, int n, const float* p) noexcept;
    void resonator (const float* inL, const float* inR, float* outL, float* outR, int n, const float* p) noexcept;
};

} // namespace qd
