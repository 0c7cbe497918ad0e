/*
 * One routine, runVoices, serves every scenario: it builds an engine and instrument, starts the
 * notes, lets them settle, prepares all MIDI blocks, and only then times the processing. The
 * benchmark functions at the end just pick a scenario, and voiceArgs supplies the voice count and
 * block size. Voice-samples are summed from the engine's own active count after each block, so the
 * reported cost follows the voices that really sounded rather than the number asked for.
 */
#include "engine/SampEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <memory>
#include <random>
#include <vector>

// Voices at work: N voices (1, 16, 60, and 64 with four always fading after a steal) at several
// block sizes, for Classic with a four-pole low-pass and modulation rows, Stretch with 60 ms and
// 10 ms grains (same filter and rows), and Classic with a MIDI event at every sample. The figure
// to read is the time per voice-sample.

namespace
{
    enum Scenario { classic = 0, stretch60 = 1, stretch10 = 2, classicMidiEverySample = 3 };

    smp::SamplePtr toneSample()
    {
        // Four seconds of a stereo tone with some noise, at 44.1 kHz so every read is fractional.
        auto s = std::make_shared<smp::SampleData>();
        const int frames = 44100 * 4;
        s->buffer.setSize (2, frames);
        s->sampleRate = 44100.0;
        std::mt19937 gen (1);
        std::uniform_real_distribution<float> noise (-0.02f, 0.02f);

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / 44100.0;
            const auto v = (float) (0.4 * std::sin (6.283185307 * 220.0 * t) + 0.2 * std::sin (6.283185307 * 331.0 * t));
            s->buffer.setSample (0, i, v + noise (gen));
            s->buffer.setSample (1, i, 0.9f * v + noise (gen));
        }

        return s;
    }

    // The filter, envelope, LFOs and modulation rows are the same for every scenario; only the
    // play mode and grain length change, so differences in the results come from those or from the
    // MIDI.
    smp::Instrument benchInstrument (Scenario scenario, int poly)
    {
        smp::Instrument inst;
        inst.poly = poly;

        auto& layer = inst.layers[0];
        const bool stretch = scenario == stretch60 || scenario == stretch10;
        layer.mode = stretch ? smp::playmode::stretch : smp::playmode::classic;
        layer.grain = scenario == stretch10 ? 10.0f : 60.0f;
        layer.speed = 0.8f;
        layer.filter = smp::filtertype::lowPass24;
        layer.cutoff = 3000.0f;
        layer.res = 0.5f;
        layer.fEnv = 0.3f;
        layer.keyTrack = 0.5f;
        layer.ampEnv = { 0.002f, 0.4f, 0.8f, 0.3f };

        using namespace smp;
        inst.lfos[0] = { lfoshape::sine, 3.0f, 0, false };
        inst.lfos[1] = { lfoshape::triangle, 0.7f, 0, true };
        inst.mods[0] = { modsrc::lfo1, moddst::cutoff, 0.3f };
        inst.mods[1] = { modsrc::lfo2, moddst::pitch, 0.01f };
        inst.mods[2] = { modsrc::velocity, moddst::volume, 0.5f };
        inst.mods[3] = { modsrc::modWheel, moddst::pan, 0.2f };
        inst.mods[4] = { modsrc::modEnv, moddst::resonance, 0.2f };
        inst.mods[5] = { modsrc::random, moddst::stretchSpeed, 0.1f };

        smp::Zone z;
        z.sample = toneSample();
        z.loop = smp::loopmode::loop;
        z.ls = 20000;
        // For the 176400-frame tone this is 175400, leaving a loop of 155400 frames that holds the
        // voices for the whole run.
        z.le = z.sample->frames() - 1000;
        z.xfade = 2000;
        inst.zones.push_back (z);
        return inst;
    }

    // Keys wrap within 36 to 95, so up to 60 notes in a row are all different. Velocities cycle
    // through 80 to 119, and every event sits at sample 0.
    juce::MidiBuffer noteOns (int first, int count)
    {
        juce::MidiBuffer midi;

        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (first + i) % 60, (juce::uint8) (80 + i % 40)), 0);

        return midi;
    }

    void runVoices (benchmark::State& state, Scenario scenario)
    {
        // Very small values count as zero on this thread while the benchmark runs, so decaying
        // signals do not slow the arithmetic and blur the timing.
        const juce::ScopedNoDenormals noDenormals;
        const int voicesWanted = (int) state.range (0);
        const int n = (int) state.range (1);
        const bool withFading = voicesWanted > 60;

        auto engine = std::make_unique<smp::Engine>();
        engine->prepare (48000.0);
        // With fading the polyphony is 60, exactly the number of notes started, so each further
        // note has to steal. Otherwise 64 leaves room for all of them.
        engine->setInstrument (std::make_shared<const smp::Instrument> (benchInstrument (scenario, withFading ? 60 : 64)));

        std::vector<float> l ((size_t) n), r ((size_t) n);
        // Only the first pointer of each array is set and the rest are null, which matches the
        // count of 1 passed to process.
        float* left[8] { l.data() };
        float* right[8] { r.data() };
        smp::Controls controls;

        // Start the voices and let their attacks pass.
        juce::MidiBuffer empty;
        engine->process (left, right, 1, n, noteOns (0, std::min (voicesWanted, 60)), controls);

        // Runs at least 4800 samples, 100 ms at 48 kHz: 151 blocks of 32 make 4832, and 5 blocks
        // of 1024 make 5120. The attack takes 2 ms.
        for (int i = 0; i < 4800 / n + 1; ++i)
            engine->process (left, right, 1, n, empty, controls);

        // 64 with fading: every 6 ms four new notes steal four voices, which fade meanwhile; the
        // pattern repeats after a whole number of blocks. With a MIDI event at every sample the
        // mod wheel moves at each one.
        const int cycle = 288 / std::gcd (n, 288);
        std::vector<juce::MidiBuffer> blocks ((size_t) cycle * 8);
        // The first 60 notes used offsets 0 to 59, so 60 wraps to key 36 and the steals go through
        // the keys in the order they were started.
        int nextNote = 60;

        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const int64_t from = (int64_t) b * n;

            // The start is rounded up to the next multiple of 288. Block 1 of 256 samples starts
            // at 256, so its notes fall at 288, offset 32 within the block.
            if (withFading)
                for (int64_t t = ((from + 287) / 288) * 288; t < from + n; t += 288)
                    for (int k = 0; k < 4; ++k)
                        blocks[b].addEvent (juce::MidiMessage::noteOn (1, 36 + (nextNote++) % 60, (juce::uint8) 90),
                                            (int) (t - from));

            if (scenario == classicMidiEverySample)
                for (int i = 0; i < n; ++i)
                    blocks[b].addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), i);
        }

        double voiceSamples = 0.0;
        int64_t block = 0;

        for (auto _ : state)
        {
            const juce::MidiBuffer* midi = &blocks[(size_t) (block % (int64_t) blocks.size())];
            engine->process (left, right, 1, n, *midi, controls);
            benchmark::DoNotOptimize (l.data());
            // The count is read once after the block and taken to hold for all of its n samples.
            voiceSamples += (double) engine->activeVoices.load() * n;
            ++block;
        }

        // The sum divided by n and by the iterations is the mean number of active voices. The next
        // counter inverts a rate, which gives seconds per voice-sample.
        state.counters["voices"] = benchmark::Counter (voiceSamples / (double) n, benchmark::Counter::kAvgIterations);
        state.counters["per_voice_sample"] = benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed (state.iterations() * n);
    }

    // Makes 16 runs per benchmark. The order matters: runVoices reads the voices as range 0 and
    // the block size as range 1.
    void voiceArgs (benchmark::internal::Benchmark* b)
    {
        for (int voices : { 1, 16, 60, 64 })
            for (int block : { 32, 256, 512, 1024 })
                b->Args ({ voices, block });
    }
}

static void BM_VoicesClassicLp24Rows (benchmark::State& s) { runVoices (s, classic); }
static void BM_VoicesStretch60ms (benchmark::State& s) { runVoices (s, stretch60); }
static void BM_VoicesStretch10ms (benchmark::State& s) { runVoices (s, stretch10); }
static void BM_VoicesClassicMidiEverySample (benchmark::State& s) { runVoices (s, classicMidiEverySample); }

BENCHMARK (BM_VoicesClassicLp24Rows)->Apply (voiceArgs);
BENCHMARK (BM_VoicesStretch60ms)->Apply (voiceArgs);
BENCHMARK (BM_VoicesStretch10ms)->Apply (voiceArgs);
BENCHMARK (BM_VoicesClassicMidiEverySample)->Apply (voiceArgs);
