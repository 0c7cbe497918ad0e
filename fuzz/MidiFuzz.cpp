#include "FuzzSupport.h"

#include "model/FactoryInstruments.h"
#include "processor/SampProcessor.h"

#include <algorithm>

// Raw MIDI bytes in host blocks longer than the processor was prepared for,
// through the processor's block splitting and the engine's decoding.
//
// Input: one byte picking the instrument (plain, mono with legato, MPE), then
// up to four blocks of at most 8192 samples (twice the longest piece the
// engine renders at once), each a 16-bit length, an event count and that many
// events, each a signed 16-bit position, a byte count and the bytes.

namespace
{
    SampleQuarnProcessor* processor = nullptr;
    smp::InstrumentPtr instruments[3];

    struct Input
    {
        const std::uint8_t* data;
        size_t size, at = 0;

        bool empty() const { return at >= size; }
        std::uint8_t byte() { return at < size ? data[at++] : 0; }
        int u16() { const int lo = byte(); return lo | (byte() << 8); }
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    processor = new SampleQuarnProcessor();   // lives as long as the process
    processor->prepareToPlay (48000.0, 512);

    // The effect slots emptied: what is under test is the MIDI, and rendering
    // effects under the sanitizers would leave little time for it.
    auto plain = smp::factoryInstrument (0);

    for (auto& fx : plain.fx)
        fx.type = -1;

    auto mono = plain;
    mono.mono = true;
    mono.legato = true;
    mono.glide = 0.2f;
    auto mpe = plain;
    mpe.mpe = true;

    instruments[0] = std::make_shared<const smp::Instrument> (plain);
    instruments[1] = std::make_shared<const smp::Instrument> (mono);
    instruments[2] = std::make_shared<const smp::Instrument> (mpe);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    Input in { data, size };
    processor->engine.setInstrument (instruments[in.byte() % 3]);

    for (int blocks = 0; blocks < 4 && ! in.empty(); ++blocks)
    {
        const int length = in.u16() % 8193;
        const int events = in.byte();
        juce::MidiBuffer midi;

        for (int e = 0; e < events && ! in.empty(); ++e)
        {
            const auto position = (std::int16_t) in.u16();
            const int count = std::max (1, (int) in.byte() % 16);
            std::uint8_t bytes[16] {};

            for (int k = 0; k < count; ++k)
                bytes[k] = in.byte();

            midi.addEvent (bytes, count, position);
        }

        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), length);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    processor->engine.reclaim();
    return 0;
}
