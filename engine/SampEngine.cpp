/*
 * Renders the sampler's voices into up to eight buses and carries work between the message thread
 * and the audio thread. The message thread leaves snapshots and previews in pending slots and key
 * presses in a queue; process takes these first, then alternates between rendering a span and
 * acting on the MIDI event that ends it. Effects, master volume, preview and metering follow in
 * that order on the main bus. A ready flag beside each pending slot tells new content from used
 * content, and decides who may take it out.
 */
#include "engine/SampEngine.h"

#include "engine/GainRamp.h"
#include "engine/Hermite.h"

#include <algorithm>
#include <cmath>

namespace smp
{

Engine::Engine() = default;
Engine::~Engine() = default;

//==============================================================================
void Engine::prepare (double rate, int /*blockSize*/)
{
    // A rate of 1000 or less, or one that is not a number, becomes 48000, so renderPreview never
    // divides by zero.
    sampleRate = rate > 1000.0 ? rate : 48000.0;

    for (auto& f : fx)
        f.prepare (sampleRate);

    for (auto& v : voices)
    {
        // The voices are written here without a lock, so process must not be running. The sample
        // references are dropped directly rather than through the retire queue.
        v.active = false;
        v.sample.reset();
    }

    fxLevel.fill (0.0f);
    sustain = false;
    monoCount = 0;
    clearHeldKeys();
}

void Engine::setInstrument (InstrumentPtr snapshot)
{
    InstrumentPtr displaced;
    {
        const juce::SpinLock::ScopedLockType sl (swapLock);
        // Only pointers move under the lock, which keeps it short for the audio thread. A snapshot
        // still waiting is replaced, so of several posts between two blocks only the last is
        // played.
        displaced = std::move (pendingInstrument);
        pendingInstrument = std::move (snapshot);
        instrumentReady = true;
    }
    // `displaced` is released here, outside the lock.

    // Every post drains the ended voices' samples too, so that however fast
    // snapshots come the queue never fills.
    dropRetiredSamples();
}

void Engine::audition (SamplePtr sample)
{
    SamplePtr displaced;
    {
        const juce::SpinLock::ScopedLockType sl (swapLock);
        displaced = std::move (pendingPreview);
        pendingPreview = std::move (sample);
        previewReady = true;
    }
}

void Engine::reclaim()
{
    // Declared before the locked scope so that whatever they take is released after the lock is
    // given up.
    InstrumentPtr oldInstrument;
    SamplePtr oldPreview;
    {
        const juce::SpinLock::ScopedLockType sl (swapLock);

        // A cleared flag means the slot holds what process swapped out, or nothing. While the flag
        // is set the snapshot has yet to be picked up and must stay.
        if (! instrumentReady)
            oldInstrument = std::move (pendingInstrument);

        if (! previewReady)
            oldPreview = std::move (pendingPreview);
    }

    dropRetiredSamples();
}

void Engine::dropRetiredSamples()
{
    const std::lock_guard<std::mutex> sl (drainLock);
    const int ready = retireFifo.getNumReady();

    if (ready <= 0)
        return;

    // The scope marks the slots as read when the function ends, after the loops have emptied them,
    // so the writer cannot reuse a slot still being reset. Entries that wrap past the end of the
    // ring come as a second block.
    const auto scope = retireFifo.read (ready);

    for (int i = 0; i < scope.blockSize1; ++i)
        retired[(size_t) (scope.startIndex1 + i)].reset();

    for (int i = 0; i < scope.blockSize2; ++i)
        retired[(size_t) (scope.startIndex2 + i)].reset();
}

bool Engine::pushKey (KeyEvent event)
{
    const auto scope = keyFifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    // One granted slot lies in exactly one of the two blocks. The event becomes visible to the
    // reader when the scope ends, after this assignment.
    keyEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
    return true;
}

//==============================================================================
void Engine::setHeldKey (int note, bool held) noexcept
{
    if (note < 0 || note > 127)
        return;

    // Four words of 32 bits cover the 128 notes: note 60 is bit 28 of word 1.
    const auto bit = 1u << (unsigned) (note % 32);

    if (held)
        heldKeys[(size_t) (note / 32)].fetch_or (bit);
    else
        heldKeys[(size_t) (note / 32)].fetch_and (~bit);
}

void Engine::clearHeldKeys() noexcept
{
    for (auto& w : heldKeys)
        w.store (0);
}

void Engine::fadeAllVoices() noexcept
{
    // The voices stay active and keep rendering; the flag also stops legato handling in noteOn and
    // noteOff from moving them to another note.
    for (auto& v : voices)
        if (v.active)
            v.fastFade = true;
}

void Engine::releaseVoice (Voice& v) noexcept
{
    v.released = true;

    // An envelope that is already off stays off, as entering the release stage would set it going
    // again.
    for (auto* env : { &v.ampEnv, &v.filterEnv, &v.modEnv })
        if (env->stage != envstage::off)
            env->stage = envstage::release;
}

bool Engine::ignoresNoteOff (const Voice& v, const Instrument& inst) noexcept
{
    const auto& layer = inst.layers[(size_t) juce::jlimit (0, Instrument::numLayers - 1, v.layer)];
    // Written as "not above 0" so that a negative speed or one that is not a number counts as held
    // too.
    return v.oneShot && ! (v.mode == playmode::stretch && ! (layer.speed > 0.0f));
}

void Engine::releaseSustained (const Instrument& inst) noexcept
{
    for (auto& v : voices)
    {
        if (! v.active || ! v.sustained)
            continue;

        // The mark goes even when the voice is a one-shot that plays on, so a later pedal release
        // does not consider it again.
        v.sustained = false;

        if (! v.released && ! ignoresNoteOff (v, inst))
            releaseVoice (v);
    }
}

//==============================================================================
void Engine::process (float* const* left, float* const* right, int busCount, int n,
                      const juce::MidiBuffer& midi, const Controls& controls) noexcept
{
    process (left, right, busCount, n, MidiPiece (midi), controls);
}

void Engine::process (float* const* left, float* const* right, int busCount, int n,
                      const MidiPiece& midi, const Controls& controls) noexcept
{
    n = std::min (n, maxBlock);
    busCount = std::clamp (busCount, 0, maxBuses);

    // Take what the message thread handed over. Never wait for the lock: a busy
    // lock postpones the swap to a later block.
    {
        const juce::SpinLock::ScopedTryLockType tl (swapLock);

        if (tl.isLocked())
        {
            if (instrumentReady)
            {
                // Swapping leaves the old snapshot in the pending slot instead of dropping it, so
                // its last reference is not released on this thread. setInstrument or reclaim
                // picks it up there.
                std::swap (instrument, pendingInstrument);
                instrumentReady = false;
            }

            if (previewReady)
            {
                std::swap (preview, pendingPreview);
                previewReady = false;
                previewPos = 0.0;
            }
        }
    }

    // This comes after the hand-off, so even an empty block takes a new instrument or preview.
    if (n <= 0)
        return;

    // Every bus that gives audio starts silent.
    for (int b = 0; b < busCount; ++b)
    {
        if (left[b] != nullptr)
        {
            juce::FloatVectorOperations::clear (left[b], n);

            if (right[b] != nullptr)
                juce::FloatVectorOperations::clear (right[b], n);
        }
    }

    // No instrument or no main bus: silence; panic and keys wait for later.
    if (instrument == nullptr || busCount < 1 || left[0] == nullptr || right[0] == nullptr)
        return;

    const Instrument& inst = *instrument;

    // Panic fades every voice and forgets held notes and the pedal.
    if (panic.exchange (false))
    {
        // Done before the key queue is drained, so keys waiting in this block still sound after a
        // panic.
        fadeAllVoices();
        monoCount = 0;
        sustain = false;
        clearHeldKeys();
    }

    // On-screen keyboard events, all at the block's start on channel 1.
    drainKeyQueue (inst, controls);

    // MIDI acts at each event's sample position, the voices rendering up to it; then the rest of the block.
    int p = 0;

    for (const auto meta : midi)
    {
        // Held between p and n, so a position out of order never moves rendering backwards. With n
        // = 512 and events at 100, 100 and 600, the spans are 0 to 100 and 100 to 512; the second
        // event acts without a new span and the last one after the final frame.
        const int q = std::clamp (meta.samplePosition, p, n);

        if (q > p)
        {
            renderSpan (inst, controls, left, right, busCount, p, q);
            p = q;
        }

        handleMidi (inst, controls, meta.data, meta.numBytes);
    }

    if (p < n)
        renderSpan (inst, controls, left, right, busCount, p, n);

    // Effect slots, on the main bus only.
    runEffects (inst, controls, left[0], right[0], n);

    // Master volume, ramped across the block.
    applyGainRamp (left[0], right[0], n, masterLevel, controls.masterGain);
    // The next block's ramp starts where this one ended, which avoids a step in level.
    masterLevel = controls.masterGain;

    // The browser's preview comes after the master volume.
    renderPreview (left[0], right[0], n);

    // The peak the editor's meter shows; it only rises until the editor takes it.
    const auto rangeL = juce::FloatVectorOperations::findMinAndMax (left[0], n);
    const auto rangeR = juce::FloatVectorOperations::findMinAndMax (right[0], n);
    // Both ends of the range count, since the largest swing may be negative: -0.8 to 0.3 gives
    // 0.8.
    const float blockPeak = std::max ({ std::abs (rangeL.getStart()), std::abs (rangeL.getEnd()),
                                        std::abs (rangeR.getStart()), std::abs (rangeR.getEnd()) });

    if (blockPeak > peak.load())
        peak.store (blockPeak);

    // Voice count and the newest voice's play position, for the editor.
    publishVoiceState();
}

void Engine::drainKeyQueue (const Instrument& inst, const Controls& controls) noexcept
{
    const int ready = keyFifo.getNumReady();

    if (ready <= 0)
        return;

    // Takes only the events counted above; one pushed meanwhile waits for the next block.
    const auto scope = keyFifo.read (ready);

    auto apply = [&] (int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto& e = keyEvents[(size_t) i];

            if (e.velocity > 0.0f)
                noteOn (inst, controls, 1, e.note, e.velocity);
            else
                noteOff (inst, controls, 1, e.note);
        }
    };

    apply (scope.startIndex1, scope.blockSize1);
    apply (scope.startIndex2, scope.blockSize2);
}

void Engine::renderSpan (const Instrument& inst, const Controls& controls, float* const* left,
                         float* const* right, int busCount, int from, int to) noexcept
{
    // A span from 100 to 170 is rendered as 32, 32 and 6 frames. Each chunk checks the voices
    // afresh, so one that has become inactive is skipped from then on.
    for (int c = from; c < to; c += chunkSize)
    {
        const int m = std::min (to - c, chunkSize);

        for (auto& v : voices)
        {
            if (! v.active)
                continue;

            // Bus 0 is the fallback when the layer's output is out of range or lacks either
            // channel; process has already checked that both main channels exist.
            int k = 0;
            const int layer = std::clamp (v.layer, 0, Instrument::numLayers - 1);
            const int out = inst.layers[(size_t) layer].out;

            if (out >= 1 && out < busCount && left[out] != nullptr && right[out] != nullptr)
                k = out;

            renderVoice (v, inst, controls, left[k] + c, right[k] + c, m);
        }
    }
}

void Engine::handleMidi (const Instrument& inst, const Controls& controls, const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 1)
        return;

    const int status = data[0] & 0xf0;

    if (status >= 0xf0 || status < 0x80)
        return;   // system messages and running-status fragments are ignored

    const int channel = (data[0] & 0x0f) + 1;
    // Missing data bytes read as 0, so a note-on without a velocity byte acts as a note-off.
    const int d1 = size > 1 ? (data[1] & 0x7f) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7f) : 0;
    const float value = (float) d2 / 127.0f;
    constexpr float velocityScale = 0.0078740157f;

    switch (status)
    {
        case 0x90:
            if (d2 > 0)
            {
                // The scale is 1/127, which noteOn undoes by rounding: 100 becomes about 0.787 and
                // then 100 again, so zone velocity limits compare in MIDI units.
                noteOn (inst, controls, channel, d1, std::max ((float) d2 * velocityScale, velocityScale));
                break;
            }
            [[fallthrough]];

        case 0x80:
            noteOff (inst, controls, channel, d1);
            break;

        case 0xa0:
            polyPressure[(size_t) (d1 % 128)] = value;
            break;

        case 0xb0:
            if (d1 == 1)
            {
                modWheel = value;
            }
            else if (d1 == 64)
            {
                // The pedal is down from 64 (0.504) and up at 63 (0.496).
                sustain = value >= 0.5f;

                if (! sustain)
                    releaseSustained (inst);
            }
            else if (d1 == 74)
            {
                if (inst.mpe)
                    slide[(size_t) channel] = value;
                else
                    std::fill (slide.begin() + 1, slide.end(), value);
            }
            else if (d1 == 120 || d1 == 123)
            {
                // Voices fade quickly rather than going through their release. Unlike a panic,
                // this leaves the pedal state alone.
                fadeAllVoices();
                monoCount = 0;
                clearHeldKeys();
            }
            break;

        case 0xd0:
        {
            const float p = (float) d1 / 127.0f;

            if (inst.mpe)
                pressure[(size_t) channel] = p;
            else
                std::fill (pressure.begin() + 1, pressure.end(), p);
            break;
        }

        case 0xe0:
        {
            // The two 7-bit halves form 0 to 16383 with the centre at 8192: 0 gives -1, 8192 gives
            // 0 and 16383 gives just under 1.
            const float v = (float) ((d2 * 128 + d1) - 8192) / 8192.0f;

            if (inst.mpe && channel >= 2)
            {
                // In MPE mode channels 2 and up bend by 48 semitones each way on their own, while
                // channel 1 keeps the instrument's range in entry 1.
                bend[(size_t) channel] = 48.0f * v;
            }
            else
            {
                bend[1] = v * (float) inst.bend;

                if (! inst.mpe)
                    std::fill (bend.begin() + 2, bend.end(), bend[1]);
            }
            break;
        }

        default:
            break;   // program change and anything else
    }
}

void Engine::renderPreview (float* left, float* right, int n) noexcept
{
    // Handing a null sample to audition is therefore a way to stop the preview.
    if (preview == nullptr)
        return;

    const auto& s = *preview;
    const int frames = s.frames();

    if (frames <= 0 || s.channels() < 1)
        return;

    const float* l = s.buffer.getReadPointer (0);
    const float* r = s.channels() >= 2 ? s.buffer.getReadPointer (1) : l;
    // Sample frames per output frame: a 44100 Hz sample at an output rate of 48000 advances
    // 0.91875 each time. previewPos carries over between blocks, and once it passes the end
    // nothing more is added.
    const double step = s.sampleRate / sampleRate;

    for (int i = 0; i < n && previewPos < (double) frames; ++i)
    {
        left[i] += 0.7f * hermite (l, frames, previewPos);
        right[i] += 0.7f * hermite (r, frames, previewPos);
        previewPos += step;
    }
}

void Engine::publishVoiceState() noexcept
{
    int count = 0;
    const Voice* newest = nullptr;

    for (const auto& v : voices)
    {
        if (! v.active)
            continue;

        ++count;

        // The highest stamp marks the newest voice.
        if (newest == nullptr || v.stamp > newest->stamp)
            newest = &v;
    }

    activeVoices.store (count);

    if (newest != nullptr)
    {
        playSample.store (newest->sample.get());
        // A Stretch voice keeps its position in stretchPos, other modes in pos; the fraction is
        // cut off for display.
        playPos.store ((int) (newest->mode == playmode::stretch ? newest->stretchPos : newest->pos));
    }
    else
    {
        playPos.store (-1);
    }
}

} // namespace smp
