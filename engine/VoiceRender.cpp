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

// A voice renders a chunk in stages: the control step settles what the chunk does, then the
// sample is read, filtered and added to the bus with its gain and pan. The stages are local to
// this file, so the compiler can fold them back into one body.

namespace smp
{

namespace
{
    using Voice = Engine::Voice;

    // What one control step settles for the chunk that follows it.
    struct VoiceStep
    {
        ModSums mods;          // sums of the modulation rows
        double step = 1.0;     // frames of the sample per output sample
        bool ended = false;    // the chunk ramps to silence and the voice stops after it
    };

    int layerOf (const Voice& v) noexcept
    {
        return std::clamp (v.layer, 0, Instrument::numLayers - 1);
    }

    int channelOf (const Voice& v) noexcept
    {
        return std::clamp (v.channel, 1, 16);
    }

    // A wrap draws from the engine's generator, so the LFOs step in voice and LFO order.
    std::array<float, 2> advanceLfos (Engine& engine, Voice& v, const Instrument& inst, const Controls& controls,
                                      float dt) noexcept
    {
        std::array<float, 2> out {};

        for (size_t i = 0; i < out.size(); ++i)
        {
            const Lfo& lfo = inst.lfos[i];
            advanceLfoPhase (v.lfoPhase[i], v.lfoValue[i], v.lfoPrev[i], lfoRate (lfo, controls.bpm), v.lfoRateMod[i],
                             dt, [&engine] { return engine.nextBipolar(); });
            out[i] = lfoShapeValue (lfo.shape, v.lfoPhase[i], v.lfoValue[i], v.lfoPrev[i]);
        }

        return out;
    }

    // "Key" follows the pitch before this step's glide.
    ModSources voiceSources (const Engine& engine, const Voice& v, const Controls& controls,
                             const std::array<float, 2>& lfoOut) noexcept
    {
        const auto channel = (size_t) channelOf (v);
        ModSources src;
        src[modsrc::none] = 0.0f;
        src[modsrc::lfo1] = lfoOut[0];
        src[modsrc::lfo2] = lfoOut[1];
        src[modsrc::modEnv] = v.modEnv.level;
        src[modsrc::velocity] = v.velocity;
        src[modsrc::key] = (v.pitchNote - 60.0f) / 60.0f;
        src[modsrc::modWheel] = engine.modWheel;
        src[modsrc::pressure] = std::max (engine.polyPressure[(size_t) (v.note & 127)], engine.pressure[channel]);
        src[modsrc::slide] = engine.slide[channel];
        src[modsrc::random] = v.random;

        for (int i = 0; i < Instrument::numMacros; ++i)
            src[(size_t) (modsrc::macro1 + i)] = controls.macros[(size_t) i];

        return src;
    }

    // Frames of the sample per output sample: the pitch in semitones from the note, zone, layer,
    // global tune, bend and "Pitch" rows, times the sample's rate over the output rate.
    double playbackStep (const Engine& engine, const Voice& v, const Instrument& inst, const Layer& layer,
                         const Controls& controls, float pitchMod) noexcept
    {
        const int channel = channelOf (v);
        float semitones = (v.pitchNote - (float) v.root + v.tune) + (float) layer.semi + layer.fine * 0.01f
                          + controls.tune + engine.bend[(size_t) channel] + 24.0f * pitchMod;

        // MPE: a member channel's own bend adds to the master channel's.
        if (inst.mpe && channel != 1)
            semitones += engine.bend[1];

        const double step = (double) pitchRatio (semitones) * (double) v.rateRatio;
        return std::isfinite (step) ? step : 1.0;
    }

    // The LFOs, the envelopes and the rows for the chunk ahead, the fast fade and the pitch.
    VoiceStep controlStep (Engine& engine, Voice& v, const Instrument& inst, const Layer& layer,
                           const Controls& controls, float dt) noexcept
    {
        const auto lfoOut = advanceLfos (engine, v, inst, controls, dt);
        advanceEnvelope (v.modEnv, envelopeTimes (inst.modEnv), dt, false);
        VoiceStep s { sumModRows (inst.mods, voiceSources (engine, v, controls, lfoOut), layerOf (v)) };

        // The LFO rate rows act from the next chunk on.
        v.lfoRateMod = { s.mods.add[moddst::lfo1Rate], s.mods.add[moddst::lfo2Rate] };

        advanceEnvelope (v.ampEnv, amplitudeTimes (layer.ampEnv, controls.attack, controls.release, v.oneShot), dt,
                         true);
        advanceEnvelope (v.filterEnv, envelopeTimes (layer.filterEnv), dt, false);

        if (v.fastFade)
            v.fade -= dt / 0.006f;

        s.ended = v.ampEnv.stage == envstage::off || v.fade <= 0.0f;

        v.pitchNote = glideStep (v.pitchNote, v.note, inst.glide, dt);
        s.step = playbackStep (engine, v, inst, layer, controls, s.mods.add[moddst::pitch]);
        return s;
    }

    // Reads the chunk in the voice's playback mode; returns how many samples it gave.
    int readVoice (double sampleRate, Voice& v, const Layer& layer, const Controls& controls, const VoiceStep& s,
                   float* outL, float* outR, int m) noexcept
    {
        const bool looping = loopPlays (v, v.released);

        if (v.mode != playmode::stretch)
            return readClassic (v, looping, v.pos, s.step, outL, outR, m);

        StretchMotion motion;
        motion.hop = stretchHop (layer.grain, sampleRate);
        motion.step = s.step;
        motion.advance = (double) v.rateRatio
                         * stretchSpeed (layer.speed, s.mods.add[moddst::stretchSpeed], layer.sync, controls.bpm,
                                         v.sample->bpm);

        // The voice is its own play region and grain state.
        if (readStretch (v, looping, v, motion, outL, outR, m))
            v.fastFade = true;

        return m;
    }

    // The voice's filter for this step, from the layer, the global tone and resonance, the
    // filter envelope and the rows.
    SvfCoefs filterFor (double sampleRate, const Voice& v, const Layer& layer, const Controls& controls,
                        const VoiceStep& s) noexcept
    {
        const VoiceFilterInput in { v.filterEnv.level, v.pitchNote, v.velocity, s.mods.add[moddst::cutoff],
                                    s.mods.add[moddst::resonance] };
        return voiceFilter (layer, controls, in, sampleRate);
    }

    // The gains the chunk ramps to: level, layer gain, mute and solo, volume rows and fade,
    // placed by constant-power pan. An ending voice ramps to silence.
    void panTargets (const Voice& v, const Layer& layer, const Controls& controls, const VoiceStep& s,
                     float& left, float& right) noexcept
    {
        left = right = 0.0f;

        if (s.ended)
            return;

        const auto layerIndex = (unsigned) layerOf (v);
        const bool soloedOut = controls.soloMask != 0 && (controls.soloMask & (1u << layerIndex)) == 0;
        float gain = 0.0f;

        if (! controls.layerMute[layerIndex] && ! soloedOut)
            gain = v.ampEnv.level * v.velGain * v.zoneGain * controls.layerGain[layerIndex]
                   * std::max (s.mods.volume, 0.0f) * std::max (v.fade, 0.0f);

        panGains (v.pan + layer.pan + s.mods.add[moddst::pan], gain, left, right);
    }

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

    const Layer& layer = inst.layers[(size_t) layerOf (v)];
    const auto dt = (float) ((double) m / sampleRate);
    const VoiceStep s = controlStep (*this, v, inst, layer, controls, dt);

    // The filter's and the gains' settings follow from the control step alone. Worked out after
    // the read instead, they cost a voice about 5 % more time.
    const SvfCoefs filter = filterFor (sampleRate, v, layer, controls, s);
    float toL, toR;
    panTargets (v, layer, controls, s, toL, toR);

    float bufL[chunkSize], bufR[chunkSize];
    const int produced = readVoice (sampleRate, v, layer, controls, s, bufL, bufR, m);
    svfRun (filter, v.svf, bufL, bufR, produced, v.right != nullptr);

    // Gain and pan; one channel is heard on both sides.
    addRamped (bufL, v.right != nullptr ? bufR : bufL, outL, outR, produced, m, v.panGain[0], v.panGain[1], toL, toR);
    v.panGain = { toL, toR };

    if (s.ended || produced < m)
        freeVoice (v);
}

} // namespace smp
