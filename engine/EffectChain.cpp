#include "engine/SampEngine.h"

#include <algorithm>

namespace smp
{

namespace
{

constexpr int firstFxDest = 10;   // "FX 1 Amount" .. "FX 4 Amount" are 10..13
constexpr float offLevel = 0.0005f;

} // namespace

// The four slots run in series on the main bus, each reading what the ones
// before it left. Send types add their wet signal; insert types cross-fade
// the bus towards theirs. Extra output buses never come here.
void Engine::runEffects (const Instrument& inst, const Controls& controls, float* left, float* right,
                         int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;

    n = std::min (n, maxBlock);

    // Slot-level modulation. Only block-wide sources have a value here; the
    // LFOs, envelope, velocity, key and random exist per voice and count as 0.
    std::array<float, 4> fxMod {};

    for (const auto& m : inst.mods)
    {
        const int slot = m.dst - firstFxDest;

        if (slot < 0 || slot >= 4 || m.amt == 0.0f)
            continue;

        float value = 0.0f;

        if (m.src == 6)
            value = modWheel;
        else if (m.src == 7)
            value = pressure[1];
        else if (m.src == 8)
            value = slide[1];
        else if (m.src >= 10 && m.src <= 17)
            value = controls.macros[(size_t) (m.src - 10)];

        fxMod[(size_t) slot] += value * m.amt;
    }

    float* wetL = scratch.data();
    float* wetR = scratch.data() + maxBlock;

    for (size_t s = 0; s < 4; ++s)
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

        const float from = fxLevel[s];
        const float step = (target - from) / (float) n;

        if (slot.type < qd::SendFx::firstInsertType)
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

        fxLevel[s] = target;
    }
}

} // namespace smp
