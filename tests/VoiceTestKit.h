/*
 * Renders an engine offline from hand-made samples and scripted MIDI, then measures the result. A
 * sample goes into a zone and zones into an instrument; Rig passes that to its engine, runs it
 * block by block and appends both channels to two growing vectors. Event positions count from the
 * first sample rendered, so they are also indices into that output. The measures take half-open
 * ranges: from is read, to is not.
 */
#pragma once

// Offline rendering through the real engine, with samples made by hand and simple measures.

#include "engine/SampEngine.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace voicetest
{

constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// A sample of `frames` frames whose frame i holds f (i) on every channel.
inline smp::SamplePtr makeSample (int frames, std::function<float (int)> f, double sampleRate = rate, int channels = 1,
                                  float bpm = 0.0f)
{
    auto s = std::make_shared<smp::SampleData>();
    s->buffer.setSize (channels, frames);
    s->sampleRate = sampleRate;
    s->bpm = bpm;
    s->name = "test";

    // f runs again for each channel, so it must depend on i alone if the channels are to match.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            s->buffer.setSample (c, i, f (i));

    return s;
}

inline smp::SamplePtr sineSample (double hz, int frames, float amp = 0.5f, double sampleRate = rate, int channels = 1)
{
    return makeSample (frames, [=] (int i) { return amp * (float) std::sin (twoPi * hz * i / sampleRate); },
                       sampleRate, channels);
}

inline smp::SamplePtr dcSample (float level, int frames, double sampleRate = rate)
{
    return makeSample (frames, [=] (int) { return level; }, sampleRate);
}

inline smp::Zone zoneFor (smp::SamplePtr s, int layer = 0)
{
    smp::Zone z;
    z.sample = std::move (s);
    z.layer = layer;
    return z;
}

struct Event
{
    int at = 0;                 // absolute sample position
    std::vector<juce::uint8> bytes;
};

// Channels count from 1 here but from 0 in the status byte: channel 2 gives 0x91.
inline Event noteOnAt (int at, int note, int velocity = 127, int channel = 1)
{
    return { at, { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) note, (juce::uint8) velocity } };
}

inline Event noteOffAt (int at, int note, int channel = 1)
{
    return { at, { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 } };
}

inline Event ccAt (int at, int controller, int value, int channel = 1)
{
    return { at, { (juce::uint8) (0xb0 | (channel - 1)), (juce::uint8) controller, (juce::uint8) value } };
}

inline Event bendAt (int at, int value14, int channel = 1)
{
    // The low seven bits go first: 8192, the centre, becomes 0x00 and then 0x40.
    return { at, { (juce::uint8) (0xe0 | (channel - 1)), (juce::uint8) (value14 & 0x7f), (juce::uint8) (value14 >> 7) } };
}

// One engine with its own output, rendered offline from sample 0 on.
struct Rig
{
    std::unique_ptr<smp::Engine> engine = std::make_unique<smp::Engine>();
    smp::Controls controls;
    std::vector<float> left, right;
    int blockSize = 256;

    explicit Rig (double sampleRate = rate) { engine->prepare (sampleRate); }

    // The engine gets its own copy, so later edits to the caller's zone list are not heard until
    // the next play().
    void play (const smp::Instrument& inst) { engine->setInstrument (std::make_shared<const smp::Instrument> (inst)); }

    int now() const { return (int) left.size(); }

    // Renders n more samples; events carry absolute positions from the first sample rendered.
    void render (int n, const std::vector<Event>& events = {})
    {
        std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);

        // blockSize must be above zero: with a length of 0, done would never reach n.
        for (int done = 0; done < n;)
        {
            const int len = std::min (blockSize, n - done);
            const int blockStart = now();
            juce::MidiBuffer midi;

            // Each block takes just the events that fall inside it, as offsets: with blockStart
            // 256, an event at 300 goes in at 44. Events before now(), or at or past the end of
            // this call, are not sent by it.
            for (const auto& e : events)
                if (e.at >= blockStart && e.at < blockStart + len)
                    midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.at - blockStart);

            float* lp[8] { l.data() };
            float* rp[8] { r.data() };
            engine->process (lp, rp, 1, len, midi, controls);
            left.insert (left.end(), l.begin(), l.begin() + len);
            right.insert (right.end(), r.begin(), r.begin() + len);
            done += len;
        }
    }

    // Renders until no voice sounds (or `maxSamples` pass); returns the samples rendered.
    int renderUntilSilent (int maxSamples)
    {
        int done = 0;

        // Silence is checked after each 32 samples, so the result is a multiple of 32 and can pass
        // the limit: a maxSamples of 100 stops at 128.
        while (done < maxSamples)
        {
            render (32);
            done += 32;

            if (engine->activeVoices.load() == 0)
                break;
        }

        return done;
    }

    // The first match counts, even one in its fast fade. The pointer leads into the engine, so
    // later rendering changes what it shows.
    const smp::Engine::Voice* voiceWithNote (int note) const
    {
        for (const auto& v : engine->voices)
            if (v.active && v.note == note)
                return &v;

        return nullptr;
    }

    int soundingVoices() const
    {
        int n = 0;

        for (const auto& v : engine->voices)
            if (v.active && ! v.fastFade)
                ++n;

        return n;
    }
};

inline double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];

    // The divisor is at least 1, so an empty range gives 0 instead of dividing by zero.
    return std::sqrt (sum / std::max (1, to - from));
}

inline float peakOf (const std::vector<float>& x, int from, int to)
{
    float p = 0.0f;

    for (int i = from; i < to; ++i)
        p = std::max (p, std::abs (x[(size_t) i]));

    return p;
}

// Frequency in Hz from the rising zero crossings between from and to (linearly interpolated).
inline double frequencyOf (const std::vector<float>& x, int from, int to, double sampleRate = rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = from + 1; i < to; ++i)
    {
        const float a = x[(size_t) i - 1], b = x[(size_t) i];

        if (a < 0.0f && b >= 0.0f)
        {
            // The crossing lies where the line from a to b meets zero: -0.25 at index 9 and 0.75
            // at index 10 give 9.25.
            const double t = (i - 1) + (double) a / (double) (a - b);

            if (first < 0.0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    // n crossings enclose n - 1 cycles: three at 100, 200 and 300 give 2 / 200 * 48000 = 480 Hz.
    return (crossings - 1) / (last - first) * sampleRate;
}

inline double toDb (double ratio)
{
    // The ratio is one of amplitudes: 0.5 gives about -6 dB, and 0 gives minus infinity.
    return 20.0 * std::log10 (ratio);
}

} // namespace voicetest
