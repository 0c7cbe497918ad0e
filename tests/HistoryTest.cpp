#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // A processor whose merge window runs on a clock the test sets.
    struct History : ::testing::Test
    {
        SampleQuarnProcessor proc;
        juce::uint32 now = 5000;

        History() { proc.millisecondClock = [this] { return now; }; }

        // Commits a copy of the current instrument whose poly is `tag`.
        smp::InstrumentPtr commitTagged (int tag, int mergeId = 0)
        {
            auto next = std::make_shared<smp::Instrument> (*proc.current);
            next->poly = tag;
            proc.commit (next, mergeId);
            return next;
        }

        int currentTag() const { return proc.current->poly; }

        // The snapshot the engine takes at its next block.
        smp::InstrumentPtr handedToEngine()
        {
            const juce::SpinLock::ScopedLockType sl (proc.engine.swapLock);
            return proc.engine.pendingInstrument;
        }
    };
}

TEST_F (History, CommitKeepsTheOldSnapshotAndHandsTheNewOneOn)
{
    const auto first = proc.current;
    const int revision = proc.revision.load();

    const auto next = commitTagged (3);
    EXPECT_EQ (proc.current, next);
    EXPECT_EQ (handedToEngine(), next);
    EXPECT_EQ (proc.revision.load(), revision + 1);
    ASSERT_EQ (proc.undoStack.size(), 1u);
    EXPECT_EQ (proc.undoStack[0], first);

    // An empty reference changes nothing at all.
    proc.commit (nullptr, 0);
    EXPECT_EQ (proc.current, next);
    EXPECT_EQ (proc.revision.load(), revision + 1);
    EXPECT_EQ (proc.undoStack.size(), 1u);
}

TEST_F (History, SixtyStepsAreKept)
{
    for (int i = 1; i <= 61; ++i)
    {
        commitTagged (i);
        now += 10;
    }

    EXPECT_EQ (proc.undoStack.size(), 60u);

    for (int i = 0; i < 60; ++i)
        proc.undo();

    EXPECT_EQ (currentTag(), 1);   // the oldest step kept; the first instrument is gone
    EXPECT_TRUE (proc.undoStack.empty());
    EXPECT_EQ (proc.redoStack.size(), 60u);

    const int revision = proc.revision.load();
    const auto oldest = proc.current;
    proc.undo();
    EXPECT_EQ (proc.current, oldest);
    EXPECT_EQ (proc.revision.load(), revision);

    for (int i = 0; i < 60; ++i)
        proc.redo();

    EXPECT_EQ (currentTag(), 61);
    EXPECT_EQ (handedToEngine(), proc.current);
    proc.redo();
    EXPECT_EQ (proc.revision.load(), revision + 60);
}

TEST_F (History, MergeWindow)
{
    struct Case { int firstId, secondId; juce::uint32 gap; size_t steps; };
    const Case cases[] {
        { 0, 0, 0, 2 },         // id 0 always makes a step
        { 7, 7, 1199, 1 },
        { 7, 7, 1200, 2 },
        { 7, 8, 10, 2 },
        { 0, 7, 10, 2 },
    };

    for (const auto& c : cases)
    {
        SampleQuarnProcessor fresh;
        juce::uint32 t = 100;
        fresh.millisecondClock = [&t] { return t; };

        fresh.commit (std::make_shared<smp::Instrument>(), c.firstId);
        t += c.gap;
        fresh.commit (std::make_shared<smp::Instrument>(), c.secondId);
        EXPECT_EQ (fresh.undoStack.size(), c.steps) << c.firstId << " " << c.secondId << " " << c.gap;
    }
}

TEST_F (History, MergeWindowSurvivesTheCounterWrap)
{
    now = 0xffffff00u;
    commitTagged (1, 9);
    now = 0x000001a0u;   // 672 ms later
    commitTagged (2, 9);
    EXPECT_EQ (proc.undoStack.size(), 1u);
    EXPECT_EQ (currentTag(), 2);
}

TEST_F (History, ADragIsOneStepHoweverLongItLasts)
{
    const auto before = proc.current;

    for (int i = 0; i < 100; ++i)
    {
        commitTagged (i + 1, 42);
        now += 100;
    }

    EXPECT_EQ (proc.undoStack.size(), 1u);
    proc.undo();
    EXPECT_EQ (proc.current, before);
}

TEST_F (History, ACommitAfterUndoIsANewStepAndClearsRedo)
{
    commitTagged (1, 5);
    now += 2000;
    commitTagged (2, 5);
    proc.undo();
    ASSERT_EQ (proc.redoStack.size(), 1u);

    // Undo forgot the merge id, so this is a new step, and it clears redo.
    commitTagged (3, 5);
    EXPECT_TRUE (proc.redoStack.empty());
    EXPECT_EQ (proc.undoStack.size(), 2u);
    EXPECT_EQ (currentTag(), 3);
}

TEST_F (History, UndoAndRedoForgetTheMergeIdAndTheSelection)
{
    commitTagged (1, 11);
    commitTagged (2, 11);
    EXPECT_EQ (proc.undoStack.size(), 1u);

    proc.selection = { 0, 2 };
    proc.currentLayer = 4;
    proc.undo();
    EXPECT_EQ (proc.lastMergeId, 0);
    EXPECT_TRUE (proc.selection.empty());
    EXPECT_EQ (proc.currentLayer, 4);
    EXPECT_EQ (handedToEngine(), proc.current);

    commitTagged (3, 11);   // same id, no time passed: still a new step
    EXPECT_EQ (proc.undoStack.size(), 1u);
    commitTagged (4, 11);
    proc.undo();
    proc.selection = { 1 };
    proc.redo();
    EXPECT_EQ (proc.lastMergeId, 0);
    EXPECT_TRUE (proc.selection.empty());
    commitTagged (5, 11);   // a step of its own after the redo
    EXPECT_EQ (proc.undoStack.size(), 2u);
    EXPECT_EQ (proc.undoStack.back()->poly, 4);
}

TEST_F (History, ParametersStayOutsideTheHistory)
{
    proc.setValue ("volume", -12.0f);
    EXPECT_TRUE (proc.undoStack.empty());

    commitTagged (1);
    proc.setValue ("volume", -3.0f);
    proc.undo();
    EXPECT_NEAR (proc.volumeParam->load(), -3.0f, 1.0e-4f);
}

#include "AllocCounter.h"

TEST_F (History, TheAudioThreadNeverFreesADisplacedSnapshot)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    auto block = [&]
    {
        morvin_test::AllocCounter c;
        proc.processBlock (buffer, midi);
        EXPECT_EQ (c.count(), 0u);
        EXPECT_EQ (c.frees(), 0u);
    };

    block();

    // Each snapshot the block takes leaves the last one with nothing but the engine holding it.
    commitTagged (1);
    proc.undoStack.clear();
    block();

    commitTagged (2);
    proc.undo();
    proc.redoStack.clear();
    block();

    juce::MemoryBlock state;
    proc.getStateInformation (state);
    proc.setStateInformation (state.getData(), (int) state.getSize());
    block();

    proc.engine.reclaim();   // the timer's job: here, on the message thread
    block();
}
