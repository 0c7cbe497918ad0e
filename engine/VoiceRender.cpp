#include "engine/SampEngine.h"

#include "engine/ClassicReader.h"
#include "engine/Envelope.h"
#include "engine/Glide.h"
#include "engine/ModMatrix.h"
#include "engine/PanLaw.h"
#include "engine/PitchRatio.h"
#include "engine/StretchReader.h"
#include "engine/VoiceFilter.h"
#include "engine/VoiceLfo.h"

#include <algorithm>
#include <cmath>

namespace smp
{

namespace
{
    // Adds a chunk to the bus with the gains ramping from their last values to the targets,
    // reached on the chunk's last sample (chunk length m, of which n samples were produced).
    void addRamped (const float* l, const float* r, float* outL, float* outR, int n, int m,
                    float fromL, float fromR, float toL, float toR) noexcept
    {
        const float stepL = (toL - fromL) / (float) m;
        const float stepR = (toR - fromR) / (float) m;

        for (int i = 0; i < n; ++i)
        {
            const auto k = (float) (i + 1);
            outL[i] += l[i] * (fromL + k * stepL);
            outR[i] += r[i] * (fromR + k * stepR);
        }
    }
}

void Engine::renderVoice (Voice& v, const Instrument& inst, const Controls& controls,
                          float* outL, float* outR, int m) noexcept
{
    m = std::min (m, chunkSize);

    if (m <= 0 || ! v.active)
        return;

    if (v.left == nullptr || v.frames <= 0)
    {
        freeVoice (v);
        return;
    }

    const int layerIndex = std::clamp (v.layer, 0, Instrument::numLayers - 1);
    const Layer& layer = inst.layers[(size_t) layerIndex];
    const auto dt = (float) ((double) m / sampleRate);
    const int channel = std::clamp (v.channel, 1, 16);

    // 1. LFOs. A wrap draws from the engine's generator, in voice and LFO order.
    std::array<float, 2> lfoOut {};

    for (size_t i = 0; i < 2; ++i)
    {
        const Lfo& lfo = inst.lfos[i];
        advanceLfoPhase (v.lfoPhase[i], v.lfoValue[i], v.lfoPrev[i], lfoRate (lfo, controls.bpm), v.lfoRateMod[i], dt,
                         [this] { return nextBipolar(); });
        lfoOut[i] = lfoShapeValue (lfo.shape, v.lfoPhase[i], v.lfoValue[i], v.lfoPrev[i]);
    }

    // 2. Modulation envelope.
    advanceEnvelope (v.modEnv, envelopeTimes (inst.modEnv), dt, false);

    // 3. Sources; "Key" follows the pitch before this step's glide.
    ModSources src;
    src[modsrc::none] = 0.0f;
    src[modsrc::lfo1] = lfoOut[0];
    src[modsrc::lfo2] = lfoOut[1];
    src[modsrc::modEnv] = v.modEnv.level;
    src[modsrc::velocity] = v.velocity;
    src[modsrc::key] = (v.pitchNote - 60.0f) / 60.0f;
    src[modsrc::modWheel] = modWheel;
    src[modsrc::pressure] = std::max (polyPressure[(size_t) (v.note & 127)], pressure[(size_t) channel]);
    src[modsrc::slide] = slide[(size_t) channel];
    src[modsrc::random] = v.random;

    for (int i = 0; i < Instrument::numMacros; ++i)
        src[(size_t) (modsrc::macro1 + i)] = controls.macros[(size_t) i];

    // 4. Modulation rows; the LFO rate rows act from the next chunk on.
    const ModSums mods = sumModRows (inst.mods, src, layerIndex);
    v.lfoRateMod = { mods.add[moddst::lfo1Rate], mods.add[moddst::lfo2Rate] };

    // 5., 6. Amplitude and filter envelopes.
    advanceEnvelope (v.ampEnv, amplitudeTimes (layer.ampEnv, controls.attack, controls.release, v.oneShot), dt, true);
    advanceEnvelope (v.filterEnv, envelopeTimes (layer.filterEnv), dt, false);

    // 7., 8. Fast fade and the end of the voice: it renders this chunk ramping to silence.
    if (v.fastFade)
        v.fade -= dt / 0.006f;

    const bool ended = v.ampEnv.stage == 0 || v.fade <= 0.0f;

    // 9., 10. Glide and pitch.
    v.pitchNote = glideStep (v.pitchNote, v.note, inst.glide, dt);

    float semitones = (v.pitchNote - (float) v.root + v.tune) + (float) layer.semi + layer.fine * 0.01f
                      + controls.tune + bend[(size_t) channel] + 24.0f * mods.add[moddst::pitch];

    if (inst.mpe && channel != 1)
        semitones += bend[1];

    double step = (double) pitchRatio (semitones) * (double) v.rateRatio;

    if (! std::isfinite (step))
        step = 1.0;

    // 11. Filter.
    const SvfCoefs filter = voiceFilter (layer, controls,
                                         { v.filterEnv.level, v.pitchNote, v.velocity,
                                           mods.add[moddst::cutoff], mods.add[moddst::resonance] },
                                         sampleRate);

    // 12., 13. Target gain and constant-power pan.
    const bool soloedOut = controls.soloMask != 0 && (controls.soloMask & (1u << (unsigned) layerIndex)) == 0;
    float gain = 0.0f;

    if (! controls.layerMute[(size_t) layerIndex] && ! soloedOut)
        gain = v.ampEnv.level * v.velGain * v.zoneGain * controls.layerGain[(size_t) layerIndex]
               * std::max (mods.volume, 0.0f) * std::max (v.fade, 0.0f);

    float targetL = 0.0f, targetR = 0.0f;

    if (! ended)
        panGains (v.pan + layer.pan + mods.add[moddst::pan], gain, targetL, targetR);

    // The sample itself (one channel is heard on both sides).
    float bufL[chunkSize], bufR[chunkSize];
    const bool stereo = v.right != nullptr;
    int produced = m;

    if (v.mode == 1)
    {
        StretchMotion motion;
        motion.hop = stretchHop (layer.grain, sampleRate);
        motion.step = step;
        motion.advance = (double) v.rateRatio
                         * stretchSpeed (layer.speed, mods.add[moddst::stretchSpeed], layer.sync, controls.bpm,
                                         v.sample->bpm);
        readStretch (v, motion, bufL, bufR, m);
    }
    else
    {
        produced = readClassic (v, step, bufL, bufR, m);
    }

    svfRun (filter, v.svf, bufL, bufR, produced, stereo);

    addRamped (bufL, stereo ? bufR : bufL, outL, outR, produced, m, v.panGain[0], v.panGain[1], targetL, targetR);
    v.panGain = { targetL, targetR };

    if (ended || produced < m)
        freeVoice (v);
}

} // namespace smp
