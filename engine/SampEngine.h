#pragma once

// The sound engine: every voice, effect slot and buffer it will ever use is
// held here from construction, so the audio thread never allocates, frees a
// snapshot or a sample, or waits for a lock. Other threads reach it only
// through the doors below (setInstrument, audition, reclaim, pushKey, panic)
// and read the published atomics.

#include "engine/Controls.h"
#include "engine/SendFx.h"
#include "engine/Envelope.h"
#include "engine/PlayRegion.h"
#include "engine/StretchReader.h"
#include "engine/MidiPiece.h"
#include "model/SampData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace smp
{

class Engine
{
public:
    static constexpr int maxVoices = 64;
    static constexpr int maxBlock = 4096;
    static constexpr int chunkSize = 32;
    static constexpr int maxBuses = 8;
    static constexpr int keyQueueSize = 64;
    static constexpr int retireQueueSize = 8 * maxVoices;

    struct KeyEvent
    {
        int note = 0;
        float velocity = 0.0f;   // above 0 a note-on, otherwise a note-off
    };

    // One voice. The parts that a playback unit reads or writes are its bases, so a reader
    // takes only its part while the record stays flat.
    struct Voice : PlayRegion, StretchState
    {
        bool active = false;
        bool released = false;
        bool sustained = false;
        bool fastFade = false;
        bool oneShot = false;
        int note = 0;
        int channel = 1;
        int layer = 0;
        int mode = playmode::classic;
        int root = 60;
        float velocity = 1.0f;
        float velGain = 1.0f;
        float tune = 0.0f;       // semitones
        float zoneGain = 1.0f;
        float pan = 0.0f;
        float rateRatio = 1.0f;
        float random = 0.0f;
        float pitchNote = 60.0f;
        float fade = 1.0f;
        uint64_t stamp = 0;
        SamplePtr sample;
        int zone = -1;           // index of the zone it started from in that snapshot, -1 if none
        double pos = 0.0;        // Classic play position
        EnvState ampEnv, filterEnv, modEnv;
        float svf[2][2][2] {};   // stage, channel, state
        std::array<float, 2> lfoPhase {};
        std::array<float, 2> lfoValue {};
        std::array<float, 2> lfoPrev {};
        std::array<float, 2> lfoRateMod {};
        std::array<float, 2> panGain {};
    };

    Engine();
    ~Engine();

    //==============================================================================
    // Audio thread. left/right hold eight channel pointers (null for a bus that
    // gives no audio); n is cut to maxBlock. The events come from a whole
    // buffer or from one piece of a longer host block.
    void process (float* const* left, float* const* right, int busCount, int n,
                  const juce::MidiBuffer& midi, const Controls& controls) noexcept;
    void process (float* const* left, float* const* right, int busCount, int n,
                  const MidiPiece& midi, const Controls& controls) noexcept;

    //==============================================================================
    // Message thread.
    void prepare (double rate, int blockSize = 0);
    void setInstrument (InstrumentPtr snapshot);
    void audition (SamplePtr sample);
    void reclaim();
    bool pushKey (KeyEvent event);   // false when the queue is full and the event is dropped
    int keyRoom() const noexcept { return keyFifo.getFreeSpace(); }   // events pushKey can still queue

    //==============================================================================
    // Published for the editor.
    std::atomic<int> activeVoices { 0 };
    std::array<std::atomic<uint32_t>, 4> heldKeys {};
    std::atomic<float> peak { 0.0f };
    std::atomic<const SampleData*> playSample { nullptr };
    std::atomic<int> playPos { -1 };

    //==============================================================================
    // Audio-thread state.
    double sampleRate = 48000.0;
    std::array<Voice, maxVoices> voices;
    uint64_t startCounter = 0;
    uint32_t rng = 0x5a17f0e5u;
    std::array<int, 8> rrCounters {};
    std::array<float, 17> bend {};
    std::array<float, 17> pressure {};
    std::array<float, 17> slide {};
    std::array<float, 128> polyPressure {};
    float modWheel = 0.0f;
    float glideNote = -1.0f;
    bool sustain = false;
    std::array<int, 16> monoNotes {};
    std::array<int, 16> monoVels {};
    int monoCount = 0;
    std::array<qd::SendFx, 4> fx;
    std::array<float, 2 * maxBlock> scratch {};
    std::array<float, 4> fxLevel {};
    float masterLevel = 1.0f;

    // Hand-off slots, guarded by swapLock. The audio thread only ever tries it.
    juce::SpinLock swapLock;
    InstrumentPtr instrument;
    InstrumentPtr pendingInstrument;
    bool instrumentReady = false;
    SamplePtr preview;
    SamplePtr pendingPreview;
    bool previewReady = false;
    double previewPos = 0.0;

    // On-screen keyboard queue: single writer (message thread), single reader.
    juce::AbstractFifo keyFifo { keyQueueSize };
    std::array<KeyEvent, keyQueueSize> keyEvents {};

    std::atomic<bool> panic { false };

    // Samples of ended voices that the playing snapshot may not hold, handed
    // to the message thread so that the audio thread never frees one: single
    // writer (audio thread); setInstrument and reclaim read it one at a time
    // under drainLock, which the audio thread never takes.
    juce::AbstractFifo retireFifo { retireQueueSize };
    std::array<SamplePtr, retireQueueSize> retired {};
    std::mutex drainLock;

    //==============================================================================
    // The engine's one random generator (xorshift32).
    float nextRandom() noexcept
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return (float) rng * 2.3283064365386963e-10f;
    }

    float nextBipolar() noexcept { return 2.0f * nextRandom() - 1.0f; }

    // Note handling, voice rendering and the effect chain.
    void noteOn (const Instrument& inst, const Controls& controls, int channel, int note, float velocity) noexcept;
    void noteOff (const Instrument& inst, const Controls& controls, int channel, int note) noexcept;
    void renderVoice (Voice& voice, const Instrument& inst, const Controls& controls,
                      float* left, float* right, int length) noexcept;
    void runEffects (const Instrument& inst, const Controls& controls, float* left, float* right, int n) noexcept;

    void setHeldKey (int note, bool held) noexcept;
    void clearHeldKeys() noexcept;

private:
    void handleMidi (const Instrument& inst, const Controls& controls, const juce::uint8* data, int size) noexcept;
    void renderSpan (const Instrument& inst, const Controls& controls, float* const* left, float* const* right,
                     int busCount, int from, int to) noexcept;
    void drainKeyQueue (const Instrument& inst, const Controls& controls) noexcept;
    void renderPreview (float* left, float* right, int n) noexcept;
    void publishVoiceState() noexcept;
    void releaseSustained (const Instrument& inst) noexcept;

    // Note-off for one voice: its envelopes go to their release.
    static void releaseVoice (Voice& v) noexcept;

    // A one-shot voice ignores note-offs since it ends by itself; a Stretch
    // voice held at speed 0 never would, so it takes them like any other.
    static bool ignoresNoteOff (const Voice& v, const Instrument& inst) noexcept;
    void fadeAllVoices() noexcept;

    // Voices: claiming a slot and filling it at note-on, freeing it when it ends.
    Voice& claimVoiceSlot (const Instrument& inst) noexcept;
    void startVoice (Voice& v, const Instrument& inst, const Controls& controls, const Zone& zone,
                     int channel, int note, float velocity) noexcept;
    void freeVoice (Voice& v) noexcept;

    // Drops a voice's sample reference without freeing the sample here.
    void releaseSample (Voice& v) noexcept;
    void dropRetiredSamples();

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace smp
