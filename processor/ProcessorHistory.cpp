#include "processor/SampProcessor.h"

#include <utility>

// Every edit is a new snapshot: commit keeps the history, hands the snapshot
// to the engine and raises the revision the editor polls, in that order.

void SampleQuarnProcessor::commit (smp::InstrumentPtr snapshot, int mergeId)
{
    if (snapshot == nullptr)
        return;

    const juce::uint32 now = millisecondClock != nullptr ? millisecondClock() : juce::Time::getMillisecondCounter();

    // Unsigned difference: the counter's wrap after 49 days does no harm.
    const bool merges = mergeId != 0 && mergeId == lastMergeId && (juce::uint32) (now - lastCommitMs) < mergeWindowMs;

    if (! merges)
    {
        undoStack.push_back (current);

        if (undoStack.size() > maxUndoSteps)
            undoStack.erase (undoStack.begin());
    }

    redoStack.clear();

    // Also when merging, so a drag keeps merging however long it lasts.
    lastMergeId = mergeId;
    lastCommitMs = now;

    setCurrent (std::move (snapshot));
    engine.setInstrument (current);
    revision.fetch_add (1);
}

void SampleQuarnProcessor::undo() { stepHistory (undoStack, redoStack); }
void SampleQuarnProcessor::redo() { stepHistory (redoStack, undoStack); }

// Undo and redo alike: the top of `from` becomes current, current goes onto `to`.
void SampleQuarnProcessor::stepHistory (std::vector<smp::InstrumentPtr>& from, std::vector<smp::InstrumentPtr>& to)
{
    if (from.empty())
        return;

    to.push_back (current);
    setCurrent (from.back());
    from.pop_back();
    lastMergeId = 0;
    selection.clear();
    engine.setInstrument (current);
    revision.fetch_add (1);
}

smp::InstrumentPtr SampleQuarnProcessor::currentSnapshot()
{
    const std::lock_guard<std::mutex> sl (currentLock);
    return current;
}

// The lock is held for the exchange alone; the snapshot it replaces is
// released after it, here on the message thread.
void SampleQuarnProcessor::setCurrent (smp::InstrumentPtr snapshot)
{
    smp::InstrumentPtr replaced;
    {
        const std::lock_guard<std::mutex> sl (currentLock);
        replaced = std::exchange (current, std::move (snapshot));
    }
}
