#include "VoiceTestKit.h"

#include "engine/Envelope.h"
#include "engine/Svf.h"
#include "engine/VoiceLfo.h"

#include <gtest/gtest.h>

using namespace voicetest;

namespace
{
    namespace filter = smp::filtertype;

    smp::Instrument dcInstrument (float level = 0.5f, int frames = 480000)
    {
        smp::Instrument inst;
        auto z = zoneFor (dcSample (level, frames));
        z.loop = smp::loopmode::loop;
        z.ls = 0;
        z.le = frames;
        inst.zones.push_back (z);
        return inst;
    }

    // Index of the first sample at or after `from` whose level reaches `level`.
    int firstReaching (const std::vector<float>& x, int from, float level)
    {
        for (int i = from; i < (int) x.size(); ++i)
            if (x[(size_t) i] >= level)
                return i;

        return -1;
    }

    // Rising crossings of the middle level, as a rate in Hz.
    double modulationRate (const std::vector<float>& x, int from, int to, float middle)
    {
        std::vector<float> centred (x.begin() + from, x.begin() + to);

        for (auto& s : centred)
            s -= middle;

        return frequencyOf (centred, 0, (int) centred.size());
    }
}

TEST (VoiceMod, GlobalAttackLengthensTheAttack)
{
    auto inst = dcInstrument();
    Rig rig;
    rig.controls.attack = 0.5f;   // 0.002 + 4 x 0.25 = 1.002 s
    rig.play (inst);
    rig.render (60000, { noteOnAt (0, 60) });

    EXPECT_NEAR (rig.left[24048], 0.25f, 0.002f);   // half-way up at 0.501 s
    const int top = firstReaching (rig.left, 0, 0.5f * 0.99999f);
    EXPECT_NEAR (top, 48096, 64);
}

TEST (VoiceMod, InstantReleaseEndsWithinAFewChunks)
{
    auto inst = dcInstrument();
    Rig rig;
    rig.blockSize = 32;
    rig.controls.release = -1.0f;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60) });
    rig.render (32, { noteOffAt (4800, 60) });

    // The level falls to about 0.22 of itself per 32-sample chunk.
    EXPECT_NEAR (rig.left[4831] / rig.left[4799], std::exp (-6.9f * (32.0f / 48000.0f) / 0.003f), 1e-3f);
    const int more = rig.renderUntilSilent (4800);
    EXPECT_LE (more, 7 * 32);
}

TEST (VoiceMod, DecayToSilenceEndsTheVoiceWithoutNoteOff)
{
    auto inst = dcInstrument();
    inst.layers[0].ampEnv.s = 0.0f;   // decay 0.4 s
    Rig rig;
    rig.play (inst);
    rig.render (32, { noteOnAt (0, 60) });
    const int length = 32 + rig.renderUntilSilent (96000);

    // e^(-5 t / 0.4) reaches 0.0006 after 0.593 s, plus the attack and the closing chunk.
    EXPECT_NEAR (length, 0.593 * 48000 + 96 + 32, 64);
}

TEST (VoiceMod, EnvelopeUnitFollowsItsStages)
{
    smp::EnvState env { smp::envstage::attack, 0.0f };
    const smp::EnvelopeTimes t { 0.01f, 0.1f, 0.5f, 0.2f };
    const float dt = 0.001f;

    for (int i = 0; i < 10; ++i)
        smp::advanceEnvelope (env, t, dt, true);

    EXPECT_EQ (env.stage, smp::envstage::decay);
    EXPECT_FLOAT_EQ (env.level, 1.0f);

    for (int i = 0; i < 1000 && env.stage == smp::envstage::decay; ++i)
        smp::advanceEnvelope (env, t, dt, true);

    EXPECT_EQ (env.stage, smp::envstage::sustain);
    EXPECT_FLOAT_EQ (env.level, 0.5f);

    env.stage = smp::envstage::release;
    smp::advanceEnvelope (env, t, dt, true);
    EXPECT_NEAR (env.level, 0.5f * std::exp (-6.9f * dt / 0.2f), 1e-6f);

    // The global controls at their ends: +1 adds 4 s and 8 s, -1 makes both instant.
    const smp::Env e { 0.002f, 0.4f, 1.0f, 0.15f };
    EXPECT_FLOAT_EQ (smp::amplitudeTimes (e, 1.0f, 1.0f, false).attack, 4.002f);
    EXPECT_FLOAT_EQ (smp::amplitudeTimes (e, 1.0f, 1.0f, false).release, 8.15f);
    EXPECT_FLOAT_EQ (smp::amplitudeTimes (e, -1.0f, -1.0f, false).attack, 0.0f);
    EXPECT_FLOAT_EQ (smp::amplitudeTimes (e, 0.0f, 0.0f, true).sustain, 1.0f);
}

TEST (VoiceMod, SyncedLfoFollowsTheHostTempo)
{
    struct Case { int sync; double hz; };

    for (const auto& c : { Case { 5, 2.0 }, Case { 8, 6.0 }, Case { 9, 12.0 }, Case { 3, 0.5 } })
    {
        auto inst = dcInstrument();
        inst.lfos[0].sync = c.sync;
        inst.mods[0] = { smp::modsrc::lfo1, smp::moddst::volume, 1.0f };

        Rig rig;
        rig.controls.bpm = 120.0;
        rig.play (inst);
        rig.render (48000 * 5, { noteOnAt (0, 60) });
        EXPECT_NEAR (modulationRate (rig.left, 4800, 48000 * 5, 0.25f), c.hz, c.hz * 0.01) << c.sync;
    }

    smp::Lfo free;
    free.rate = 3.5f;
    EXPECT_FLOAT_EQ (smp::lfoRate (free, 90.0), 3.5f);
}

TEST (VoiceMod, VolumeRowsOpenAndClose)
{
    struct Case { float amount; float low, high; };

    for (const auto& c : { Case { 1.0f, 0.0f, 1.0f }, Case { -0.5f, 0.5f, 1.0f }, Case { 0.25f, 0.75f, 1.0f } })
    {
        auto inst = dcInstrument();
        inst.lfos[0].shape = smp::lfoshape::square;   // the source sits at either end
        inst.lfos[0].rate = 5.0f;
        inst.mods[7] = { smp::modsrc::lfo1, smp::moddst::volume, c.amount };

        Rig rig;
        rig.play (inst);
        rig.render (48000, { noteOnAt (0, 60) });

        float lo = 1.0f, hi = 0.0f;

        for (int i = 4800; i < 48000; ++i)
        {
            lo = std::min (lo, rig.left[(size_t) i]);
            hi = std::max (hi, rig.left[(size_t) i]);
        }

        EXPECT_NEAR (lo, 0.5f * c.low, 1e-4f) << c.amount;
        EXPECT_NEAR (hi, 0.5f * c.high, 1e-4f) << c.amount;
    }
}

TEST (VoiceMod, KeyRowOnVolumeAndLayerVolumeRows)
{
    struct Case { int note; int dst; float amount; float gain; };

    // Key at 127 maps to 1.058 for a volume row; with amount -1 the factor is held at 0.
    // A layer-volume row of another layer does nothing.
    using namespace smp::moddst;

    for (const auto& c : { Case { 127, volume, 1.0f, 1.0583333f }, Case { 127, volume, -1.0f, 0.0f },
                           Case { 60, volume, 1.0f, 0.5f }, Case { 127, layerVolumeA, 1.0f, 1.0583333f },
                           Case { 127, layerVolumeA + 1, 1.0f, 1.0f } })
    {
        auto inst = dcInstrument (0.1f);
        inst.mods[2] = { smp::modsrc::key, c.dst, c.amount };

        Rig rig;
        rig.play (inst);
        rig.render (4800, { noteOnAt (0, c.note) });
        EXPECT_NEAR (rig.left[4000], 0.1f * c.gain, 1e-4f) << c.note << " " << c.dst << " " << c.amount;
    }
}

TEST (VoiceMod, ConstantPowerPan)
{
    struct Case { float zonePan, layerPan, modPan; float left, right; };
    const float g = 0.5f;

    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f, 0.99999f, 0.99999f }, Case { 1.0f, 0.0f, 0.0f, 0.0f, 1.4142f },
                           Case { -1.0f, 0.0f, 0.0f, 1.4142f, 0.0f }, Case { 0.8f, 0.5f, 0.0f, 0.0f, 1.4142f },
                           Case { 0.5f, 0.0f, 0.0f, 0.5412f, 1.3066f }, Case { 0.0f, -0.5f, -0.7f, 1.4142f, 0.0f } })
    {
        auto inst = dcInstrument (g);
        inst.zones[0].pan = c.zonePan;
        inst.layers[0].pan = c.layerPan;
        inst.mods[4] = { smp::modsrc::modWheel, smp::moddst::pan, -1.0f };

        Rig rig;
        rig.play (inst);
        rig.render (4800, { ccAt (0, 1, (int) std::lround (-c.modPan * 127.0f)), noteOnAt (0, 60) });
        EXPECT_NEAR (rig.left[4000], g * c.left, 2e-4f) << c.zonePan << " " << c.layerPan;
        EXPECT_NEAR (rig.right[4000], g * c.right, 2e-4f) << c.zonePan << " " << c.layerPan;
    }
}

TEST (VoiceMod, MutedAndSoloedOutLayersKeepRunningSilently)
{
    auto inst = dcInstrument (0.5f);
    Rig rig;
    rig.controls.layerMute[0] = true;
    rig.play (inst);
    rig.render (4800, { noteOnAt (0, 60) });
    EXPECT_EQ (peakOf (rig.left, 0, 4800), 0.0f);
    ASSERT_NE (rig.voiceWithNote (60), nullptr);
    EXPECT_NEAR (rig.voiceWithNote (60)->pos, 4800.0, 1e-6);

    rig.controls.layerMute[0] = false;
    rig.controls.soloMask = 1u << 2;   // another layer soloed
    rig.render (4800);
    EXPECT_EQ (peakOf (rig.left, 4800, 9600), 0.0f);

    rig.controls.soloMask = 1u;
    rig.controls.layerGain[0] = 0.5f;
    rig.render (4800);
    EXPECT_NEAR (rig.left[14000], 0.25f, 1e-4f);
}

//==============================================================================
namespace
{
    // Gain of a voice's filter for a sine at hz: steady output RMS over input RMS.
    double filterGain (int type, float cutoff, float res, double hz, float tone = 0.0f, int note = 60,
                       float keyTrack = 0.0f)
    {
        smp::Instrument inst;
        inst.layers[0].filter = type;
        inst.layers[0].cutoff = cutoff;
        inst.layers[0].res = res;
        inst.layers[0].keyTrack = keyTrack;
        auto z = zoneFor (sineSample (hz, 48000 * 2, 0.5f, rate, 2));
        z.root = note;
        inst.zones.push_back (z);

        Rig rig;
        rig.controls.tone = tone;
        rig.play (inst);
        rig.render (48000, { noteOnAt (0, note) });
        return rms (rig.left, 12000, 48000) / (0.5 / std::sqrt (2.0) * 0.99999);
    }
}

TEST (VoiceMod, FilterCornersLandWhereTheyShould)
{
    // At the corner a stage passes 1/k of the signal (low, high and band) and nulls it (notch).
    const float k0 = 2.0f, kHalf = 2.0f - 1.96f * 0.5f;
    EXPECT_NEAR (filterGain (filter::lowPass12, 1000.0f, 0.0f, 1000.0), 1.0 / k0, 0.005);
    EXPECT_NEAR (filterGain (filter::lowPass12, 1000.0f, 0.5f, 1000.0), 1.0 / kHalf, 0.005);
    EXPECT_NEAR (filterGain (filter::highPass12, 1000.0f, 0.0f, 1000.0), 1.0 / k0, 0.005);
    EXPECT_NEAR (filterGain (filter::bandPass, 1000.0f, 0.5f, 1000.0), 1.0 / kHalf, 0.005);
    EXPECT_LT (filterGain (filter::notch, 1000.0f, 0.0f, 1000.0), 0.01);

    // Four poles: two stages, each with 0.8 of the resonance.
    const float k24 = 2.0f - 1.96f * 0.4f;
    EXPECT_NEAR (filterGain (filter::lowPass24, 2000.0f, 0.5f, 2000.0), 1.0 / (k24 * k24), 0.005);
    EXPECT_NEAR (filterGain (filter::highPass24, 2000.0f, 0.5f, 2000.0), 1.0 / (k24 * k24), 0.005);

    // Slopes: 12 dB per octave for two poles, 24 dB for four, well above the corner.
    EXPECT_NEAR (toDb (filterGain (filter::lowPass12, 500.0f, 0.0f, 4000.0)), -36.0, 1.5);
    EXPECT_NEAR (toDb (filterGain (filter::lowPass24, 500.0f, 0.0f, 4000.0)), -72.0, 3.0);
    EXPECT_NEAR (filterGain (filter::highPass12, 500.0f, 0.0f, 8000.0), 1.0, 0.01);

    // Key tracking: an octave up moves the corner an octave up.
    EXPECT_NEAR (filterGain (filter::lowPass12, 1000.0f, 0.0f, 2000.0, 0.0f, 72, 1.0f), 1.0 / k0, 0.005);
}

TEST (VoiceMod, NegativeToneDarkensALayerWithoutFilter)
{
    // "Off" with tone -0.5: a two-pole low-pass at 20000 x 2^-4 = 1250 Hz with the layer's resonance.
    const float k = 2.0f - 1.96f * 0.1f;
    EXPECT_NEAR (filterGain (filter::off, 20000.0f, 0.1f, 1250.0, -0.5f), 1.0 / k, 0.005);
    EXPECT_NEAR (filterGain (filter::off, 20000.0f, 0.1f, 5000.0, 0.0f), 1.0, 0.001);
    EXPECT_NEAR (filterGain (filter::off, 20000.0f, 0.1f, 5000.0, 0.5f), 1.0, 0.001);

    // On a filtered layer tone moves the corner by five octaves per unit.
    EXPECT_NEAR (filterGain (filter::lowPass12, 4000.0f, 0.0f, 1000.0, -0.4f), 0.5, 0.005);
}

TEST (VoiceMod, SvfResonanceLimits)
{
    // 0.98 is the most a stage takes; four poles use 0.8 of it.
    const auto two = smp::svfCoefs (smp::SvfResponse::lowPass, 1, 1000.0f, 0.98f, 48000.0);
    const auto four = smp::svfCoefs (smp::SvfResponse::lowPass, 2, 1000.0f, 0.98f * 0.8f, 48000.0);
    EXPECT_NEAR (two.k, 0.0792f, 1e-5f);
    EXPECT_NEAR (four.k, 0.46336f, 1e-5f);
    EXPECT_FLOAT_EQ (smp::svfCorner (10.0f, 48000.0), 20.0f);
    EXPECT_FLOAT_EQ (smp::svfCorner (30000.0f, 48000.0), 20000.0f);
    EXPECT_FLOAT_EQ (smp::svfCorner (30000.0f, 32000.0), 14400.0f);
}
