/*
 * Checks the values a new smp::Instrument starts with, the agreement between choice numbers and
 * their text tables, and how smp::renamedPath looks up a path. The choice test compares numbers
 * and texts pair by pair and then the table sizes. The rename test uses one case-blind and one
 * case-sensitive map, because only the second can hold two keys that differ in case alone.
 */
#include "model/Choices.h"
#include "model/Names.h"
#include "model/SampData.h"

#include <gtest/gtest.h>

TEST (Records, DefaultInstrument)
{
    const smp::Instrument inst;
    EXPECT_EQ (inst.name, "New Instrument");
    EXPECT_TRUE (inst.zones.empty());
    EXPECT_EQ (inst.poly, 32);
}

// The code names a stored choice number; the file and the editor know it by its place in the
// name table. A name that stands anywhere else plays or saves the wrong choice.
TEST (Records, ChoiceNamesStandWhereTheirTextsStand)
{
    using namespace smp;
    // The table is a reference, so a row looks at the shared list itself and not at a copy.
    struct Case { const juce::StringArray& table; int index; const char* text; };

    const Case cases[] {
        { Names::modes, playmode::classic, "Classic" },
        { Names::modes, playmode::stretch, "Stretch" },
        { Names::loopModes, loopmode::off, "Off" },
        { Names::loopModes, loopmode::loop, "Loop" },
        { Names::loopModes, loopmode::untilRelease, "Until release" },
        { Names::filters, filtertype::off, "Off" },
        { Names::filters, filtertype::lowPass12, "Low-Pass 12" },
        { Names::filters, filtertype::lowPass24, "Low-Pass 24" },
        { Names::filters, filtertype::highPass12, "High-Pass 12" },
        { Names::filters, filtertype::highPass24, "High-Pass 24" },
        { Names::filters, filtertype::bandPass, "Band-Pass" },
        { Names::filters, filtertype::notch, "Notch" },
        { Names::lfoShapes, lfoshape::sine, "Sine" },
        { Names::lfoShapes, lfoshape::triangle, "Triangle" },
        { Names::lfoShapes, lfoshape::sawUp, "Saw Up" },
        { Names::lfoShapes, lfoshape::sawDown, "Saw Down" },
        { Names::lfoShapes, lfoshape::square, "Square" },
        { Names::lfoShapes, lfoshape::randomSteps, "Random Steps" },
        { Names::lfoShapes, lfoshape::randomSmooth, "Random Smooth" },
        { Names::rrModes, rrmode::inTurn, "In turn" },
        { Names::rrModes, rrmode::random, "Random" },
        { Names::sources, modsrc::none, "-" },
        { Names::sources, modsrc::lfo1, "LFO 1" },
        { Names::sources, modsrc::lfo2, "LFO 2" },
        { Names::sources, modsrc::modEnv, "Mod Envelope" },
        { Names::sources, modsrc::velocity, "Velocity" },
        { Names::sources, modsrc::key, "Key" },
        { Names::sources, modsrc::modWheel, "Mod Wheel" },
        { Names::sources, modsrc::pressure, "Pressure" },
        { Names::sources, modsrc::slide, "Slide" },
        { Names::sources, modsrc::random, "Random" },
        { Names::sources, modsrc::macro1, "Macro 1" },
        { Names::sources, modsrc::macro8, "Macro 8" },
        { Names::dests, moddst::none, "-" },
        { Names::dests, moddst::pitch, "Pitch" },
        { Names::dests, moddst::volume, "Volume" },
        { Names::dests, moddst::pan, "Pan" },
        { Names::dests, moddst::cutoff, "Filter Cutoff" },
        { Names::dests, moddst::resonance, "Resonance" },
        { Names::dests, moddst::sampleStart, "Sample Start" },
        { Names::dests, moddst::stretchSpeed, "Stretch Speed" },
        { Names::dests, moddst::lfo1Rate, "LFO 1 Rate" },
        { Names::dests, moddst::lfo2Rate, "LFO 2 Rate" },
        { Names::dests, moddst::fx1Amount, "FX 1 Amount" },
        { Names::dests, moddst::fx4Amount, "FX 4 Amount" },
        { Names::dests, moddst::layerVolumeA, "Layer A Volume" },
        { Names::dests, moddst::layerVolumeH, "Layer H Volume" },
    };

    // A StringArray gives an empty text for an index outside its range, so a number past the end
    // of its table fails the comparison instead of reading beyond it.
    for (const auto& c : cases)
        EXPECT_EQ (c.table[c.index], c.text) << c.index;

    // Every list has a name for each of its texts and no more.
    EXPECT_EQ (Names::modes.size(), playmode::count);
    // Sizes are compared as well because the pairs cannot notice a text added after the last one
    // they name.
    EXPECT_EQ (Names::loopModes.size(), loopmode::count);
    EXPECT_EQ (Names::filters.size(), filtertype::count);
    EXPECT_EQ (Names::lfoShapes.size(), lfoshape::count);
    EXPECT_EQ (Names::rrModes.size(), rrmode::count);
    // The pairs skip the entries between macro1 and macro8. A text lost or added there would still
    // move "Macro 8" away from its number, or change the size here.
    EXPECT_EQ (Names::sources.size(), modsrc::count);
    EXPECT_EQ (Names::dests.size(), moddst::count);
}

#include "model/Renames.h"

TEST (Renames, ExactKeyWinsOverCaseBlindMatch)
{
    juce::StringPairArray renames;   // keys compare without case by default
    // In this map a later set for "/a/kick.wav" would replace this value, as both spellings count
    // as one key.
    renames.set ("/a/Kick.wav", "/copies/Kick.wav");

    EXPECT_EQ (smp::renamedPath (renames, "/a/Kick.wav"), "/copies/Kick.wav");
    EXPECT_EQ (smp::renamedPath (renames, "/a/kick.wav"), "/copies/Kick.wav");
    // A path that matches no key gives an empty text, not the path that was asked for.
    EXPECT_EQ (smp::renamedPath (renames, "/a/snare.wav"), "");

    // Built with case-sensitive keys the map can hold both files.
    juce::StringPairArray both (false);
    both.set ("/a/Kick.wav", "/copies/Kick.wav");
    both.set ("/a/kick.wav", "/copies/kick 2.wav");
    // This key was added second, so a search that ignored case from the start would stop at
    // "/a/Kick.wav" and give the wrong copy. The exact spelling has to be tried first.
    EXPECT_EQ (smp::renamedPath (both, "/a/kick.wav"), "/copies/kick 2.wav");
    EXPECT_EQ (smp::renamedPath (both, "/a/Kick.wav"), "/copies/Kick.wav");
    // No key is spelled this way, so the case-blind match decides, and of the two candidates the
    // one set first wins.
    EXPECT_EQ (smp::renamedPath (both, "/a/KICK.wav"), "/copies/Kick.wav");
}
