#pragma once

// The plug-in processor: owner of the parameters, the engine, the library,
// the instrument snapshots with their history and the sample cache.

#include "engine/SampEngine.h"
#include "model/SampData.h"
#include "processor/CachedSample.h"
#include "processor/Library.h"
#include "processor/MessageThreadHold.h"
#include "processor/RestoredState.h"
#include "processor/SharedText.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The message-thread hold is a base so that it lets go only after every
// member has been destroyed.
class SampleQuarnProcessor : public juce::AudioProcessor,
                             private juce::Timer,
                             private smp::MessageThreadHold
{
public:
    class Job;

    SampleQuarnProcessor();
    ~SampleQuarnProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Morvin Sampler"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 6.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Instrument"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    // The user's own folder (Music folder, "Morvin Sampler"), created when missing.
    static juce::File userFolder();

    // The per-block settings from the host parameters, the solo mask and the tempo.
    smp::Controls makeControls() const noexcept;

    // The sample a path text names, from the cache or read from its file; a
    // placeholder marked missing when it cannot be read. Never empty.
    smp::SamplePtr sample (const juce::String& path);

    //==============================================================================
    // Adding files and folders.
    static constexpr int maxFilesPerRequest = 4000;
    static constexpr int minFilesToShare = 4;     // shorter lists load on the calling thread alone
    static constexpr int maxLoadThreads = 16;

    // Full paths of the audio files that the given files and folders name.
    static juce::StringArray expand (const juce::StringArray& paths);

    // The readable samples of `paths`, in order; `done` (when given) counts
    // every file tried. Stops early on a framework thread asked to stop.
    // Longer lists are read by several threads at once.
    std::vector<smp::SamplePtr> loadAll (const juce::StringArray& paths, std::atomic<int>* done);

    // Maps the samples onto the current instrument as one undo step, selects
    // the new zones and gives the status text. Message thread.
    juce::String place (const std::vector<smp::SamplePtr>& samples, int layer, int startKey);

    // Opens a single instrument file at once; otherwise loads the audio files
    // and folders (three or more on the loader thread) and maps them onto
    // `layer`, from `startKey` when it is 0 or more. The outcome goes to
    // onStatus. Message thread.
    void addFilesAsync (const juce::StringArray& paths, int layer, int startKey);

    //==============================================================================
    // Snapshots and history, message thread. The caller gives up the snapshot
    // it commits: nothing changes it afterwards. A non-zero merge id joins the
    // previous step when that step had the same id and lies less than
    // mergeWindowMs back.
    static constexpr juce::uint32 mergeWindowMs = 1200;
    static constexpr size_t maxUndoSteps = 60;

    void commit (smp::InstrumentPtr snapshot, int mergeId);
    void undo();
    void redo();

    // The current snapshot, safe to take from any thread (the message thread,
    // the only one that replaces it, reads `current` directly).
    smp::InstrumentPtr currentSnapshot();

    // Sets a host parameter from a value in its own units, clamped into its
    // range, and tells the host. Outside the undo history.
    void setValue (const juce::String& id, float value);

    // The "Controls" element: every host parameter's value in its own units.
    std::unique_ptr<juce::XmlElement> controlsXml() const;
    void applyControls (const juce::XmlElement* controls);

    // Makes a folder of audio files, an own instrument file, an SFZ file, a
    // Decent Sampler preset or one audio file the current instrument, as one
    // undo step; resets the host parameters. Empty on success, else the
    // message to show (and nothing changed).
    juce::String openFile (const juce::File& file);

    // Writes the current instrument as an own instrument file with its
    // "Controls"; withSamples first copies the samples beside it. True when
    // the file was written; the instrument itself is not changed.
    bool saveInstrument (const juce::File& target, bool withSamples);

    // Copies the instrument's samples into the folder beside `target` named
    // after it with " Samples" appended, or writes them as 24-bit WAV files
    // when they have no file. Gives each copied sample's path -> its copy.
    juce::StringPairArray collectSamples (const smp::Instrument& instrument, const juce::File& target);

    // Zone tools, message thread. Each works on a copy of the current
    // instrument and commits it as one undo step, also when nothing changed.
    // Indices outside the zone list are skipped.
    int autoLoop (const std::vector<int>& zoneIndices);      // zones given loop points
    int detectRoot (const std::vector<int>& zoneIndices);    // zones retuned
    int slice (int zoneIndex, int count);                    // slices made; selects them

    //==============================================================================
    // Members, in the order they are built.
    juce::AudioProcessorValueTreeState apvts;
    smp::Engine engine;
    smp::Library library;
    std::atomic<int> revision { 0 };
    std::atomic<juce::uint32> soloMask { 0 };
    std::atomic<int> currentLayer { 0 };   // atomic, and currentFile locked: a host may save from any thread
    std::vector<int> selection;
    bool dark = false;
    smp::SharedText currentFile;
    std::function<void (const juce::String&)> onStatus;
    juce::AudioFormatManager formats;
    std::mutex currentLock;    // held by every replacement of `current` and by a save on another thread
    smp::InstrumentPtr current;
    std::vector<smp::InstrumentPtr> undoStack;
    std::vector<smp::InstrumentPtr> redoStack;
    int lastMergeId = 0;
    juce::uint32 lastCommitMs = 0;
    // The merge window's millisecond source; tests put a clock of their own here.
    std::function<juce::uint32()> millisecondClock { [] { return juce::Time::getMillisecondCounter(); } };
    juce::CriticalSection cacheLock;
    std::map<juce::String, smp::CachedSample> sampleCache;
    std::unique_ptr<Job> loader;
    std::atomic<bool> loading { false };
    std::atomic<int> loadDone { 0 };
    std::atomic<int> loadTotal { 0 };
    std::array<std::atomic<float>*, 8> macroParam {};
    std::array<std::atomic<float>*, 4> fxmixParam {};
    std::array<std::atomic<float>*, 8> lvolParam {};
    std::array<std::atomic<float>*, 8> lmuteParam {};
    std::atomic<float>* volumeParam = nullptr;
    std::atomic<float>* tuneParam = nullptr;
    std::atomic<float>* attackParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* resoParam = nullptr;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleQuarnProcessor)

private:
    // Made at construction, so that no thread ever makes the first weak
    // reference while another thread makes one too.
    const juce::WeakReference<SampleQuarnProcessor> self { this };
    // A state a host restored on a thread of its own, until the message
    // thread installs it; guarded by currentLock.
    std::optional<smp::RestoredState> pendingRestore;

    static BusesProperties makeBuses();
    void timerCallback() override;
    void purgeCache();
    void setCurrent (smp::InstrumentPtr snapshot);
    void restore (std::optional<smp::RestoredState> given);
    void stepHistory (std::vector<smp::InstrumentPtr>& from, std::vector<smp::InstrumentPtr>& to);

    void loadShared (const juce::StringArray& paths, std::vector<smp::SamplePtr>& loaded,
                     std::atomic<int>* done, const std::function<bool()>& shouldStop);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleQuarnProcessor)
};
