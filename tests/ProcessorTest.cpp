/*
 * Checks the processor as a host meets it: identity, output buses, the controls gathered for the
 * engine, and the handling of blocks. Control values flow from parameters, solo mask and play head
 * into makeControls(), where missing or non-finite input falls back to defaults. Long blocks are
 * cut into pieces with their MIDI retimed, tested first on the splitter alone and then through
 * processBlock(). Engine arrival is observed through the held-key bits.
 */
#include "processor/BlockSplitter.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // Builds a layout with output buses only, in the order given; the input list stays empty, as
    // this instrument has no inputs.
    Layout layoutOf (std::initializer_list<juce::AudioChannelSet> outs)
    {
        Layout l;
        for (const auto& s : outs)
            l.outputBuses.add (s);
        return l;
    }

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    // A play head whose tempo the test can change between calls. An empty bpm stands for a host
    // that gives a position but no tempo.
    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<double> bpm;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }
    };
}

TEST (Processor, Identity)
{
    SampleQuarnProcessor p;
    EXPECT_EQ (p.getName(), "Morvin Sampler");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.supportsMPE());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 6.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Instrument");
    EXPECT_EQ (p.getProgramName (5), "Instrument");
    EXPECT_TRUE (p.hasEditor());
    ASSERT_NE (p.current, nullptr);
}

TEST (Processor, OutputBuses)
{
    SampleQuarnProcessor p;
    ASSERT_EQ (p.getBusCount (false), 8);
    EXPECT_EQ (p.getBusCount (true), 0);

    EXPECT_EQ (p.getBus (false, 0)->getName(), "Main");
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), stereo);

    for (int b = 1; b < 8; ++b)
    {
        // The main bus is index 0, so index 1 is named Out 2. The extra buses start disabled but
        // carry a stereo default for when a host turns them on.
        EXPECT_EQ (p.getBus (false, b)->getName(), "Out " + juce::String (b + 1));
        EXPECT_FALSE (p.getBus (false, b)->isEnabled());
        EXPECT_EQ (p.getBus (false, b)->getDefaultLayout(), stereo);
    }
}

TEST (Processor, BusLayouts)
{
    SampleQuarnProcessor p;

    struct Case { Layout layout; bool supported; const char* what; };
    // The main bus must be stereo, and each extra bus must be either stereo or off. Trailing buses
    // may be left out, as in the first row.
    const Case cases[] {
        { layoutOf ({ stereo }), true, "stereo main" },
        { layoutOf ({ stereo, off, off, off, off, off, off, off }), true, "stereo main, extras off" },
        { layoutOf ({ stereo, stereo, stereo, stereo, stereo, stereo, stereo, stereo }), true, "all stereo" },
        { layoutOf ({ stereo, off, mono }), false, "Out 3 mono" },
        { layoutOf ({ mono }), false, "mono main" },
        { layoutOf ({ off, stereo }), false, "main off" },
        { layoutOf ({}), false, "no output" },
        { layoutOf ({ juce::AudioChannelSet::create5point1() }), false, "surround main" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.supported) << c.what;
}

namespace
{
    // A host may force a layout the processor would refuse; this one accepts
    // anything so the block entry's own checks can be seen.
    struct PermissiveProcessor : SampleQuarnProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };
}

TEST (Processor, DisabledOrMonoMainBusClearsBlockAndDropsMidi)
{
    // Out 2 is on in both cases, so the buffer has channels to clear even when the main bus has
    // none.
    const std::pair<Layout, const char*> layouts[] {
        { layoutOf ({ off, stereo, off, off, off, off, off, off }), "main off, Out 2 on" },
        { layoutOf ({ mono, stereo, off, off, off, off, off, off }), "main mono, Out 2 on" },
    };

    for (const auto& [layout, what] : layouts)
    {
        PermissiveProcessor p;
        ASSERT_TRUE (p.setBusesLayout (layout)) << what;
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);
        // The buffer starts at 0.5, so the silence expected afterwards can only come from the
        // block being cleared.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        p.processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty()) << what;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            EXPECT_EQ (buffer.getMagnitude (ch, 0, 256), 0.0f) << what << " channel " << ch;

        // Each word holds 32 keys, so key 60 would set bit 28 of word 1.
        EXPECT_EQ (p.engine.heldKeys[1].load(), 0u) << what << ": the note must not reach the engine";
    }
}

TEST (Processor, ControlsFromParametersAndTempo)
{
    SampleQuarnProcessor p;

    auto set = [&p] (const char* id, float value)
    {
        auto* rp = p.apvts.getParameter (id);
        rp->setValueNotifyingHost (rp->convertTo0to1 (value));
    };

    set ("macro3", 0.25f);
    set ("fxmix4", 0.75f);
    set ("lvol2", -6.0f);
    set ("lmute5", 1.0f);
    set ("tune", 7.0f);
    set ("reso", -0.5f);
    // Bits 0 and 2 stand for the first and third layer, and the mask has to arrive unchanged.
    p.soloMask.store (0b101u);

    auto c = p.makeControls();
    // IDs count from 1 and the arrays from 0, so macro3 is read at index 2.
    EXPECT_FLOAT_EQ (c.macros[2], 0.25f);
    EXPECT_FLOAT_EQ (c.fxAmount[3], 0.75f);
    EXPECT_FLOAT_EQ (c.fxAmount[0], 0.3f);
    // -6 dB is 10^(-6 / 20), about 0.501187; the untouched first layer stays at 0 dB, a gain of 1.
    EXPECT_NEAR (c.layerGain[1], 0.501187f, 1.0e-5f);
    EXPECT_FLOAT_EQ (c.layerGain[0], 1.0f);
    EXPECT_TRUE (c.layerMute[4]);
    EXPECT_FALSE (c.layerMute[3]);
    EXPECT_FLOAT_EQ (c.tune, 7.0f);
    EXPECT_FLOAT_EQ (c.reso, -0.5f);
    EXPECT_EQ (c.soloMask, 0b101u);
    // No play head is set yet, so the tempo is the fallback of 120.
    EXPECT_DOUBLE_EQ (c.bpm, 120.0);

    FixedPlayHead head;
    p.setPlayHead (&head);

    // Tempos are limited to 20..400, while an absent one or NaN gives 120 instead of a limit.
    const std::pair<juce::Optional<double>, double> tempos[] {
        { {}, 120.0 }, { 10.0, 20.0 }, { 999.0, 400.0 }, { 97.5, 97.5 },
        { std::numeric_limits<double>::quiet_NaN(), 120.0 },
    };

    for (const auto& [given, expected] : tempos)
    {
        head.bpm = given;
        EXPECT_DOUBLE_EQ (p.makeControls().bpm, expected);
    }

    // The play head is declared after the processor and so is destroyed first; detaching it keeps
    // the processor from holding a dangling pointer.
    p.setPlayHead (nullptr);
}

TEST (Processor, NonFiniteParameterValuesActAsDefaults)
{
    SampleQuarnProcessor p;

    // A host or a bad state can leave a raw value that is not a number.
    p.volumeParam->store (std::numeric_limits<float>::quiet_NaN());
    // Writing the raw atomics directly goes around the range conversion, which is how a non-finite
    // value can be put there.
    p.fxmixParam[1]->store (std::numeric_limits<float>::infinity());
    p.tuneParam->store (-std::numeric_limits<float>::infinity());
    p.lvolParam[6]->store (std::numeric_limits<float>::quiet_NaN());

    const auto c = p.makeControls();
    // The default has to replace the bad value before the conversion to gain: dbToGain() turns NaN
    // into 0, which would silence the output instead of giving 0 dB.
    EXPECT_FLOAT_EQ (c.masterGain, 1.0f);
    EXPECT_FLOAT_EQ (c.fxAmount[1], 0.3f);
    EXPECT_FLOAT_EQ (c.tune, 0.0f);
    EXPECT_FLOAT_EQ (c.layerGain[6], 1.0f);
}

TEST (BlockSplitter, LongBlocksAreCutWithMidiRetimed)
{
    struct Piece { int offset, length; std::vector<int> positions; std::vector<int> notes; };

    // Runs the splitter with a limit of 4096 and copies out what each piece received. Notes are
    // numbered in the order of the given positions, so they show which event ended up where.
    auto split = [] (int n, const std::vector<int>& eventPositions)
    {
        juce::MidiBuffer midi;
        int note = 0;
        for (int pos : eventPositions)
            midi.addEvent (juce::MidiMessage::noteOn (1, note++, 1.0f), pos);

        std::vector<Piece> pieces;
        smp::forEachPiece (n, midi, 4096, [&] (int offset, int length, const smp::MidiPiece& m)
        {
            Piece piece { offset, length, {}, {} };
            for (const auto meta : m)
            {
                piece.positions.push_back (meta.samplePosition);
                piece.notes.push_back (meta.getMessage().getNoteNumber());
            }
            pieces.push_back (piece);
        });
        return pieces;
    };

    {
        // 10000 is cut into 4096 + 4096 + 1808. Positions become relative to their piece, so 5000
        // turns into 904 and 9999 into 1807. The events at 4095 and 4096 lie on either side of the
        // first cut.
        const auto pieces = split (10000, { 0, 4095, 4096, 5000, 8192, 9999 });
        ASSERT_EQ (pieces.size(), 3u);
        EXPECT_EQ (pieces[0].offset, 0);    EXPECT_EQ (pieces[0].length, 4096);
        EXPECT_EQ (pieces[1].offset, 4096); EXPECT_EQ (pieces[1].length, 4096);
        EXPECT_EQ (pieces[2].offset, 8192); EXPECT_EQ (pieces[2].length, 1808);
        EXPECT_EQ (pieces[0].positions, (std::vector<int> { 0, 4095 }));
        EXPECT_EQ (pieces[1].positions, (std::vector<int> { 0, 904 }));
        EXPECT_EQ (pieces[2].positions, (std::vector<int> { 0, 1807 }));
        EXPECT_EQ (pieces[1].notes, (std::vector<int> { 2, 3 }));
    }
    {
        // A block of exactly the limit gives one piece and no empty one after it.
        const auto pieces = split (4096, { 4095 });
        ASSERT_EQ (pieces.size(), 1u);
        EXPECT_EQ (pieces[0].length, 4096);
    }
    {
        const auto pieces = split (4097, { 4096 });
        ASSERT_EQ (pieces.size(), 2u);
        EXPECT_EQ (pieces[1].length, 1);
        EXPECT_EQ (pieces[1].positions, (std::vector<int> { 0 }));
        EXPECT_TRUE (pieces[0].positions.empty());
    }
    {
        // Events timed outside the block are kept at its start or its end.
        const auto pieces = split (5000, { -20, 100, 5000, 7000 });
        // The second piece is 904 long, so the two late events land at 904, one past its last
        // sample. They are kept in order, not dropped.
        ASSERT_EQ (pieces.size(), 2u);
        EXPECT_EQ (pieces[0].positions, (std::vector<int> { 0, 100 }));
        EXPECT_EQ (pieces[0].notes, (std::vector<int> { 0, 1 }));
        EXPECT_EQ (pieces[1].positions, (std::vector<int> { 904, 904 }));
        EXPECT_EQ (pieces[1].notes, (std::vector<int> { 2, 3 }));
    }
    {
        // Hundreds of events in one piece, several at the same time, all in order.
        std::vector<int> dense;
        // The positions all fall in 4096..8191, so the middle piece must take all 600 events and
        // its neighbours none.
        for (int i = 0; i < 600; ++i)
            dense.push_back (4096 + (i * 7) % 4096);
        std::sort (dense.begin(), dense.end());

        const auto pieces = split (12000, dense);
        ASSERT_EQ (pieces.size(), 3u);
        EXPECT_TRUE (pieces[0].positions.empty());
        EXPECT_TRUE (pieces[2].positions.empty());
        ASSERT_EQ (pieces[1].positions.size(), 600u);

        for (size_t i = 0; i < 600; ++i)
        {
            EXPECT_EQ (pieces[1].positions[i], dense[i] - 4096);
            // Note numbers are stored in seven bits, so they wrap at 128: event 130 carries note
            // 2.
            EXPECT_EQ (pieces[1].notes[i], (int) (i % 128));
        }
    }
}

TEST (Processor, LongHostBlockReachesTheEngineInPieces)
{
    SampleQuarnProcessor p;
    p.prepareToPlay (48000.0, 10000);

    juce::AudioBuffer<float> buffer (2, 10000);
    juce::MidiBuffer midi;
    // 9000 lies in the third piece, at 808 after retiming, so the key is held only if pieces
    // beyond the first reach the engine with their events.
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, 1.0f), 9000);
    p.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_NE (p.engine.heldKeys[1].load() & (1u << 8), 0u);   // key 40 held
}
