/*
 * Runs smp::Engine directly and checks which output bus a layer's sound lands on, and that
 * processing stays off the heap. RoutedRender plays one note through a constant-level sample and
 * keeps what three stereo buses gave, so the first test can compare whole renders that differ in
 * bus, master gain or effect. The second test drives three layers and four effects at once and
 * counts allocations around the process call alone.
 */
#include "VoiceTestKit.h"

#include <gtest/gtest.h>

namespace
{
    // Renders a held note on a layer sent to "Out 3", with the given buses giving audio.
    struct RoutedRender
    {
        // Indexed by bus, then channel; each ends up with 40 blocks of 256 samples, 10240 in all.
        std::vector<float> bus[3][2];

        RoutedRender (bool out3Enabled, float masterGain, int fxType)
        {
            smp::Engine engine;
            engine.prepare (voicetest::rate);

            smp::Instrument inst;
            inst.zones.push_back (voicetest::zoneFor (voicetest::dcSample (0.5f, 48000)));
            // Buses count from 0, so 2 is the third one, read back with levelAt (2, ...).
            inst.layers[0].out = 2;
            inst.fx[0].type = fxType;
            engine.setInstrument (std::make_shared<const smp::Instrument> (inst));

            smp::Controls controls;
            controls.masterGain = masterGain;
            controls.fxAmount = { 1.0f, 1.0f, 1.0f, 1.0f };

            std::vector<float> buffers[3][2];
            // Zeroed before the first block, so a disabled Out 3, whose buffers the engine never
            // gets, is recorded as silence.
            for (auto& b : buffers)
                for (auto& ch : b)
                    ch.assign (256, 0.0f);

            for (int block = 0; block < 40; ++block)
            {
                // A null pointer marks a bus that gives no audio. With out3Enabled false, entry 2
                // stays null although the bus count passed on is still 3.
                float* l[8] {}; float* r[8] {};
                for (int b = 0; b < 3; ++b)
                {
                    if (b == 2 && ! out3Enabled)
                        continue;
                    l[b] = buffers[b][0].data();
                    r[b] = buffers[b][1].data();
                }

                juce::MidiBuffer midi;
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

                engine.process (l, r, 3, 256, midi, controls);

                for (int b = 0; b < 3; ++b)
                    for (int c = 0; c < 2; ++c)
                        bus[b][c].insert (bus[b][c].end(), buffers[b][c].begin(), buffers[b][c].end());
            }
        }

        float levelAt (int b, int i) const { return bus[b][0][(size_t) i]; }

        float peakOf (int b) const
        {
            float m = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (float v : bus[b][c])
                    m = std::max (m, std::abs (v));
            return m;
        }
    };
}

TEST (Routing, ALayerOnAnEnabledExtraBusPlaysThereDry)
{
    const RoutedRender routed (true, 0.5f, 7 /* Stereo Delay */);
    EXPECT_EQ (routed.peakOf (0), 0.0f) << "nothing reaches the main bus or its effects";
    EXPECT_EQ (routed.peakOf (1), 0.0f);
    EXPECT_GT (routed.peakOf (2), 0.1f);

    // Without the extra bus the layer plays on the main bus, through the master volume.
    const RoutedRender fallback (false, 0.5f, -1);
    const RoutedRender fullMain (false, 1.0f, -1);
    // Sample 7680, well past the start of the note.
    const int late = 30 * 256;
    EXPECT_NEAR (fallback.levelAt (0, late), 0.5f * fullMain.levelAt (0, late), 1.0e-6f);
    // The routed render also ran with master gain 0.5, yet it has to match the one made at 1.0.
    EXPECT_NEAR (routed.levelAt (2, late), fullMain.levelAt (0, late), 1.0e-6f) << "no master gain on Out 3";

    // And through the effects: a reverb changes what the main bus carries.
    const RoutedRender withFx (false, 1.0f, 0 /* Room */);
    double difference = 0.0;
    for (size_t i = 0; i < withFx.bus[0][0].size(); ++i)
        difference += std::abs (withFx.bus[0][0][i] - fullMain.bus[0][0][i]);
    // Summed over 10240 samples, 10.0 means an average change of about 0.001.
    EXPECT_GT (difference, 10.0);
}

#include "AllocCounter.h"

TEST (Routing, VoicesAndFourEffectSlotsAllocateNothing)
{
    smp::Engine engine;
    engine.prepare (voicetest::rate);

    smp::Instrument inst;
    for (int layer = 0; layer < 3; ++layer)
    {
        auto z = voicetest::zoneFor (voicetest::sineSample (220.0 * (layer + 1), 30000), layer);
        // Looping keeps a held note sounding past the sample's 30000 frames.
        z.loop = smp::loopmode::loop;
        z.ls = 1000;
        z.le = 29000;
        inst.zones.push_back (z);
    }
    inst.layers[1].mode = smp::playmode::stretch;
    inst.layers[2].filter = smp::filtertype::lowPass24;
    inst.fx[0].type = qd::SendFx::shimmer;
    inst.fx[1].type = qd::SendFx::reverseDelay;
    inst.fx[2].type = qd::SendFx::phaserType;
    inst.fx[3].type = qd::SendFx::resonatorType;
    // Moves an effect amount while blocks run, so modulation of the effects is measured too.
    inst.mods[0] = { smp::modsrc::lfo1, smp::moddst::fx1Amount, 0.5f };
    engine.setInstrument (std::make_shared<const smp::Instrument> (inst));

    smp::Controls controls;
    controls.fxAmount = { 0.8f, 0.6f, 0.5f, 0.4f };
    std::vector<float> l (512), r (512);
    float* lp[8] { l.data() };
    float* rp[8] { r.data() };

    size_t allocations = 0, frees = 0;
    for (int block = 0; block < 300; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), block % 512);
        // Releases the key started twenty blocks earlier: block 20 starts key 60 and releases key
        // 40, which block 0 started. About twenty keys are held at a time, and the two events'
        // positions shift from block to block.
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 20) % 40), (block * 7) % 512);
        if (block % 60 == 0)
            engine.setInstrument (std::make_shared<const smp::Instrument> (inst));

        // Made after the MIDI buffer is filled and a new instrument is set, so that only process
        // is counted. Every 60 blocks it runs right after a swap, and must not free the previous
        // instrument either.
        morvin_test::AllocCounter counter;
        engine.process (lp, rp, 1, 512, midi, controls);
        allocations += counter.count();
        frees += counter.frees();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    // Without sounding voices the two zero counts would prove little.
    EXPECT_GT (engine.activeVoices.load(), 0);
}
