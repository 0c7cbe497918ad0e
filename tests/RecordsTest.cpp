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

#include "model/Renames.h"

TEST (Renames, ExactKeyWinsOverCaseBlindMatch)
{
    juce::StringPairArray renames;   // keys compare without case by default
    renames.set ("/a/Kick.wav", "/copies/Kick.wav");

    EXPECT_EQ (smp::renamedPath (renames, "/a/Kick.wav"), "/copies/Kick.wav");
    EXPECT_EQ (smp::renamedPath (renames, "/a/kick.wav"), "/copies/Kick.wav");
    EXPECT_EQ (smp::renamedPath (renames, "/a/snare.wav"), "");

    // Built with case-sensitive keys the map can hold both files.
    juce::StringPairArray both (false);
    both.set ("/a/Kick.wav", "/copies/Kick.wav");
    both.set ("/a/kick.wav", "/copies/kick 2.wav");
    EXPECT_EQ (smp::renamedPath (both, "/a/kick.wav"), "/copies/kick 2.wav");
    EXPECT_EQ (smp::renamedPath (both, "/a/Kick.wav"), "/copies/Kick.wav");
    EXPECT_EQ (smp::renamedPath (both, "/a/KICK.wav"), "/copies/Kick.wav");
}
