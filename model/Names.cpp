/*
 * Defines the display texts as arrays built at program start, each looked up by the number the
 * model stores. They are constructed during static initialisation, so a static object in another
 * source file must not read them from its own constructor.
 */
#include "model/Names.h"

namespace smp
{

const juce::StringArray Names::modes { "Classic", "Stretch" };

const juce::StringArray Names::filters { "Off", "Low-Pass 12", "Low-Pass 24", "High-Pass 12",
                                         "High-Pass 24", "Band-Pass", "Notch" };

const juce::StringArray Names::loopModes { "Off", "Loop", "Until release" };

// Index 0 is the empty choice. Macro n sits at 9 + n, so Macro 1 is 10 and Macro 8 is 17.
const juce::StringArray Names::sources { "-", "LFO 1", "LFO 2", "Mod Envelope", "Velocity", "Key",
                                         "Mod Wheel", "Pressure", "Slide", "Random",
                                         "Macro 1", "Macro 2", "Macro 3", "Macro 4",
                                         "Macro 5", "Macro 6", "Macro 7", "Macro 8" };

// The numbered runs are contiguous: FX 1 to 4 take 10 to 13, Layers A to H take 14 to 21.
const juce::StringArray Names::dests { "-", "Pitch", "Volume", "Pan", "Filter Cutoff", "Resonance",
                                       "Sample Start", "Stretch Speed", "LFO 1 Rate", "LFO 2 Rate",
                                       "FX 1 Amount", "FX 2 Amount", "FX 3 Amount", "FX 4 Amount",
                                       "Layer A Volume", "Layer B Volume", "Layer C Volume",
                                       "Layer D Volume", "Layer E Volume", "Layer F Volume",
                                       "Layer G Volume", "Layer H Volume" };

const juce::StringArray Names::lfoShapes { "Sine", "Triangle", "Saw Up", "Saw Down", "Square",
                                           "Random Steps", "Random Smooth" };

// Runs parallel to lfoBeats: "1/8T" is entry 8, whose cycle lasts a third of a beat.
const juce::StringArray Names::lfoSyncs { "Free", "4 bars", "2 bars", "1 bar", "1/2", "1/4",
                                          "1/8", "1/16", "1/8T", "1/16T" };

// Must keep the same length and order as the 22 rows of fxLabels, or an effect shows another's
// captions.
const juce::StringArray Names::fxTypes { "Room", "Hall", "Plate", "Spring", "Shimmer", "Gated Verb",
                                         "Cloud", "Stereo Delay", "Ping-Pong", "Tape Echo",
                                         "Dub Echo", "Multi-Tap", "Reverse Delay", "Pitch Delay",
                                         "Chorus", "Flanger", "Phaser", "Ring Mod", "Overdrive",
                                         "Wavefolder", "Bitcrusher", "Resonator" };

// Out n has index n - 1, with Main in place of Out 1.
const juce::StringArray Names::outs { "Main", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6", "Out 7",
                                      "Out 8" };

const juce::StringArray Names::rrModes { "In turn", "Random" };

// The header's extern declaration gives this const external linkage; without it the array would be
// private to this source file.
const juce::StringArray factoryNames { "Morvin Keys", "Warm Pad", "Starter Kit",
                                       "Break Loop (sliced)", "Keys + Pad (blend)" };

} // namespace smp
