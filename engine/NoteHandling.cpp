#include "engine/SampEngine.h"

#include <algorithm>
#include <cmath>

namespace smp
{

namespace
{
    bool answers (const Zone& z, int note, int velocity) noexcept
    {
        return z.lo <= note && note <= z.hi && z.lovel <= velocity && velocity <= z.hivel;
    }

    bool validLayer (int layer) noexcept
    {
        return layer >= 0 && layer < Instrument::numLayers;
    }

    bool sounding (const Engine::Voice& v) noexcept
    {
        return v.active && ! v.released && ! v.fastFade;
    }
}

void Engine::noteOn (const Instrument& inst, const Controls& controls, int channel, int note, float velocity) noexcept
{
    // Velocities outside 0..1 (or not a number) never get further than here.
    velocity = velocity > 0.0f ? std::min (velocity, 1.0f) : 0.0f;

    setHeldKey (note, true);

    if (monoCount < (int) monoNotes.size())
    {
        monoNotes[(size_t) monoCount] = note;
        monoVels[(size_t) monoCount] = (int) std::lround (127.0f * velocity);
        ++monoCount;
    }

    if (inst.mono)
    {
        if (inst.legato && std::any_of (voices.begin(), voices.end(), sounding))
        {
            // Legato: the sounding voices move to the new note without restarting.
            for (auto& v : voices)
                if (sounding (v))
                    v.note = note;

            glideNote = (float) note;
            return;
        }

        fadeAllVoices();
    }

    const int midiVelocity = std::clamp ((int) std::lround (127.0f * velocity), 1, 127);

    // Round robin: each layer's cycle is as long as its highest take that answers this note.
    std::array<int, Instrument::numLayers> count {};

    for (const auto& z : inst.zones)
        if (z.rr > 0 && validLayer (z.layer) && answers (z, note, midiVelocity))
            count[(size_t) z.layer] = std::max (count[(size_t) z.layer], z.rr);

    std::array<int, Instrument::numLayers> take {};

    for (size_t L = 0; L < take.size(); ++L)
    {
        if (count[L] <= 0)
            continue;

        if (inst.layers[L].rrMode == rrmode::random)
        {
            const float r = nextRandom();
            take[L] = (int) ((float) count[L] * r) % count[L] + 1;
        }
        else
        {
            take[L] = rrCounters[L] % count[L] + 1;
            rrCounters[L] = (rrCounters[L] + 1) & 0x3fffffff;   // keeps counting without overflow
        }
    }

    for (const auto& z : inst.zones)
    {
        if (! validLayer (z.layer) || ! answers (z, note, midiVelocity))
            continue;

        if (z.sample == nullptr || z.sample->missing || z.sample->channels() < 1 || z.sample->frames() < 2)
            continue;

        if (z.rr != 0 && z.rr != take[(size_t) z.layer])
            continue;

        startVoice (claimVoiceSlot (inst), inst, controls, z, channel, note, velocity);
    }

    glideNote = (float) note;
}

void Engine::noteOff (const Instrument& inst, const Controls& controls, int channel, int note) noexcept
{
    setHeldKey (note, false);

    const bool stacked = monoCount > 0;
    const int top = stacked ? monoNotes[(size_t) monoCount - 1] : 0;

    if (stacked)
    {
        for (int i = 0; i < monoCount; ++i)
        {
            if (monoNotes[(size_t) i] != note)
                continue;

            for (int j = i; j + 1 < monoCount; ++j)
            {
                monoNotes[(size_t) j] = monoNotes[(size_t) j + 1];
                monoVels[(size_t) j] = monoVels[(size_t) j + 1];
            }

            --monoCount;
            break;
        }
    }

    // Mono: letting go of the newest note returns to the one held before it.
    if (inst.mono && stacked && top == note && monoCount > 0)
    {
        const int previous = monoNotes[(size_t) monoCount - 1];
        const int previousVelocity = monoVels[(size_t) monoCount - 1];

        if (inst.legato)
        {
            for (auto& v : voices)
                if (sounding (v))
                    v.note = previous;

            glideNote = (float) previous;
            return;
        }

        --monoCount;   // noteOn stacks it again
        noteOn (inst, controls, channel, previous, (float) previousVelocity / 127.0f);
        return;
    }

    for (auto& v : voices)
    {
        // A mono voice may have been restarted by a note-off on another channel, so in mono
        // mode the note alone picks the voices to release.
        if (! v.active || v.released || v.note != note || (! inst.mono && v.channel != channel))
            continue;

        if (sustain)
        {
            v.sustained = true;
            continue;
        }

        v.sustained = false;

        if (! ignoresNoteOff (v, inst))
            releaseVoice (v);
    }
}

} // namespace smp
