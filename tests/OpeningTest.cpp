/*
 * Opens files and folders through the processor and checks the returned message, an empty one
 * meaning success, together with the state left behind. The fixture builds its inputs in a
 * temporary folder and can put the processor into a recognisable non-default state first. A
 * refused open has to leave that state alone, while a successful one replaces the instrument and
 * resets controls, solo switches, layer and selection. The later tests save an instrument and open
 * it again, for its controls and for its audio.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct Opening : ::testing::Test
    {
        morvin_test::TempFolder tmp { "morvin-opening" };
        SampleQuarnProcessor p;

        // Writes half-scale mono sine audio, creating parent folders first so that nested relative
        // paths work. The check is an EXPECT because gtest's fatal ASSERT macros need a function
        // that returns void.
        juce::File writeWav (const juce::String& relative, double hz = 220.0, int frames = 4000)
        {
            const auto file = tmp.dir.getChildFile (relative);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (morvin_test::writeWav (file, morvin_test::makeAudio (1, frames, [hz] (int, int i) {
                return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0);
            })));
            return file;
        }

        juce::File writeText (const juce::String& relative, const juce::String& text)
        {
            const auto file = tmp.dir.getChildFile (relative);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
            return file;
        }

        // Takes the value in the parameter's own units, such as -6 for decibels, and converts it
        // to the 0..1 scale that the host-facing setter expects.
        void setParam (const char* id, float value)
        {
            auto* rp = p.apvts.getParameter (id);
            rp->setValueNotifyingHost (rp->convertTo0to1 (value));
        }

        float paramValue (const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

        // Some state that a failed open must leave and a good one must reset.
        void dirty()
        {
            auto inst = std::make_shared<smp::Instrument>();
            inst->name = "Before";
            p.commit (inst, 0);
            setParam ("macro1", 0.7f);
            setParam ("volume", -6.0f);
            // 5 is binary 101, so bits 0 and 2 are set; a good open must bring the mask back to 0.
            p.soloMask.store (5);
            p.currentFile = "/before.morvinsampler";
            p.currentLayer = 3;
            p.selection = { 0 };
        }

        // Compares against the exact values set by dirty(), so the two functions have to be
        // changed together.
        void expectUntouched()
        {
            EXPECT_EQ (p.current->name, "Before");
            EXPECT_FLOAT_EQ (paramValue ("macro1"), 0.7f);
            EXPECT_EQ (p.soloMask.load(), 5u);
            EXPECT_EQ (p.currentFile.get(), "/before.morvinsampler");
            EXPECT_EQ (p.currentLayer, 3);
            EXPECT_EQ (p.selection, std::vector<int> { 0 });
        }
    };
}

TEST_F (Opening, FailuresNameTheFileAndChangeNothing)
{
    // These two have audio extensions but unreadable contents, so the folder must be reported just
    // like Empty, which holds no audio extension at all.
    writeText ("Drums/a.wav", "not audio");
    writeText ("Drums/b.flac", "not audio either");
    writeText ("Empty/readme.txt", "no audio here");
    writeText ("notes.txt", "hello");
    writeText ("Broken.morvinsampler", "<SampleQuarn");
    writeText ("Other.squarn", "<NotUs/>");
    writeText ("bad.wav", "RIFF but not really");
    writeText ("Odd.sfz", "// only a comment\n");
    writeText ("Odd.dspreset", "<DecentSampler/>");
    {
        // An own file far larger than any instrument text is refused unread.
        juce::FileOutputStream out (tmp.dir.getChildFile ("Huge.morvinsampler"));
        // The tags are 13 and 14 bytes long and enclose 17 MiB of spaces. The XML is well formed,
        // so a refusal has to come from the size and not from a parse error. The stream closes at
        // the end of this block, before the file is opened below.
        out.write ("<SampleQuarn>", 13);
        out.writeRepeatedByte (' ', (size_t) (17 * 1024 * 1024));
        out.write ("</SampleQuarn>", 14);
    }

    // Each message names the file without its folder. gone.aiff is deliberately never written, so
    // it covers a missing path.
    const std::pair<const char*, const char*> cases[] {
        { "Drums", "No audio files in Drums" },
        { "Empty", "No audio files in Empty" },
        { "notes.txt", "Morvin Sampler can't open notes.txt" },
        { "Broken.morvinsampler", "Broken.morvinsampler is not a Morvin Sampler instrument" },
        { "Other.squarn", "Other.squarn is not a Morvin Sampler instrument" },
        { "bad.wav", "Can't read bad.wav" },
        { "gone.aiff", "Can't read gone.aiff" },
        { "Odd.sfz", "No regions found in Odd.sfz" },
        { "Odd.dspreset", "No sample groups in Odd.dspreset" },
        { "Huge.morvinsampler", "Can't import Huge.morvinsampler: the file is larger than 16 MB" },
    };

    for (const auto& [relative, message] : cases)
    {
        // The state is set up again for each case, so a change made by one failed open cannot
        // spill into the checks of the next.
        dirty();
        EXPECT_EQ (p.openFile (tmp.dir.getChildFile (relative)), message);
        expectUntouched();
    }
}

TEST_F (Opening, AFolderAndAnAudioFileMapOntoLayerA)
{
    writeWav ("Piano/Piano C3.wav", 261.6);
    writeWav ("Piano/sub/Piano C4.wav", 523.3);
    writeText ("Piano/notes.txt", "ignored");
    dirty();

    // The expected two zones include the tone in the subfolder, so the search has to descend, and
    // notes.txt has to be passed over without an error.
    ASSERT_EQ (p.openFile (tmp.dir.getChildFile ("Piano")), "");
    EXPECT_EQ (p.current->name, "Piano");
    ASSERT_EQ (p.current->zones.size(), 2u);
    EXPECT_EQ (p.current->zones[0].layer, 0);
    // An imported folder is not an instrument file of our own, so no path may be kept as the open
    // file, not even the earlier one from dirty().
    EXPECT_EQ (p.currentFile.get(), "");
    EXPECT_EQ (p.currentLayer, 0);
    EXPECT_TRUE (p.selection.empty());
    EXPECT_EQ (p.soloMask.load(), 0u);
    EXPECT_FLOAT_EQ (paramValue ("macro1"), 0.0f);
    EXPECT_FLOAT_EQ (paramValue ("volume"), 0.0f);

    ASSERT_EQ (p.openFile (writeWav ("Lonely Bell.wav")), "");
    EXPECT_EQ (p.current->name, "Lonely Bell");
    EXPECT_EQ (p.current->zones.size(), 1u);
}

TEST_F (Opening, SfzInCapitalsAndDecentPresets)
{
    writeWav ("kit/kick.wav");
    // The sample path is relative and kick.wav lies beside the SFZ file, so the check for a
    // missing sample below also proves that paths resolve against the SFZ file's folder.
    const auto sfz = writeText ("kit/Set.SFZ", "<region> sample=kick.wav lokey=36 hikey=36\n");
    dirty();
    ASSERT_EQ (p.openFile (sfz), "");
    ASSERT_EQ (p.current->zones.size(), 1u);
    EXPECT_EQ (p.current->zones[0].lo, 36);
    EXPECT_FALSE (p.current->zones[0].sample->missing);
    EXPECT_EQ (p.currentFile.get(), "");

    const auto preset = writeText ("kit/Kit.dspreset",
                                   "<DecentSampler><groups><group name=\"Drums\">"
                                   "<sample path=\"kick.wav\" rootNote=\"36\" loNote=\"36\" hiNote=\"36\"/>"
                                   "</group></groups></DecentSampler>");
    ASSERT_EQ (p.openFile (preset), "");
    // The instrument takes its name from the file, without the extension, while the layer takes
    // its name from the group inside it.
    EXPECT_EQ (p.current->name, "Kit");
    EXPECT_EQ (p.current->layers[0].name, "Drums");
}

TEST_F (Opening, OwnFilesApplyTheirControlsAndBecomeTheOpenFile)
{
    const auto target = tmp.dir.getChildFile ("Mine.morvinsampler");
    auto inst = std::make_shared<smp::Instrument>();
    inst->name = "Mine";
    inst->zones.push_back ({ p.sample (writeWav ("src/Tone.wav").getFullPathName()) });
    p.commit (inst, 0);
    ASSERT_TRUE (p.saveInstrument (target, false));

    // A "Controls" element holding only the volume: everything else goes to its default.
    auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    xml->deleteAllChildElementsWithTagName ("Controls");
    // The tag is written in lower case and must still be read: the volume of -12 expected below
    // has no other source.
    auto* controls = xml->createNewChildElement ("controls");
    controls->setAttribute ("volume", -12.0);
    ASSERT_TRUE (xml->writeTo (target));

    dirty();
    ASSERT_EQ (p.openFile (target), "");
    EXPECT_EQ (p.current->name, "Mine");
    EXPECT_EQ (p.currentFile.get(), target.getFullPathName());
    EXPECT_NEAR (paramValue ("volume"), -12.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (paramValue ("macro1"), 0.0f);
    EXPECT_EQ (p.soloMask.load(), 0u);

    // Undo brings the instrument back, not the parameters or the solo switches.
    p.undo();
    // This is the instrument that dirty() committed just before the open, so the whole open counts
    // as a single undo step.
    EXPECT_EQ (p.current->name, "Before");
    EXPECT_NEAR (paramValue ("volume"), -12.0f, 1.0e-4f);
    EXPECT_EQ (p.soloMask.load(), 0u);
}

TEST_F (Opening, SavedWithSamplesReopensWithTheSameAudio)
{
    // Both files are called Kick.wav, so copying them into one place must not let one overwrite
    // the other. The different pitches, 60 and 90 Hz, would expose a mix-up.
    const auto a = writeWav ("elsewhere/Kick.wav", 60.0);
    const auto b = writeWav ("other/Kick.wav", 90.0);
    auto inst = std::make_shared<smp::Instrument>();
    inst->name = "Beat";
    inst->zones.push_back ({ p.sample (a.getFullPathName()) });
    inst->zones.push_back ({ p.sample (b.getFullPathName()) });
    inst->zones[1].lo = inst->zones[1].hi = 40;
    p.commit (inst, 0);

    const auto target = tmp.dir.getChildFile ("saved/Beat.morvinsampler");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (p.saveInstrument (target, true));

    // The originals go away: the reopened instrument plays the copies.
    a.deleteFile();
    b.deleteFile();
    const auto originals = inst;
    // A second processor does the reopening, so the result does not lean on the instrument still
    // held by the first one.
    SampleQuarnProcessor fresh;
    ASSERT_EQ (fresh.openFile (target), "");
    ASSERT_EQ (fresh.current->zones.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        // The original buffers stay in memory through the shared instrument, even though their
        // files are deleted, and serve as the reference.
        const auto& before = originals->zones[i].sample->buffer;
        const auto& after = fresh.current->zones[i].sample->buffer;
        ASSERT_FALSE (fresh.current->zones[i].sample->missing);
        ASSERT_EQ (after.getNumSamples(), before.getNumSamples());
        // Samples must match exactly, without a tolerance. The fatal ASSERT stops at the first
        // difference instead of reporting thousands.
        for (int f = 0; f < before.getNumSamples(); ++f)
            ASSERT_EQ (after.getSample (0, f), before.getSample (0, f)) << i << " " << f;
    }
    EXPECT_EQ (fresh.current->zones[1].lo, 40);
}
