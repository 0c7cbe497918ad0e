#include "engine/SampEngine.h"

#include "model/Choices.h"

#include <algorithm>

namespace smp
{

namespace
{

constexpr float offLevel = 0.0005f;

// A source's value for the whole block. Only the mod wheel, the pressure and slide of
// channel 1 and the macros have one; the LFOs, envelope, velocity, key and random exist
// per voice and count as 0 here.
float blockWideValue (const Engine& engine, const Controls& controls, int src) noexcept
{
    switch (src)
    {
        case modsrc::modWheel: return engine.modWheel;
        case modsrc::pressure: return engine.pressure[1];
        case modsrc::slide:    return engine.slide[1];
        default:               break;
    }

    if (src >= modsrc::macro1 && src <= modsrc::macro8)
        return controls.macros[(size_t) (src - modsrc::macro1)];

    return 0.0f;
}

// The "FX 1 Amount" .. "FX 4 Amount" rows, summed per slot.
std::array<float, Instrument::numFx> slotModulation (const Engine& engine, const Instrument& inst,
                                                     const Controls& controls) noexcept
{
    std::array<float, Instrument::numFx> sums {};

    for (const auto& m : inst.mods)
    {
        const int slot = m.dst - moddst::fx1Amount;

        if (slot < 0 || slot >= Instrument::numFx || m.amt == 0.0f)
            continue;

        sums[(size_t) slot] += blockWideValue (engine, controls, m.src) * m.amt;
    }

    return sums;
}

// A send type adds its wet signal, an insert type cross-fades the bus towards it. The level
// ramps from `from` and reaches `to` on the block's last sample.
void mixSlot (bool insert, const float* wetL, const float* wetR, float* left, float* right, int n,
              float from, float to) noexcept
{
    const float step = (to - from) / (float) n;

    if (! insert)
    {
        for (int i = 0; i < n; ++i)
        {
            const float level = from + (float) (i + 1) * step;
            left[i] += wetL[i] * level;
            right[i] += wetR[i] * level;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float level = from + (float) (i + 1) * step;
            left[i] += (wetL[i] - left[i]) * level;
            right[i] += (wetR[i] - right[i]) * level;
        }
    }
}

} // namespace

// The four slots run in series on the main bus, each reading what the ones
// before it left. Extra output buses never come here.
void Engine::runEffects (const Instrument& inst, const Controls& controls, float* left, float* right,
                         int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;

    n = std::min (n, maxBlock);

    const auto fxMod = slotModulation (*this, inst, controls);
    float* wetL = scratch.data();
    float* wetR = scratch.data() + maxBlock;

    for (size_t s = 0; s < fx.size(); ++s)
    {
        const auto& slot = inst.fx[s];
        auto& unit = fx[s];

        if (slot.type < 0 || slot.type >= qd::SendFx::numTypes)
        {
            fxLevel[s] = 0.0f;
            continue;
        }

        const float raw = controls.fxAmount[s] + fxMod[s];
        const float target = raw > 0.0f ? std::min (raw, 1.0f) : 0.0f;   // NaN reads as 0

        // Off: the state stays as it is, so a tail resumes where it stopped.
        if (target <= offLevel && fxLevel[s] <= offLevel)
        {
            fxLevel[s] = 0.0f;
            continue;
        }

        // The only place a type change is noticed.
        if (unit.currentType != slot.type)
        {
            unit.clearAll();
            unit.currentType = slot.type;
        }

        unit.process (left, right, wetL, wetR, n, slot.type, slot.p.data(), controls.bpm);
        mixSlot (slot.type >= qd::SendFx::firstInsertType, wetL, wetR, left, right, n, fxLevel[s], target);
        fxLevel[s] = target;
    }
}

} // namespace smp
