#pragma once

// Display texts of the model's numbered choices. The index order of every
// list is part of the instrument file format: never reorder an entry.

#include <juce_core/juce_core.h>

namespace smp
{

struct Names
{
    static const juce::StringArray modes;
    static const juce::StringArray filters;
    static const juce::StringArray loopModes;
    static const juce::StringArray sources;
    static const juce::StringArray dests;
    static const juce::StringArray lfoShapes;
    static const juce::StringArray lfoSyncs;
    static const juce::StringArray fxTypes;
    static const juce::StringArray outs;
    static const juce::StringArray rrModes;

    // Beats in one LFO cycle for each lfoSyncs entry (0 for "Free").
    static constexpr float lfoBeats[10] { 0.0f, 16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f,
                                          1.0f / 3.0f, 1.0f / 6.0f };

    // Captions of the four settings of each effect type, in fxTypes order.
    static constexpr const char* fxLabels[22][4] {
        { "SIZE", "DECAY", "DAMP", "PRE-DLY" },      // Room
        { "SIZE", "DECAY", "DAMP", "MOD" },          // Hall
        { "SIZE", "DECAY", "DAMP", "MOD" },          // Plate
        { "TENSION", "DECAY", "TONE", "BOING" },     // Spring
        { "SIZE", "DECAY", "DAMP", "SHIMMER" },      // Shimmer
        { "SIZE", "GATE", "DAMP", "THRESH" },        // Gated Verb
        { "SIZE", "DECAY", "DAMP", "MOD" },          // Cloud
        { "TIME", "FEEDBACK", "TONE", "OFFSET" },    // Stereo Delay
        { "TIME", "FEEDBACK", "TONE", "WIDTH" },     // Ping-Pong
        { "TIME", "FEEDBACK", "TONE", "WOW" },       // Tape Echo
        { "TIME", "FEEDBACK", "FILTER", "DIRT" },    // Dub Echo
        { "TIME", "FEEDBACK", "TONE", "TILT" },      // Multi-Tap
        { "TIME", "FEEDBACK", "TONE", "WIDTH" },     // Reverse Delay
        { "TIME", "FEEDBACK", "TONE", "PITCH" },     // Pitch Delay
        { "RATE", "DEPTH", "FEEDBACK", "WIDTH" },    // Chorus
        { "RATE", "DEPTH", "FEEDBACK", "WIDTH" },    // Flanger
        { "RATE", "DEPTH", "FEEDBACK", "WIDTH" },    // Phaser
        { "FREQ", "LFO", "TONE", "STEREO" },         // Ring Mod
        { "DRIVE", "TONE", "BIAS", "LOW CUT" },      // Overdrive
        { "FOLD", "TONE", "SYMMETRY", "LOW CUT" },   // Wavefolder
        { "RATE", "BITS", "TONE", "JITTER" },        // Bitcrusher
        { "PITCH", "DECAY", "CHORD", "DAMP" },       // Resonator
    };
};

// Names of the five built-in instruments.
extern const juce::StringArray factoryNames;

} // namespace smp
