#pragma once

// The instrument records: plain values that describe everything that sounds.
// An edit copies an Instrument, changes the copy and commits it; committed
// instruments and samples are shared read-only from then on. Numbered
// choices stay ints, as files store them; Choices.h names them.

#include "model/Choices.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace smp
{

struct Env
{
    float a = 0.002f;   // attack, seconds 0..20
    float d = 0.4f;     // decay, seconds 0..20
    float s = 1.0f;     // sustain level 0..1
    float r = 0.15f;    // release, seconds 0..20
};

struct Mod
{
    int src = modsrc::none;   // index into Names::sources, 0..17
    int dst = moddst::none;   // index into Names::dests, 0..21
    float amt = 0.0f;   // -1..1
};

struct Lfo
{
    int shape = lfoshape::sine;   // index into Names::lfoShapes, 0..6
    float rate = 2.0f;  // Hz, 0.01..40
    int sync = 0;       // index into Names::lfoSyncs, 0..9 (0 = free running)
    bool retrig = true; // restart at every note
};

struct Fx
{
    int type = -1;      // -1 empty, else index into Names::fxTypes
    std::array<float, 4> p { 0.5f, 0.5f, 0.5f, 0.3f };
};

// One loaded or built-in sample with its analysis. Created once, filled,
// analysed, then only ever handled as a shared pointer to const.
struct SampleData
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    juce::String path;              // full path, or "factory:<kind>[:<note>]"
    juce::String name;              // file name without extension
    bool missing = false;           // placeholder for a file that could not be read
    float pitch = -1.0f;            // detected pitch as a fractional MIDI note, -1 none
    float pitchConf = 0.0f;         // 0..1
    int rootNote = -1;              // from the file's metadata, -1 none
    int loopStart = -1;             // from the file's metadata, -1 none
    int loopEnd = -1;               // exclusive, -1 none
    float bpm = 0.0f;               // tempo guess, 0 none
    std::vector<int> hits;          // onset frames, ascending
    std::vector<float> peakMin;     // waveform overview, at most 1024 points
    std::vector<float> peakMax;

    int frames() const noexcept { return buffer.getNumSamples(); }
    int channels() const noexcept { return buffer.getNumChannels(); }
};

using SamplePtr = std::shared_ptr<const SampleData>;

// A function of a sample's path text giving the sample, or an empty pointer.
using SampleLoader = std::function<SamplePtr (const juce::String&)>;

struct Zone
{
    SamplePtr sample;
    int layer = 0;      // 0..7
    int lo = 0;         // lowest key
    int hi = 127;       // highest key
    int lovel = 1;      // lowest velocity
    int hivel = 127;    // highest velocity
    int root = 60;
    float tune = 0.0f;  // cents -1200..1200
    float gain = 0.0f;  // dB -60..24
    float pan = 0.0f;   // -1..1
    int start = 0;
    int end = 0;        // exclusive; 0 (or out of range) means the sample's end
    int loop = loopmode::off;   // index into Names::loopModes
    int ls = 0;
    int le = 0;         // exclusive
    int xfade = 0;      // frames, 0..1048576
    bool rev = false;
    int rr = 0;         // 0 plays always, 1..64 one take of the layer's cycle
};

struct Layer
{
    juce::String name;
    int mode = playmode::classic;   // index into Names::modes
    bool oneShot = false;
    float speed = 1.0f;     // Stretch speed 0..4
    bool sync = false;      // Stretch follows the host tempo
    float grain = 60.0f;    // ms 10..250
    int semi = 0;           // -48..48
    float fine = 0.0f;      // cents -100..100
    float pan = 0.0f;       // -1..1
    int filter = filtertype::off;   // index into Names::filters
    float cutoff = 20000.0f;
    float res = 0.1f;
    float fEnv = 0.0f;      // -1..1
    float keyTrack = 0.0f;  // 0..1
    float velCut = 0.0f;    // 0..1
    Env ampEnv { 0.002f, 0.4f, 1.0f, 0.15f };
    Env filterEnv { 0.002f, 0.4f, 0.0f, 0.2f };
    float velVol = 0.8f;    // 0..1
    int out = 0;            // index into Names::outs
    int rrMode = rrmode::inTurn;    // index into Names::rrModes
};

struct Instrument
{
    static constexpr int numLayers = 8;
    static constexpr int numMods = 16;
    static constexpr int numLfos = 2;
    static constexpr int numFx = 4;
    static constexpr int numMacros = 8;

    juce::String name { "New Instrument" };
    std::vector<Zone> zones;
    std::array<Layer, numLayers> layers;
    std::array<Mod, numMods> mods;
    std::array<Lfo, numLfos> lfos;
    Env modEnv { 0.01f, 0.5f, 0.0f, 0.3f };
    std::array<Fx, numFx> fx;
    std::array<juce::String, numMacros> macroNames { "Macro 1", "Macro 2", "Macro 3", "Macro 4",
                                                     "Macro 5", "Macro 6", "Macro 7", "Macro 8" };
    int poly = 32;          // 1..64
    int bend = 2;           // semitones 0..48
    bool mono = false;
    bool legato = false;
    bool mpe = false;
    float glide = 0.0f;     // seconds 0..5

    // Number of distinct missing sample objects the zones use.
    int missing() const;
};

using InstrumentPtr = std::shared_ptr<const Instrument>;

} // namespace smp
