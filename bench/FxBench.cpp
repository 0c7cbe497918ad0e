/*
 * Times effects at three levels: one slot on its own, four slots run by the engine, and the
 * clearing of a slot. The first two read a shared stereo noise buffer, left channel in the first
 * half and right in the second, and move one block further each pass so that the input keeps
 * changing.
 */
#include "engine/SampEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Effect slots at 48 kHz, block 256: each type alone, then the whole chain
// with four of the heaviest types.

namespace
{

constexpr int fxBlock = 256;
constexpr int noiseLength = 48000;

const std::vector<float>& noise()
{
    // Filled on the first call only; callers fetch it before their loops, so the filling is never
    // timed.
    static const std::vector<float> n = []
    {
        std::vector<float> v ((size_t) noiseLength * 2);
        // The seed must not be zero, since shifts and XORs would keep it at zero.
        uint32_t x = 0x2545f491u;

        for (auto& s : v)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The factor is 2 to the power -31, so x maps to 0..2, then -1..1, then half of that:
            // x = 2^31 gives 0.
            s = 0.5f * ((float) x * 4.656612873e-10f - 1.0f);
        }

        return v;
    }();

    return n;
}

// Indexed by type number, so the order has to follow the numbering in SendFx.
const char* const typeNames[qd::SendFx::numTypes] {
    "Room", "Hall", "Plate", "Spring", "Shimmer", "GatedVerb", "Cloud", "StereoDelay", "PingPong",
    "TapeEcho", "DubEcho", "MultiTap", "ReverseDelay", "PitchDelay", "Chorus", "Flanger", "Phaser",
    "RingMod", "Overdrive", "Wavefolder", "Bitcrusher", "Resonator"
};

} // namespace

static void BM_FxType (benchmark::State& state)
{
    const int type = (int) state.range (0);
    state.SetLabel (typeNames[type]);

    auto fx = std::make_unique<qd::SendFx>();
    fx->prepare (48000.0);
    fx->currentType = type;

    const float p[4] { 0.5f, 0.7f, 0.5f, 0.8f };
    const auto& in = noise();
    std::vector<float> outL (fxBlock), outR (fxBlock);
    int at = 0;

    for (auto _ : state)
    {
        fx->process (in.data() + at, in.data() + noiseLength + at, outL.data(), outR.data(), fxBlock, type, p, 120.0);
        benchmark::DoNotOptimize (outL.data());
        // The wrap keeps a whole block inside one channel's half. From 47616 the sum 47872 wraps
        // to 128, so the next round reads blocks shifted by half a block.
        at = (at + fxBlock) % (noiseLength - fxBlock);
    }

    state.SetItemsProcessed (state.iterations() * fxBlock);
}
BENCHMARK (BM_FxType)->DenseRange (0, qd::SendFx::numTypes - 1);

// Four slots in series on the main bus: the four costliest types of the
// single-type runs above.
static void BM_FxFourHeaviestSlots (benchmark::State& state)
{
    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (48000.0);

    smp::Instrument inst;
    const int heaviest[4] { qd::SendFx::shimmer, qd::SendFx::spring, qd::SendFx::cloud, qd::SendFx::room };

    for (int s = 0; s < 4; ++s)
    {
        inst.fx[(size_t) s].type = heaviest[s];
        inst.fx[(size_t) s].p = { 0.5f, 0.7f, 0.5f, 0.8f };
    }

    smp::Controls controls;
    controls.fxAmount = { 0.8f, 0.6f, 0.5f, 0.7f };

    const auto& in = noise();
    std::vector<float> l (fxBlock), r (fxBlock);
    int at = 0;

    for (auto _ : state)
    {
        // The effects overwrite l and r, so each pass copies in new noise rather than feeding the
        // last output back. The copies are timed too.
        std::memcpy (l.data(), in.data() + at, sizeof (float) * fxBlock);
        std::memcpy (r.data(), in.data() + noiseLength + at, sizeof (float) * fxBlock);
        engine->runEffects (inst, controls, l.data(), r.data(), fxBlock);
        benchmark::DoNotOptimize (l.data());
        at = (at + fxBlock) % (noiseLength - fxBlock);
    }

    state.SetItemsProcessed (state.iterations() * fxBlock);
}
BENCHMARK (BM_FxFourHeaviestSlots)->Unit (benchmark::kMillisecond);

// A type change clears the slot on the audio thread: worst case, every line
// fully written.
static void BM_FxTypeChangeClear (benchmark::State& state)
{
    auto fx = std::make_unique<qd::SendFx>();
    fx->prepare (48000.0);

    for (auto _ : state)
    {
        state.PauseTiming();
        // Marked again before each clear, so every pass starts from the same worst case. These two
        // arrays are walked through pointers, which carry no length, hence the written-out 8.
        for (auto* group : { fx->fdn.data(), fx->diffuser.data() })
            for (int k = 0; k < 8; ++k)
                group[k].dirty = group[k].mask + 1;
        for (auto& l : fx->dly)
            l.dirty = l.mask + 1;
        for (auto& l : fx->preDelay)
            l.dirty = l.mask + 1;
        for (auto& s : fx->shift)
            s.line.dirty = s.line.mask + 1;
        for (auto& l : fx->comb)
            l.dirty = l.mask + 1;
        state.ResumeTiming();

        fx->clearAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_FxTypeChangeClear)->Unit (benchmark::kMicrosecond);
