#include "engine/SampEngine.h"

#include "engine/ModMatrix.h"
#include "model/ZoneBounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace smp
{

namespace
{
    // The zone's index in the snapshot's list, -1 when it is not one of them.
    int zoneIndex (const Instrument& inst, const Zone& zone) noexcept
    {
        const std::less_equal<const Zone*> notAfter;

        if (inst.zones.empty() || ! notAfter (inst.zones.data(), &zone) || ! notAfter (&zone, &inst.zones.back()))
            return -1;

        return (int) (&zone - inst.zones.data());
    }
}

Engine::Voice& Engine::claimVoiceSlot (const Instrument& inst) noexcept
{
    Voice* freeSlot = nullptr;
    Voice* oldest = nullptr;
    Voice* oldestReleased = nullptr;
    int counted = 0;

    for (auto& v : voices)
    {
        if (! v.active)
        {
            if (freeSlot == nullptr)
                freeSlot = &v;

            continue;
        }

        if (v.fastFade)
            continue;

        ++counted;

        if (oldest == nullptr || v.stamp < oldest->stamp)
            oldest = &v;

        if (v.released && (oldestReleased == nullptr || v.stamp < oldestReleased->stamp))
            oldestReleased = &v;
    }

    // Over the limit the oldest voice (a released one first) fades out; it keeps its slot
    // until the fade ends.
    const int limit = std::clamp (inst.poly, 1, 60);

    if (counted >= limit && oldest != nullptr)
        (oldestReleased != nullptr ? oldestReleased : oldest)->fastFade = true;

    if (freeSlot != nullptr)
        return *freeSlot;

    // Every slot sounds or fades: the oldest of them all is taken over at once.
    Voice* victim = &voices[0];

    for (auto& v : voices)
        if (v.stamp < victim->stamp)
            victim = &v;

    return *victim;
}

void Engine::startVoice (Voice& v, const Instrument& inst, const Controls& controls, const Zone& zone,
                         int channel, int note, float velocity) noexcept
{
    const Layer& layer = inst.layers[(size_t) zone.layer];
    const SampleData& s = *zone.sample;

    releaseSample (v);   // a stolen slot's sample goes back without being freed here
    v = Voice {};
    v.active = true;
    v.note = note;
    v.channel = std::clamp (channel, 1, 16);
    v.layer = zone.layer;
    v.mode = layer.mode == playmode::stretch ? playmode::stretch : playmode::classic;
    v.oneShot = layer.oneShot;
    v.velocity = velocity;
    v.velGain = 1.0f - layer.velVol + layer.velVol * velocity * velocity;
    v.stamp = ++startCounter;

    v.sample = zone.sample;
    v.zone = zoneIndex (inst, zone);
    v.frames = s.frames();
    v.left = s.buffer.getReadPointer (0);
    v.right = s.channels() >= 2 ? s.buffer.getReadPointer (1) : nullptr;

    // A sample rate that is not a positive number plays at the output rate.
    const auto ratio = (float) (s.sampleRate / sampleRate);
    v.rateRatio = (ratio > 0.0f && std::isfinite (ratio)) ? ratio : 1.0f;

    v.root = zone.root;
    v.tune = zone.tune / 100.0f;
    v.zoneGain = zone.gain > -100.0f ? std::pow (10.0f, zone.gain / 20.0f) : 0.0f;
    v.pan = zone.pan;
    v.reverse = zone.rev;

    const ZoneBounds b = zoneBounds (zone, v.frames, layer.oneShot);
    v.start = b.start;
    v.end = b.end;
    v.loopStart = b.loopStart;
    v.loopEnd = b.loopEnd;
    v.loopMode = b.looping ? zone.loop : loopmode::off;
    v.xfade = b.xfade;

    v.random = nextBipolar();
    v.pitchNote = (inst.glide > 0.001f && glideNote >= 0.0f) ? glideNote : (float) note;

    // "Sample Start" rows act here only, on the values known at note-on.
    ModSources src {};
    src[modsrc::velocity] = velocity;
    src[modsrc::key] = (float) (note - 60) / 60.0f;
    src[modsrc::modWheel] = modWheel;
    src[modsrc::pressure] = pressure[(size_t) v.channel];
    src[modsrc::slide] = slide[(size_t) v.channel];
    src[modsrc::random] = v.random * 0.5f + 0.5f;

    for (int i = 0; i < Instrument::numMacros; ++i)
        src[(size_t) (modsrc::macro1 + i)] = controls.macros[(size_t) i];

    const double offset = startOffset (inst.mods, src);
    const double position = (double) v.start + (double) (v.end - v.start) * offset;
    v.pos = position;
    v.stretchPos = position;
    v.grainPos[0] = position;

    // The first grain stands at its window's peak; the next starts at the first sample.
    v.grainPhase = { 0.5f, 1.0f };
    v.grainCountdown = 0;
    v.grainIndex = 0;

    // Free-running LFOs start at scattered phases without a shared clock.
    const double scatter = (double) v.stamp * 0.37;
    v.lfoPhase[0] = inst.lfos[0].retrig ? 0.0f : (float) (scatter - std::floor (scatter));
    v.lfoPhase[1] = inst.lfos[1].retrig ? 0.0f : (float) (scatter + 0.21 - std::floor (scatter + 0.21));

    v.lfoValue[0] = nextBipolar();
    v.lfoPrev[0] = nextBipolar();
    v.lfoValue[1] = nextBipolar();
    v.lfoPrev[1] = nextBipolar();

    v.ampEnv = { envstage::attack, 0.0f };
    v.filterEnv = { envstage::attack, 0.0f };
    v.modEnv = { envstage::attack, 0.0f };
}

void Engine::freeVoice (Voice& v) noexcept
{
    v.active = false;
    releaseSample (v);
    v.left = nullptr;
    v.right = nullptr;
}

// While the snapshot this thread plays holds the sample at the voice's zone,
// dropping the voice's reference cannot free it. Otherwise the voice may hold
// the last reference (its snapshot is gone), so the reference goes to the
// message thread. Only voices that lived through a snapshot swap get here,
// at most every voice twice between two drains, far below the queue's size.
void Engine::releaseSample (Voice& v) noexcept
{
    if (v.sample == nullptr)
        return;

    if (instrument != nullptr && v.zone >= 0 && (size_t) v.zone < instrument->zones.size()
        && instrument->zones[(size_t) v.zone].sample == v.sample)
    {
        v.sample.reset();
        return;
    }

    const auto scope = retireFifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 > 0)
        retired[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = std::move (v.sample);
    else
        v.sample.reset();   // a full queue: cannot happen while the message thread drains it
}

} // namespace smp
