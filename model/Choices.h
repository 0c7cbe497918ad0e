#pragma once

// Names for the numbered choices that the records keep as plain ints. Each
// list follows the order of its display texts in Names, and the numbers are
// what instrument files store: never renumber an entry.

namespace smp
{

// Layer::mode (Names::modes).
namespace playmode
{
    enum : int { classic = 0, stretch = 1, count };
}

// Zone::loop (Names::loopModes).
namespace loopmode
{
    enum : int { off = 0, loop = 1, untilRelease = 2, count };
}

// Layer::filter (Names::filters).
namespace filtertype
{
    enum : int { off = 0, lowPass12, lowPass24, highPass12, highPass24, bandPass, notch, count };
}

// Lfo::shape (Names::lfoShapes).
namespace lfoshape
{
    enum : int { sine = 0, triangle, sawUp, sawDown, square, randomSteps, randomSmooth, count };
}

// Layer::rrMode (Names::rrModes).
namespace rrmode
{
    enum : int { inTurn = 0, random = 1, count };
}

// Mod::src (Names::sources).
namespace modsrc
{
    enum : int { none = 0, lfo1, lfo2, modEnv, velocity, key, modWheel, pressure, slide, random,
                 macro1, macro8 = macro1 + 7, count };
}

// Mod::dst (Names::dests).
namespace moddst
{
    enum : int { none = 0, pitch, volume, pan, cutoff, resonance, sampleStart, stretchSpeed, lfo1Rate, lfo2Rate,
                 fx1Amount, fx4Amount = fx1Amount + 3, layerVolumeA, layerVolumeH = layerVolumeA + 7, count };
}

} // namespace smp
