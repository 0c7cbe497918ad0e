/*
 * Checks how saving an instrument gathers its samples into a folder named after the instrument
 * file plus " Samples", and how the written XML then refers to them by relative path. The tests
 * build zones from files in a temporary folder or from audio held in memory and commit them to a
 * processor. They then call collectSamples directly or go through saveInstrument. Results are read
 * back from the returned map of old to new paths, the folder listing, the saved text and the bytes
 * of the copies. The later tests put obstacles in the way, such as a file size limit, a lost
 * sample or a folder where the file should go.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"
#include "model/InstrumentFile.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace
{
    struct Saving : ::testing::Test
    {
        // Declared before the processor, so it is destroyed after it and the folder outlives the
        // processor that reads from it.
        morvin_test::TempFolder tmp { "morvin-saving" };
        SampleQuarnProcessor p;

        // The signal is a ramp that restarts after 50 frames, so with value 0.5 frame 25 holds
        // 0.25 and frame 49 holds 0.49. Different values give different bytes, which lets the
        // tests tell two files of the same name apart.
        juce::File writeWav (const juce::String& relative, float value, int frames = 500)
        {
            const auto file = tmp.dir.getChildFile (relative);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (morvin_test::writeWav (file, morvin_test::makeAudio (1, frames, [value] (int, int i) {
                return value * (float) (i % 50) / 50.0f;
            })));
            return file;
        }

        // Loads through the processor by full path, and that path is the key under which the tests
        // later look up the new name. Low, high and root key are one key.
        smp::Zone zoneFor (const juce::File& f, int key)
        {
            smp::Zone z;
            z.sample = p.sample (f.getFullPathName());
            z.lo = z.hi = z.root = key;
            return z;
        }

        // Builds a sample with no file behind its path, so saving has to write the audio out
        // itself. Channel 0 peaks at 0.25 and channel 1 at 0.5; more than four channels would pass
        // full scale.
        static smp::Zone memoryZone (const juce::String& path, const juce::String& name, int channels, int frames = 300)
        {
            auto s = std::make_shared<smp::SampleData>();
            s->path = path;
            s->name = name;
            s->sampleRate = 22050.0;
            s->buffer.setSize (channels, frames);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    s->buffer.setSample (c, i, 0.25f * (float) (c + 1) * std::sin ((float) i * 0.1f));
            smp::Zone z;
            z.sample = s;
            return z;
        }

        // Puts the zones into a fresh instrument, which the tests then reach through p.current.
        void install (std::vector<smp::Zone> zones)
        {
            auto inst = std::make_shared<smp::Instrument>();
            inst->zones = std::move (zones);
            p.commit (inst, 0);
        }

        // Hidden files are listed too, so a leftover temporary file would show up. A space sorts
        // before a dot, which is why "Kick 2.wav" comes ahead of "Kick.wav" in the expected lists.
        juce::StringArray filesIn (const juce::File& folder) const
        {
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                names.add (f.getFileName());
            names.sort (true);
            return names;
        }
    };
}

TEST_F (Saving, SameNamedSamplesGetNumberedCopies)
{
    const auto a = writeWav ("one/Kick.wav", 0.5f);
    const auto b = writeWav ("two/Kick.wav", -0.5f);
    // The first file is used by two zones, yet it must be copied once: three zones give two
    // entries in the map.
    install ({ zoneFor (a, 36), zoneFor (b, 37), zoneFor (a, 38) });

    const auto target = tmp.dir.getChildFile ("Set.morvinsampler");
    const auto renames = p.collectSamples (*p.current, target);
    const auto folder = tmp.dir.getChildFile ("Set Samples");

    EXPECT_EQ (filesIn (folder), juce::StringArray ("Kick 2.wav", "Kick.wav"));
    EXPECT_EQ (renames.size(), 2);
    EXPECT_EQ (renames[a.getFullPathName()], folder.getChildFile ("Kick.wav").getFullPathName());
    EXPECT_EQ (renames[b.getFullPathName()], folder.getChildFile ("Kick 2.wav").getFullPathName());
    EXPECT_TRUE (folder.getChildFile ("Kick 2.wav").hasIdenticalContentTo (b));
}

TEST_F (Saving, SoundsWithoutFilesAreWrittenAs24BitWavAndNamedRelative)
{
    // The third sample has an empty name, so its file falls back to "Sample.wav" rather than
    // taking "thing" from its path.
    install ({ memoryZone ("factory:pluck:60", "Pluck C3", 1), memoryZone ("factory:pad:48", "Pad C2", 2),
               memoryZone ("relative/thing.wav", "", 1) });
    const auto target = tmp.dir.getChildFile ("Keys.morvinsampler");
    ASSERT_TRUE (p.saveInstrument (target, true));
    EXPECT_EQ (p.currentFile.get(), target.getFullPathName());

    const auto folder = tmp.dir.getChildFile ("Keys Samples");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Pad C2.wav", "Pluck C3.wav", "Sample.wav"));

    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true argument has the stream deleted if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (folder.getChildFile ("Pad C2.wav")), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 22050.0);
    EXPECT_EQ (reader->lengthInSamples, 300);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("sample=\"Keys Samples/Pluck C3.wav\""));
    EXPECT_TRUE (text.contains ("sample=\"Keys Samples/Sample.wav\""));
    // Renaming applies to the written text alone, so the live instrument can still find its
    // samples under the old keys.
    EXPECT_EQ (p.current->zones[0].sample->path, "factory:pluck:60") << "the instrument keeps its own paths";

    auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    ASSERT_GT (xml->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "Controls");
}

TEST_F (Saving, ResavingFindsCopiesInPlaceAndCopiesNothingNew)
{
    const auto kick = writeWav ("src/Kick.wav", 0.5f);
    const auto target = tmp.dir.getChildFile ("Beat.morvinsampler");
    install ({ zoneFor (kick, 36), memoryZone ("factory:hat", "Hat", 1) });
    ASSERT_TRUE (p.saveInstrument (target, true));
    const auto folder = tmp.dir.getChildFile ("Beat Samples");
    const auto first = filesIn (folder);

    // Saving the same instrument again overwrites nothing with anything new.
    ASSERT_TRUE (p.saveInstrument (target, true));
    EXPECT_EQ (filesIn (folder), first);

    // Reopened, its samples are the copies themselves: each is found in place.
    smp::Instrument reopened;
    auto xml = juce::parseXML (target);
    // The saved sample paths are relative, so the reader needs the folder of the instrument file
    // to turn them back into full paths.
    ASSERT_TRUE (smp::fromXml (*xml, reopened, [this] (const juce::String& path) { return p.sample (path); },
                               target.getParentDirectory()));
    ASSERT_EQ (reopened.zones.size(), 2u);
    EXPECT_EQ (reopened.zones[0].sample->path, folder.getChildFile ("Kick.wav").getFullPathName());

    const auto renames = p.collectSamples (reopened, target);
    // Samples already in place still get an entry, mapped to their own path.
    EXPECT_EQ (renames.size(), 2);
    EXPECT_EQ (renames[folder.getChildFile ("Kick.wav").getFullPathName()], folder.getChildFile ("Kick.wav").getFullPathName());
    EXPECT_EQ (filesIn (folder), first);
}

TEST_F (Saving, NeverOverwritesASourceThatLiesInTheFolder)
{
    // Zone 0 reads a file from elsewhere named Kick; zone 1 already reads
    // "Song Samples/Kick.wav". The copy of zone 0 must not take that name.
    const auto outside = writeWav ("elsewhere/Kick.wav", 0.9f);
    const auto inside = writeWav ("Song Samples/Kick.wav", -0.3f);
    // This differs from the outside Snare.wav by letter case alone. It still counts as taken, so
    // the copy becomes "Snare 2.wav" even where the file system would allow both names.
    const auto insideLower = writeWav ("Song Samples/snare.wav", 0.2f);
    const auto outsideSnare = writeWav ("elsewhere/Snare.wav", 0.7f);

    juce::MemoryBlock insideBytes, lowerBytes;
    inside.loadFileAsData (insideBytes);
    insideLower.loadFileAsData (lowerBytes);

    // The outside files come first on purpose: names in use by later zones must be known before
    // the first copy is named.
    install ({ zoneFor (outside, 36), zoneFor (outsideSnare, 37), zoneFor (inside, 38), zoneFor (insideLower, 39) });
    const auto renames = p.collectSamples (*p.current, tmp.dir.getChildFile ("Song.morvinsampler"));
    const auto folder = tmp.dir.getChildFile ("Song Samples");

    juce::MemoryBlock after, afterLower;
    inside.loadFileAsData (after);
    insideLower.loadFileAsData (afterLower);
    EXPECT_EQ (after, insideBytes);
    EXPECT_EQ (afterLower, lowerBytes);

    EXPECT_EQ (renames[outside.getFullPathName()], folder.getChildFile ("Kick 2.wav").getFullPathName());
    EXPECT_EQ (renames[outsideSnare.getFullPathName()], folder.getChildFile ("Snare 2.wav").getFullPathName());
    EXPECT_EQ (renames[inside.getFullPathName()], inside.getFullPathName());
    EXPECT_TRUE (folder.getChildFile ("Kick 2.wav").hasIdenticalContentTo (outside));
}

// While it lives, files may grow only to a size, as on a disk that fills up.
struct FileSizeLimit
{
    // The limit holds for the whole process, so keep the object's scope as short as possible. The
    // signal is ignored before the limit drops, leaving no moment in which a write could end the
    // test run.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &before);
        handler = std::signal (SIGXFSZ, SIG_IGN);   // a failed write, not the end of the process
        auto limit = before;
        // Lowering just the soft limit leaves the hard one alone, so the destructor can raise it
        // again without special rights.
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, handler);
    }

    rlimit before {};
    void (*handler) (int) = nullptr;
};

TEST_F (Saving, ACopyCutShortByAFullDiskReplacesNothing)
{
    // Copies from an earlier save of other sounds with the same names.
    const auto kick = writeWav ("src/Kick.wav", 0.5f, 60000);
    const auto earlierKick = writeWav ("Beat Samples/Kick.wav", -0.4f, 2000);
    const auto earlierPad = writeWav ("Beat Samples/Pad.wav", 0.3f, 2000);
    juce::MemoryBlock kickBefore, padBefore;
    earlierKick.loadFileAsData (kickBefore);
    earlierPad.loadFileAsData (padBefore);

    install ({ zoneFor (kick, 36), memoryZone ("factory:pad:48", "Pad", 2, 40000) });
    const auto target = tmp.dir.getChildFile ("Beat.morvinsampler");
    {
        // Even at one byte a frame the 60000-frame kick passes this limit, and the pad needs
        // 240000 bytes. The two earlier files are much smaller and already complete.
        const FileSizeLimit diskNearlyFull (50000);
        p.saveInstrument (target, true);
    }

    juce::MemoryBlock kickAfter, padAfter;
    earlierKick.loadFileAsData (kickAfter);
    earlierPad.loadFileAsData (padAfter);
    EXPECT_EQ (kickAfter, kickBefore);
    EXPECT_EQ (padAfter, padBefore);
    // Neither a half-written file nor a numbered copy may remain.
    EXPECT_EQ (filesIn (tmp.dir.getChildFile ("Beat Samples")), juce::StringArray ("Kick.wav", "Pad.wav"));

    // With room again, both copies are made whole.
    ASSERT_TRUE (p.saveInstrument (target, true));
    // No zone reads the earlier files, so their names are free and the new copies replace them.
    EXPECT_TRUE (earlierKick.hasIdenticalContentTo (kick));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> pad (wav.createReaderFor (new juce::FileInputStream (earlierPad), true));
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (pad->lengthInSamples, 40000);
    // 40000 frames of 2 channels at 3 bytes make 240000 bytes, and the WAV header comes on top.
    EXPECT_GE (earlierPad.getSize(), 40000 * 2 * 3);
}

TEST_F (Saving, MissingSamplesKeepTheirOwnPath)
{
    const auto gone = tmp.dir.getChildFile ("gone/Lost.wav").getFullPathName();
    // Asking for a file that was never written still gives a sample object, marked missing, so the
    // zone and its path survive.
    install ({ smp::Zone { p.sample (gone) } });
    ASSERT_TRUE (p.current->zones[0].sample->missing);

    const auto target = tmp.dir.getChildFile ("sub/Lost.morvinsampler");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (p.saveInstrument (target, true));
    EXPECT_TRUE (target.loadFileAsString().contains ("sample=\"" + gone + "\""));
    EXPECT_TRUE (filesIn (tmp.dir.getChildFile ("sub/Lost Samples")).isEmpty());
}

TEST_F (Saving, AFailedWriteKeepsTheOldFileAndCurrentFile)
{
    const auto target = tmp.dir.getChildFile ("Keep.morvinsampler");
    target.replaceWithText ("old");
    // A marker value, so that a failed save that touched the current file would be noticed.
    p.currentFile = "before";

    // A folder with the target's name in the way of the write.
    const auto blocked = tmp.dir.getChildFile ("dir.morvinsampler");
    blocked.createDirectory();
    EXPECT_FALSE (p.saveInstrument (blocked, false));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (p.currentFile.get(), "before");

    ASSERT_TRUE (p.saveInstrument (target, false));
    EXPECT_NE (target.loadFileAsString(), "old");
}
