#include "engine/SendFx.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace qd
{

void SendFx::prepare (double rate)
{
    sampleRate = (float) rate;

    for (auto& l : fdn)
        l.allocate (sampleRate, 0.32, 64);

    for (auto& l : diffuser)
        l.allocate (sampleRate, 0.03, 16);

    for (auto& l : preDelay)
        l.allocate (sampleRate, 0.3, 16);

    for (auto& s : shift)
        s.line.allocate (sampleRate, 0.2, 16);

    for (auto& l : dly)
        l.allocate (sampleRate, 4.2, 64);

    for (auto& l : comb)
        l.allocate (sampleRate, 0.06, 16);

    currentType = -1;
    clearAll();
}

void SendFx::clearAll() noexcept
{
    for (auto& l : fdn)
        l.clear();

    for (auto& l : diffuser)
        l.clear();

    for (auto& l : preDelay)
        l.clear();

    for (auto& s : shift)
    {
        s.line.clear();
        s.phase = 0.0f;
    }

    for (auto& l : dly)
        l.clear();

    for (auto& l : comb)
        l.clear();

    fdnLp.fill (0.0f);
    lastOut.fill (0.0f);
    gateGain = 0.0f;
    gateHold = 0.0f;
    std::fill (&springIn[0][0], &springIn[0][0] + 32, 0.0f);
    std::fill (&springOut[0][0], &springOut[0][0] + 32, 0.0f);
    dlyTime = -1.0;
    dlyTone.fill (0.0f);
    dlyLow.fill (0.0f);
    revGrain = 0.0f;
    std::fill (&phaserIn[0][0], &phaserIn[0][0] + 12, 0.0f);
    std::fill (&phaserOut[0][0], &phaserOut[0][0] + 12, 0.0f);
    modFb.fill (0.0f);
    toneLp.fill (0.0f);
    lowCut.fill (0.0f);
    held.fill (0.0f);
    holdPhase = 1.0f;
    combLp.fill (0.0f);
}

void SendFx::process (const float* inL, const float* inR, float* outL, float* outR, int n,
                      int type, const float* p, double bpm) noexcept
{
    if (n <= 0)
        return;

    // Not prepared yet, or a type the slot does not know: nothing comes out.
    if (fdn[0].empty() || type < 0 || type >= numTypes || p == nullptr)
    {
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        return;
    }

    // Settings outside 0..1 would push feedback past unity.
    float q[4];

    for (int i = 0; i < 4; ++i)
        q[i] = p[i] >= 0.0f ? std::min (p[i], 1.0f) : 0.0f;   // NaN reads as 0

    // Decaying filter states must not fall into denormals.
    const juce::ScopedNoDenormals noDenormals;

    if (type <= cloud)
        reverb (inL, inR, outL, outR, n, type, q);
    else if (type <= pitchDelay)
        delay (inL, inR, outL, outR, n, type, q, bpm);
    else if (type <= flangerType)
        chorus (inL, inR, outL, outR, n, type, q);
    else if (type == phaserType)
        phaser (inL, inR, outL, outR, n, q);
    else if (type == ringModType)
        ringMod (inL, inR, outL, outR, n, q);
    else if (type <= wavefolder)
        shaper (inL, inR, outL, outR, n, type, q);
    else if (type == bitcrusher)
        crusher (inL, inR, outL, outR, n, q);
    else
        resonator (inL, inR, outL, outR, n, q);

    // A state that has gone non-finite (a NaN from the bus, or a feedback
    // path that ran away) would stay so for good: start the slot afresh.
    float probe = 0.0f;

    for (int i = 0; i < n; ++i)
        probe += (outL[i] - outL[i]) + (outR[i] - outR[i]);

    if (! (probe == 0.0f))
    {
        clearAll();
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
    }
}

} // namespace qd
