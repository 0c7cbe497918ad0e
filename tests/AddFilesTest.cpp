/*
 * Exercises how the processor adds audio files, from a single file to a folder of thousands, using
 * WAVs written to temporary folders. Small lots finish inside the call, so their results are
 * checked straight after it. Larger ones are read on a loader thread and placed only when the
 * message loop runs, so those tests pump the loop before looking at zones or the final text.
 * Waiting by sleep alone is kept for progress that needs no message delivered. Status texts pile
 * up in order, and the tests index them by position.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/LoaderJob.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using morvin_test::makeAudio;
using morvin_test::writeWav;

namespace
{
    // Waits on this thread until `done` holds; the cap only guards against a hang.
    bool waitFor (const std::function<bool()>& done)
    {
        // With sleeps of about 1 ms the cap is some two minutes. The result comes from a last call
        // to `done`, so a timeout shows as false.
        for (int i = 0; i < 120000 && ! done(); ++i)
            juce::Thread::sleep (1);

        return done();
    }

    // Pumps the message loop until `done` holds or the time is up.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 60000)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (! done())
        {
            // The unsigned difference stays right when the millisecond counter wraps: from
            // 4294967290 to 10 it is 16.
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
                return false;

            // Short slices let posted completions run on this thread and still have `done` checked
            // often.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        return true;
    }

    struct Status
    {
        juce::StringArray texts;

        // The callback keeps a pointer to this object, so it must stay where it is while the
        // processor can still report.
        void attach (SampleQuarnProcessor& p)
        {
            p.onStatus = [this] (const juce::String& t) { texts.add (t); };
        }
    };

    // Hashes the frame index, so the signal is the same on every run and in every channel. The low
    // 16 bits are scaled to the range from -0.5 to just under 0.5.
    float noise (int, int i)
    {
        auto x = (juce::uint32) i * 2654435761u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        return (float) (x & 0xffff) / 65536.0f - 0.5f;
    }

    // The number is padded to four digits so that sorting by name gives the order of writing:
    // "tone 0009.wav" comes before "tone 0010.wav". Tests compare loaded paths with this list by
    // index.
    juce::StringArray writeFiles (const juce::File& dir, int count, int frames, const char* stem = "tone")
    {
        juce::StringArray paths;

        for (int i = 0; i < count; ++i)
        {
            const auto f = dir.getChildFile (juce::String (stem) + " " + juce::String (i).paddedLeft ('0', 4) + ".wav");
            writeWav (f, makeAudio (1, frames));
            paths.add (f.getFullPathName());
        }

        return paths;
    }
}

TEST (AddFiles, ProcessorStartsOnTheFirstBuiltInInstrument)
{
    SampleQuarnProcessor p;
    ASSERT_NE (p.current, nullptr);
    EXPECT_EQ (p.current->name, "Morvin Keys");
    // The next test builds on this count: the first zone added to this instrument gets index 5.
    EXPECT_EQ (p.current->zones.size(), 5u);
}

TEST (AddFiles, OneFileIsMappedAtOnce)
{
    morvin_test::TempFolder tmp { "add-one" };
    SampleQuarnProcessor p;
    Status status;
    status.attach (p);

    const auto file = tmp.dir.getChildFile ("Cello A3.wav");
    ASSERT_TRUE (writeWav (file, makeAudio (1, 4410)));

    const auto before = p.revision.load();
    p.addFilesAsync ({ file.getFullPathName() }, 1, -1);

    // Nothing has pumped the message loop yet, so this holds only if a single file is read and
    // placed inside the call. Layers count from 0, so 1 is shown as B.
    EXPECT_EQ (status.texts, juce::StringArray { "1 sample mapped on layer B" });
    EXPECT_FALSE (p.loading.load());
    EXPECT_EQ (p.revision.load(), before + 1);
    ASSERT_EQ (p.current->zones.size(), 6u);
    EXPECT_EQ (p.current->zones[5].layer, 1);
    EXPECT_EQ (p.current->zones[5].root, 69);
    EXPECT_EQ (p.currentLayer, 1);
    EXPECT_EQ (p.selection, std::vector<int> { 5 });
    // An instrument that already has a name of its own keeps it.
    EXPECT_EQ (p.current->name, "Morvin Keys");

    // A default instrument takes the name of the layer the files went to.
    p.current = std::make_shared<const smp::Instrument>();
    const auto two = tmp.dir.getChildFile ("Cello C3.wav");
    ASSERT_TRUE (writeWav (two, makeAudio (1, 4410)));
    p.addFilesAsync ({ file.getFullPathName(), two.getFullPathName() }, 0, -1);
    EXPECT_EQ (status.texts[1], "2 samples mapped on layer A");
    // Both file names share "Cello" and differ only in the note, which is left out of the name.
    EXPECT_EQ (p.current->name, "Cello");
    EXPECT_EQ (p.selection, (std::vector<int> { 0, 1 }));
}

TEST (AddFiles, OutcomesThatMapNothing)
{
    morvin_test::TempFolder tmp { "add-nothing" };
    SampleQuarnProcessor p;
    Status status;
    status.attach (p);

    // Text under an audio extension passes as an audio file by name and fails only when it is
    // decoded, which leads to a different message from having no audio files at all.
    tmp.dir.getChildFile ("bad1.wav").replaceWithText ("junk");
    tmp.dir.getChildFile ("bad2.wav").replaceWithText ("junk");
    tmp.make ("a.sfz");
    tmp.make ("b.sfz");
    tmp.make ("only text/readme.txt");

    const auto at = [&tmp] (const char* f) { return tmp.dir.getChildFile (f).getFullPathName(); };
    const auto zonesBefore = p.current->zones.size();
    const auto revisionBefore = p.revision.load();

    // Two instrument files together are neither opened nor counted as audio, whereas a lone one
    // would be opened.
    p.addFilesAsync ({ at ("a.sfz"), at ("b.sfz") }, 0, -1);
    p.addFilesAsync ({}, 0, -1);
    p.addFilesAsync ({ at ("only text") }, 0, -1);
    p.addFilesAsync ({ at ("bad1.wav"), at ("bad2.wav") }, 0, -1);

    EXPECT_EQ (status.texts, (juce::StringArray { "No audio files there", "No audio files there", "No audio files there",
                                                  "Couldn't read any audio from that" }));
    // A lot that yields no audio must not add an undo step.
    EXPECT_EQ (p.revision.load(), revisionBefore);
    EXPECT_EQ (p.current->zones.size(), zonesBefore);

    // Readable files that the mapper cannot place still make one undo step.
    smp::Instrument full;
    smp::Zone top;
    // Borrows a loaded sample so that the zone is a real one.
    top.sample = p.current->zones[0].sample;
    // One zone on the top key is enough to leave both hits without a place, as the zone count at
    // the end confirms.
    top.lo = top.hi = top.root = 127;
    full.zones.push_back (top);
    p.current = std::make_shared<const smp::Instrument> (full);

    const auto hitA = tmp.dir.getChildFile ("hit a.wav");
    const auto hitB = tmp.dir.getChildFile ("hit b.wav");
    ASSERT_TRUE (writeWav (hitA, makeAudio (1, 3000, noise)));
    ASSERT_TRUE (writeWav (hitB, makeAudio (1, 3000, noise)));
    p.addFilesAsync ({ hitA.getFullPathName(), hitB.getFullPathName() }, 0, -1);

    EXPECT_EQ (status.texts[4], "Couldn't map those samples");
    // Unlike the four calls above, this one had audio to offer the mapper, so it commits once
    // although no zone was added.
    EXPECT_EQ (p.revision.load(), revisionBefore + 1);
    EXPECT_EQ (p.current->zones.size(), 1u);
}

TEST (AddFiles, ABatchLoadsOnTheLoaderThread)
{
    morvin_test::TempFolder tmp { "add-batch" };
    SampleQuarnProcessor p;
    Status status;
    status.attach (p);

    // Long enough a batch that the checks right after the call find it still under way.
    const auto files = writeFiles (tmp.dir, 200, 44100);
    p.addFilesAsync (files, 2, -1);

    // The call returns at once; the message thread stays free meanwhile.
    EXPECT_TRUE (p.loading.load());
    EXPECT_EQ (p.loadTotal.load(), 200);
    EXPECT_LT (p.loadDone.load(), 200);
    ASSERT_NE (p.loader, nullptr);
    EXPECT_EQ (p.loader->getThreadName(), "Morvin Sampler loader");
    EXPECT_TRUE (status.texts.isEmpty());

    // The counter moves while this thread is free; the batch is only placed
    // once the message loop runs, so it stays "loading" until then.
    std::set<int> seen;
    const auto start = juce::Time::getMillisecondCounter();

    // Spins without sleeping to catch values in between, and without pumping, so that the finished
    // batch can't be placed yet. The time limit stops a stalled loader from hanging the test.
    while (p.loadDone.load() < 200 && juce::Time::getMillisecondCounter() - start < 60000)
        seen.insert (p.loadDone.load());

    // One value strictly between 0 and 200 shows that progress is counted during the batch, not
    // set at its end.
    EXPECT_TRUE (std::any_of (seen.begin(), seen.end(), [] (int v) { return v > 0 && v < 200; }));
    EXPECT_TRUE (p.loading.load());

    // Another drop meanwhile is refused, not queued.
    p.addFilesAsync (files, 0, -1);
    // Even a single audio file is refused now, though it would be mapped at once on an idle
    // processor.
    p.addFilesAsync ({ files[0] }, 0, -1);
    EXPECT_EQ (status.texts, (juce::StringArray { "Still loading the last lot...", "Still loading the last lot..." }));

    // A single instrument file is opened at once, even now, and the batch
    // then lands on the instrument it opened.
    const auto sfz = tmp.make ("piano.sfz");
    sfz.replaceWithText ("<region> sample=" + files[0] + " lokey=10 hikey=10\n");
    p.addFilesAsync ({ sfz.getFullPathName() }, 0, -1);
    ASSERT_EQ (status.texts.size(), 3);
    EXPECT_EQ (status.texts[2], "Loaded piano");
    // The opened instrument has replaced the built-in one, so the batch must land after this one
    // zone.
    ASSERT_EQ (p.current->zones.size(), 1u);
    const auto zonesBeforeBatch = p.current->zones.size();

    // Two refusals and the opened instrument make three texts; the fourth is the batch's own.
    ASSERT_TRUE (pumpUntil ([&] { return status.texts.size() == 4; }));
    EXPECT_EQ (status.texts[3], "200 samples mapped on layer C");
    EXPECT_FALSE (p.loading.load());
    EXPECT_EQ (p.loadDone.load(), 200);
    EXPECT_EQ (p.current->zones.size(), zonesBeforeBatch + 200);
    EXPECT_EQ (p.current->name, "piano");
    EXPECT_EQ (p.currentLayer, 2);
    ASSERT_EQ (p.selection.size(), 200u);
    // With one zone already there, the new ones take indices 1 to 200.
    EXPECT_EQ (p.selection.front(), (int) zonesBeforeBatch);
    EXPECT_EQ (p.current->zones.back().layer, 2);
}

TEST (AddFiles, AFolderOf5000FilesLoadsTheFirst4000)
{
    morvin_test::TempFolder tmp { "add-5000" };
    const auto folder = tmp.dir.getChildFile ("Hits");
    folder.createDirectory();
    // Only 64 frames each, to keep writing and reading 5000 files quick.
    const auto files = writeFiles (folder, 5000, 64, "hit");

    const auto expanded = SampleQuarnProcessor::expand ({ folder.getFullPathName() });
    // The limit applies while the folder is expanded. Checking both ends of the list shows that
    // the files kept are the first by name, not just any 4000.
    ASSERT_EQ (expanded.size(), 4000);
    EXPECT_EQ (expanded[0], files[0]);
    EXPECT_EQ (expanded[3999], files[3999]);

    SampleQuarnProcessor p;
    Status status;
    status.attach (p);
    p.addFilesAsync ({ folder.getFullPathName() }, 3, -1);
    EXPECT_EQ (p.loadTotal.load(), 4000);

    ASSERT_TRUE (pumpUntil ([&] { return ! status.texts.isEmpty(); }));
    // A kit from key 36 up: the keys take 92 of them, and the text says so.
    EXPECT_EQ (status.texts[0], "92 samples mapped on layer D (3908 found no key left)");
    // Counts files read, not files placed: the 92 that got a key and the 3908 that didn't.
    EXPECT_EQ (p.loadDone.load(), 4000);

    {
        // The cache is shared with the threads that load, so it is looked at under its lock.
        const juce::ScopedLock sl (p.cacheLock);
        // Index 3999 is the last file within the limit and 4000 the first beyond it, which must
        // never have been read.
        EXPECT_EQ (p.sampleCache.count (files[3999]), 1u);
        EXPECT_EQ (p.sampleCache.count (files[4000]), 0u);
    }
}

TEST (AddFiles, ABatchOfUnreadableFilesSaysSoAndEnds)
{
    morvin_test::TempFolder tmp { "add-bad-batch" };
    SampleQuarnProcessor p;
    Status status;
    status.attach (p);

    juce::StringArray files;

    for (int i = 0; i < 3; ++i)
    {
        const auto f = tmp.dir.getChildFile ("bad" + juce::String (i) + ".flac");
        f.replaceWithText ("junk");
        files.add (f.getFullPathName());
    }

    p.addFilesAsync (files, 0, -1);
    ASSERT_TRUE (pumpUntil ([&] { return ! status.texts.isEmpty(); }));
    EXPECT_EQ (status.texts[0], "Couldn't read any audio from that");
    EXPECT_FALSE (p.loading.load());
    // Files that can't be read count as done too; otherwise progress would stop short of the
    // total.
    EXPECT_EQ (p.loadDone.load(), 3);
}

TEST (AddFiles, LoadsWithoutAStatusCallback)
{
    morvin_test::TempFolder tmp { "add-quiet" };
    SampleQuarnProcessor p;
    const auto zonesBefore = p.current->zones.size();

    p.addFilesAsync (writeFiles (tmp.dir, 4, 1000), 1, -1);
    // With no callback set, the loading flag is the only sign that the batch has ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! p.loading.load(); }));
    EXPECT_EQ (p.current->zones.size(), zonesBefore + 4);
}

TEST (AddFiles, AProcessorDestroyedWhileLoadingShutsDownCleanly)
{
    morvin_test::TempFolder tmp { "add-destroy" };
    const auto files = writeFiles (tmp.dir, 300, 44100);
    bool called = false;

    {
        // The inner scope destroys the processor while its batch is unfinished; `called` lives
        // outside it because the callback may be tried later.
        SampleQuarnProcessor p;
        p.onStatus = [&called] (const juce::String&) { called = true; };
        p.addFilesAsync (files, 0, -1);
        ASSERT_TRUE (p.loading.load());
        // Makes sure the loader is really at work before the processor goes. As this doesn't pump
        // messages, the batch can't have been placed meanwhile.
        ASSERT_TRUE (waitFor ([&] { return p.loadDone.load() > 0; }));
    }

    // The completion posted on the way out finds no processor.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (called);
}

TEST (AddFiles, DeletingARunningLoaderAsksItsWorkToStopAndWaits)
{
    // What the processor's destructor relies on to end a batch early: the
    // work sees the request to stop, and deleting returns once it has ended.
    std::atomic<bool> started { false }, sawStop { false }, ended { false };
    // The flags are declared before the job, so they outlive the thread that writes them.
    auto job = std::make_unique<SampleQuarnProcessor::Job> ([&] (SampleQuarnProcessor::Job& self)
    {
        started = true;

        // The work never ends by itself, so getting past this loop proves that the request
        // arrived.
        while (! self.threadShouldExit())
            juce::Thread::sleep (1);

        sawStop = true;
        ended = true;
    });

    job->startThread();
    // Without this wait the job could be deleted before its work began, which would show nothing
    // about stopping running work.
    ASSERT_TRUE (waitFor ([&] { return started.load(); }));
    job.reset();

    // Read right after the reset, with no wait between: both flags are certain only if deleting
    // waited for the thread.
    EXPECT_TRUE (sawStop.load());
    EXPECT_TRUE (ended.load());
}

TEST (AddFiles, LoadAllKeepsPathOrderAndLeavesOutWhatCannotBeRead)
{
    morvin_test::TempFolder tmp { "add-loadall" };
    SampleQuarnProcessor p;
    const auto files = writeFiles (tmp.dir, 12, 500);
    const auto missing = tmp.dir.getChildFile ("gone.wav").getFullPathName();

    for (const int n : { 2, 12 })   // on the calling thread alone, and shared among threads
    {
        SCOPED_TRACE (n);
        juce::StringArray paths;
        juce::StringArray want;

        for (int i = 0; i < n; ++i)
        {
            paths.add (files[i]);
            want.add (files[i]);

            // Puts an unreadable path between good ones. For n = 2 the list is file 0, file 1, the
            // missing one and file 0 again, and the result must be files 0, 1 and 0.
            if (i % 3 == 1)
                paths.add (missing);
        }

        // A path listed twice must come back twice, each time in its own place.
        paths.add (files[0]);
        want.add (files[0]);

        std::atomic<int> done { 0 };
        const auto got = p.loadAll (paths, &done);
        // The missing paths count as done as well: 4 for n = 2, and 17 for n = 12 with 13 samples
        // returned.
        EXPECT_EQ (done.load(), paths.size());
        ASSERT_EQ ((int) got.size(), want.size());

        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ (got[i]->path, want[(int) i]);
    }
}

TEST (AddFiles, LoadAllStopsWhenItsThreadIsAskedTo)
{
    morvin_test::TempFolder tmp { "add-stop" };
    const auto files = writeFiles (tmp.dir, 400, 44100);
    SampleQuarnProcessor p;

    // Gives loadAll a thread of its own to run on. The call gets no handle to that thread, so it
    // has to find the request to stop from within.
    struct Loader : juce::Thread
    {
        Loader (SampleQuarnProcessor& proc, const juce::StringArray& list)
            : juce::Thread ("test loader"), p (proc), paths (list) {}

        void run() override { got = p.loadAll (paths, &done); }

        SampleQuarnProcessor& p;
        juce::StringArray paths;
        std::atomic<int> done { 0 };
        // Written by the thread without a lock, so the test reads it only after the thread has
        // exited.
        std::vector<smp::SamplePtr> got;
    };

    Loader t (p, files);
    t.startThread();

    // Asked once it is under way, each of its threads finishes the file it
    // holds and takes no other.
    ASSERT_TRUE (waitFor ([&] { return t.done.load() >= 20; }));
    t.signalThreadShouldExit();
    // Read after the request, so that files finished just before it are included. Taken earlier,
    // the count could be too low for the limit of one more file per thread below.
    const int doneWhenAsked = t.done.load();
    ASSERT_TRUE (t.waitForThreadToExit (20000));

    // Every file taken was finished, so what came back is the list's start.
    EXPECT_GE (t.got.size(), 20u);
    EXPECT_LE (t.done.load(), doneWhenAsked + SampleQuarnProcessor::maxLoadThreads);
    // Every file here is readable, so samples returned and files done must agree; a gap would mean
    // that a finished file was lost.
    EXPECT_EQ ((int) t.got.size(), t.done.load());

    for (size_t i = 0; i < t.got.size(); ++i)
        EXPECT_EQ (t.got[i]->path, files[(int) i]);

    // Asked before it starts, it reads nothing, alone or shared among threads.
    for (const int n : { 2, 400 })
    {
        // A new processor has an empty cache, so nothing from the loads above can stand in for
        // reading.
        SampleQuarnProcessor fresh;
        juce::StringArray some;

        for (int i = 0; i < n; ++i)
            some.add (files[i]);

        struct StoppedLoader : Loader
        {
            using Loader::Loader;

            void run() override
            {
                // Asked from inside run because startThread clears any request made before it.
                signalThreadShouldExit();
                Loader::run();
            }
        };

        StoppedLoader stopped (fresh, some);
        stopped.startThread();
        ASSERT_TRUE (stopped.waitForThreadToExit (20000));
        EXPECT_EQ (stopped.done.load(), 0) << n;
        EXPECT_TRUE (stopped.got.empty()) << n;
    }
}

TEST (AddFiles, AKitThatRunsOutOfKeysSaysHowManyFoundNone)
{
    morvin_test::TempFolder tmp { "add-kit-full" };
    SampleQuarnProcessor p;
    Status status;
    status.attach (p);
    // Starts without zones, so that all the keys from 36 up are free and the count below is exact.
    p.current = std::make_shared<const smp::Instrument>();

    // Unpitched hits with names that name no note: a kit from key 36 up, so
    // keys 36 to 127 take 92 of the 124.
    juce::StringArray files;

    for (int i = 0; i < 124; ++i)
    {
        const auto f = tmp.dir.getChildFile ("hit " + juce::String (i).paddedLeft ('0', 4) + ".wav");
        ASSERT_TRUE (writeWav (f, makeAudio (1, 3000, noise)));
        files.add (f.getFullPathName());
    }

    p.addFilesAsync (files, 0, -1);
    ASSERT_TRUE (pumpUntil ([&] { return ! status.texts.isEmpty(); }));
    // 124 files less the 92 keys leave 32.
    EXPECT_EQ (status.texts[0], "92 samples mapped on layer A (32 found no key left)");
    ASSERT_EQ (p.current->zones.size(), 92u);
    EXPECT_EQ (p.current->zones.back().hi, 127);
    EXPECT_EQ (p.selection.size(), 92u);

    // The same on the message thread: two hits from the top key.
    p.addFilesAsync ({ files[0], files[1] }, 5, 127);
    // The first hit takes key 127 and the second would need 128. Two files are few enough to
    // finish inside the call, so no pumping is needed.
    EXPECT_EQ (status.texts[1], "1 sample mapped on layer F (1 found no key left)");
}
