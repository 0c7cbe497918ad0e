/*
 * Tests the SFZ reader at two levels. The SfzParse tests run parseSfz on strings and look at the
 * merged opcodes of each region, while the SfzImport tests write text to a temporary folder and
 * run importSfz on it. There a recording loader stands in for real sample loading: it notes the
 * paths asked for and hands out samples whose loop points, root note or missing state a test can
 * set by file name. A successful import replaces the contents of the instrument, a failed one must
 * leave them alone, and the list of asked paths keeps growing until a test clears it.
 */
#include "model/ImportText.h"
#include "model/SfzImport.h"

#include "RecordingLoader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    using morvin_test::RecordingLoader;
    using morvin_test::TempFolder;

    // Runs the parser once at construction and keeps its outputs together, with its return value
    // in whole.
    struct Parsed
    {
        std::vector<smp::SfzRegion> regions;
        juce::String defaultPath;
        int groups = 0;
        bool whole = false;

        explicit Parsed (const juce::String& text) { whole = smp::parseSfz (text, regions, defaultPath, groups); }

        // An absent opcode and one written without a value both read as an empty string here. To
        // tell them apart, look in the key list as well. A region index out of range throws, which
        // fails the test.
        juce::String operator() (size_t region, const char* opcode) const
        {
            return regions.at (region).opcodes[opcode];
        }
    };

    struct SfzImport : ::testing::Test
    {
        TempFolder tmp { "sfz-import" };
        RecordingLoader samples;
        smp::Instrument inst;
        juce::String error;

        juce::File file (const juce::String& name = "Set.sfz") const { return tmp.dir.getChildFile (name); }

        // The file name matters beyond storage, since it appears in error messages and becomes the
        // name of the instrument or of a lone layer. A second call with the same name overwrites
        // the text.
        bool import (const juce::String& text, const juce::String& name = "Set.sfz")
        {
            return smp::importSfz (morvin_test::writeBytes (file (name), text), inst, samples.loader(), error);
        }

        // The single zone a one-region text gives.
        smp::Zone one (const juce::String& opcodes)
        {
            EXPECT_TRUE (import ("<region> sample=a.wav " + opcodes)) << error;
            EXPECT_EQ (inst.zones.size(), 1u);
            // An EXPECT does not stop the test, so a failed import yields a default zone instead
            // of indexing an empty vector.
            return inst.zones.empty() ? smp::Zone() : inst.zones[0];
        }

        // Works for texts saved under other names too, because the tests put them in the same
        // folder.
        juce::String path (const juce::String& relative) const { return file().getSiblingFile (relative).getFullPathName(); }
    };
} // namespace

TEST (SfzParse, HeadersMergeFromGlobalToRegion)
{
    const Parsed p ("<global> volume=-6 pan=10 tune=5\n"
                    "<master> tune=7 lokey=1\n"
                    "<group> lokey=2 hikey=3\n"
                    "<region> sample=a.wav hikey=4\n"
                    "<group> lovel=9\n"
                    "<region> sample=b.wav pan=-20\n"
                    "<master>\n"
                    "<region> sample=c.wav\n"
                    "<global>\n"
                    "<region> sample=d.wav\n");

    ASSERT_EQ (p.regions.size(), 4u);
    EXPECT_TRUE (p.whole);

    // A region opcode wins over its group, master and global ones.
    EXPECT_EQ (p (0, "volume"), "-6");
    EXPECT_EQ (p (0, "pan"), "10");
    // The global header sets 5 and the master sets 7, so the nearer level wins.
    EXPECT_EQ (p (0, "tune"), "7");
    EXPECT_EQ (p (0, "lokey"), "2");
    EXPECT_EQ (p (0, "hikey"), "4");

    // A new group drops the old group's opcodes only; global ones reach across groups.
    EXPECT_EQ (p (1, "volume"), "-6");
    // With the old group's lokey=2 gone, the master's value of 1 shows through again.
    EXPECT_EQ (p (1, "lokey"), "1");
    EXPECT_EQ (p (1, "hikey"), "");
    EXPECT_EQ (p (1, "lovel"), "9");
    EXPECT_EQ (p (1, "pan"), "-20");

    // A later master clears master and group opcodes, not global ones.
    EXPECT_EQ (p (2, "volume"), "-6");
    // The empty master header is enough to remove tune=7, which uncovers the global 5.
    EXPECT_EQ (p (2, "tune"), "5");
    EXPECT_EQ (p (2, "lokey"), "");
    EXPECT_EQ (p (2, "lovel"), "");

    // A new global clears everything.
    EXPECT_EQ (p (3, "volume"), "");
    EXPECT_EQ (p (3, "sample"), "d.wav");
}

TEST (SfzParse, LineRules)
{
    const Parsed p ("lokey=1 opcodes before any header are dropped\n"
                    "<control> default_path=First/ // a comment\n"
                    "<control> default_path=Samples\\Piano\\\n"
                    "<group> lovel=64 <region> sample=Grand Piano C4.wav LoKey=60 HIKEY=C5 // comment lokey=0\n"
                    "<region>sample=x.wav<region> SAMPLE=Y.WAV\n"
                    "<region> sample=z.wav a=b=c d= e=f\n"
                    "a line of text without an equals sign\n"
                    "<region> sample=cut.wav hikey=70 <broken lokey=5\n"
                    "<curve> sample=dropped.wav\n"
                    "<region>\tsample=tab.wav\tlokey=5\n"
                    "<region> sample=words then <region> sample=after.wav\n"
                    "stray <region> sample=s.wav");

    // The last default path wins and its comment is cut off. Backslashes stay as written at this
    // level; importSfz converts them.
    EXPECT_EQ (p.defaultPath, "Samples\\Piano\\");
    EXPECT_EQ (p.groups, 1);
    // The sample under the curve header makes no region. Two lines hold two region headers each,
    // which brings the count to nine.
    ASSERT_EQ (p.regions.size(), 9u);

    // A header and its opcodes share a line; values keep their spaces and letter case.
    EXPECT_EQ (p (0, "lovel"), "64");
    EXPECT_EQ (p (0, "sample"), "Grand Piano C4.wav");
    EXPECT_EQ (p (0, "lokey"), "60");
    EXPECT_EQ (p (0, "hikey"), "C5");
    // StringArray::contains compares letter case by default, while a StringPairArray lookup in its
    // default setup does not, so reading the value would prove nothing about how the name is
    // stored.
    EXPECT_TRUE (p.regions[0].opcodes.getAllKeys().contains ("lokey"));    // names are stored lower-cased

    // Headers need no blanks around them.
    EXPECT_EQ (p (1, "sample"), "x.wav");
    EXPECT_EQ (p (2, "sample"), "Y.WAV");

    // Without a blank before the next name the value is empty and the name reads on.
    EXPECT_EQ (p (3, "a"), "");
    EXPECT_EQ (p (3, "b"), "c");
    EXPECT_EQ (p (3, "d"), "");
    EXPECT_EQ (p (3, "e"), "f");

    // A header without ">" ends its line; opcodes under unknown headers are dropped.
    EXPECT_EQ (p (4, "sample"), "cut.wav");
    EXPECT_EQ (p (4, "hikey"), "70");
    EXPECT_EQ (p (4, "lokey"), "");

    EXPECT_EQ (p (5, "sample"), "tab.wav");
    EXPECT_EQ (p (5, "lokey"), "5");

    // A header ends a value, and stray words before a header do not swallow it.
    EXPECT_EQ (p (6, "sample"), "words then");
    EXPECT_EQ (p (7, "sample"), "after.wav");
    EXPECT_EQ (p (8, "sample"), "s.wav");

    for (const auto& r : p.regions)
        EXPECT_EQ (r.group, 0);
}

TEST (SfzParse, LineEndsAndGroupIndices)
{
    for (const char* end : { "\n", "\r\n", "\r" })
    {
        const juce::String e (end);
        const Parsed p ("<region> sample=before.wav" + e + "<group> lovel=3" + e + "<region> sample=a.wav"
                        + e + "<group>" + e + "<region> sample=b.wav" + e + "<region> sample=c.wav");

        // The printed code is 10 for "\n" but 13 for both of the others.
        ASSERT_EQ (p.regions.size(), 4u) << "line end " << (int) end[0];
        EXPECT_EQ (p.groups, 2);
        EXPECT_EQ (p (1, "lovel"), "3");
        EXPECT_EQ (p (3, "sample"), "c.wav");   // no final line end

        // A region ahead of the first group shares index 0 with the regions inside it, so the
        // index alone cannot tell them apart.
        const int want[] { 0, 0, 1, 1 };

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (p.regions[i].group, want[i]) << "region " << i;
    }

    // Nothing spans two lines: a header split over lines is no header.
    const Parsed split ("<reg\nion> sample=a.wav");
    EXPECT_TRUE (split.regions.empty());
}

TEST_F (SfzImport, FailuresNameTheFileAndLeaveTheTarget)
{
    // Recognisable contents that a failed import must not touch, so the result has to be built
    // aside and moved in at the end.
    inst.name = "Before";
    inst.zones.resize (2);

    // The error is cleared first, so that a message left by the previous case cannot pass for this
    // one.
    const auto expectFailure = [&] (const juce::String& text, const juce::String& message)
    {
        error.clear();
        EXPECT_FALSE (import (text, "Kit One.sfz"));
        EXPECT_EQ (error, message) << text;
        EXPECT_EQ (inst.name, "Before");
        EXPECT_EQ (inst.zones.size(), 2u);
    };

    expectFailure ("", "No regions found in Kit One.sfz");
    expectFailure ("<group> sample=a.wav\n<control> default_path=x/", "No regions found in Kit One.sfz");
    expectFailure ("<region sample=a.wav", "No regions found in Kit One.sfz");

    samples.refused.insert ("gone.wav");
    // Regions exist here, but none gives a zone: the first has no sample, the second names a
    // generator and the third is turned down by the loader. That earns a different message from a
    // text without regions.
    expectFailure ("<region> lokey=60\n<region> sample=*sine\n<region> sample=gone.wav",
                   "No playable regions in Kit One.sfz");

    // A file that does not exist reads as empty text.
    error.clear();
    EXPECT_FALSE (smp::importSfz (tmp.dir.getChildFile ("Nowhere.sfz"), inst, samples.loader(), error));
    EXPECT_EQ (error, "No regions found in Nowhere.sfz");
    EXPECT_EQ (inst.name, "Before");

    // The generator and the region without a sample never reached the loader.
    EXPECT_EQ (samples.asked, std::vector<juce::String> { path ("gone.wav") });
}

TEST_F (SfzImport, RefusesFilesLargerThan16MB)
{
    juce::String line ("<region> sample=a.wav lokey=60 hikey=60 // padding padding padding\n");
    juce::MemoryOutputStream big;

    // Stops at the first size above the limit. The text is otherwise valid, so its size alone can
    // cause the refusal, and the empty list of asked paths shows that this happens before samples
    // are loaded.
    while (big.getDataSize() <= (size_t) smp::maxImportBytes)
        big << line;

    file ("Huge.sfz").replaceWithData (big.getData(), big.getDataSize());

    inst.name = "Before";
    EXPECT_FALSE (smp::importSfz (file ("Huge.sfz"), inst, samples.loader(), error));
    EXPECT_TRUE (error.contains ("Huge.sfz")) << error;
    EXPECT_TRUE (error.contains ("16 MB")) << error;
    EXPECT_EQ (inst.name, "Before");
    EXPECT_TRUE (samples.asked.empty());
}

TEST_F (SfzImport, RefusesTextThatExpandsBeyondItsSize)
{
    // A long global header repeated into every one of many regions.
    juce::String text ("<global>");

    for (int i = 0; i < 4200; ++i)
        text << " op" << i << "=1";

    text << "\n";

    // The text is only about 61,000 bytes, far below the file size limit, but 4200 opcodes merged
    // into 1100 regions would make 4,620,000 entries. The refusal has to come from counting what
    // the merge produces.
    for (int i = 0; i < 1100; ++i)
        text << "<region> sample=a.wav\n";

    inst.name = "Before";
    EXPECT_FALSE (import (text));
    EXPECT_TRUE (error.contains ("Set.sfz")) << error;
    EXPECT_EQ (inst.name, "Before");
    EXPECT_TRUE (samples.asked.empty());
}

TEST_F (SfzImport, GroupsBecomeLayersWhenThereAreTwoToEight)
{
    ASSERT_TRUE (import ("<region> sample=early.wav\n"
                         "<group> ampeg_release=2\n<region> sample=a.wav\n"
                         "<group> ampeg_release=3\n<region> sample=b.wav\n", "Duo.sfz")) << error;

    EXPECT_EQ (inst.name, "Duo");
    ASSERT_EQ (inst.zones.size(), 3u);
    EXPECT_EQ (inst.zones[0].layer, 0);    // before the first group: shares layer A
    EXPECT_EQ (inst.zones[1].layer, 0);
    EXPECT_EQ (inst.zones[2].layer, 1);
    EXPECT_EQ (inst.layers[0].name, "Group 1");
    EXPECT_EQ (inst.layers[1].name, "Group 2");
    EXPECT_EQ (inst.layers[2].name, "");

    // Layer settings come from the first region placed on the layer.
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.r, 0.15f);
    EXPECT_FLOAT_EQ (inst.layers[1].ampEnv.r, 3.0f);

    // Counts outside two to eight put all zones on the first layer, which is then named after the
    // file. With 9 groups there are 10 zones, counting the one before the groups.
    for (int groups : { 0, 1, 9 })
    {
        juce::String text ("<region> sample=first.wav\n");

        for (int g = 0; g < groups; ++g)
            text << "<group>\n<region> sample=g" << g << ".wav\n";

        ASSERT_TRUE (import (text, "Solo.sfz")) << groups;
        ASSERT_EQ (inst.zones.size(), (size_t) groups + 1);

        for (const auto& z : inst.zones)
            EXPECT_EQ (z.layer, 0) << groups << " groups";

        EXPECT_EQ (inst.layers[0].name, "Solo");
    }
}

TEST_F (SfzImport, SamplePathsResolveAgainstTheFile)
{
    // The file has one default path, which every region's sample follows.
    ASSERT_TRUE (import ("<region> sample=Sub Folder\\Kick 01.wav\n"
                         "<control> default_path=Drums\\\n"
                         "<region> sample=../Shared/Snare.wav\n"
                         "<region> sample=./Tom.wav\n")) << error;

    // The first region comes before the control header and still gets the default path. In the
    // second, ".." cancels "Drums", leaving "Shared/Snare.wav".
    EXPECT_EQ (samples.asked, (std::vector<juce::String> { path ("Drums/Sub Folder/Kick 01.wav"),
                                                           path ("Shared/Snare.wav"),
                                                           path ("Drums/Tom.wav") }));

    samples.asked.clear();
    ASSERT_TRUE (import ("<region> sample=../Shared/Snare.wav\n"
                         "<region> sample=/abs/Hat.wav\n"
                         "<region> sample=~/Home Hat.wav\n"
                         "<region> sample=\\abs\\Tom.wav\n")) << error;

    // Without a default path, ".." climbs out of the temporary folder. Paths that start at the
    // root or with a tilde are passed on without the folder in front, and backslashes are turned
    // before that is decided, so "\abs\Tom.wav" counts as absolute.
    const std::vector<juce::String> want {
        tmp.dir.getParentDirectory().getChildFile ("Shared/Snare.wav").getFullPathName(),
        "/abs/Hat.wav",
        "~/Home Hat.wav",
        "/abs/Tom.wav",
    };

    EXPECT_EQ (samples.asked, want);
    EXPECT_EQ (inst.zones.size(), 4u);
}

TEST_F (SfzImport, KeysAndRoots)
{
    samples.setup["rooted.wav"] = [] (smp::SampleData& s) { s.rootNote = 40; };

    struct Case { const char* opcodes; int lo, hi, root; };
    // Note names put c4 at 60, so c#3 is 49, Eb4 is 63 and C-1 is 0. A number outside 0 to 127
    // counts as unreadable and leaves the default instead of being clamped: lokey=200 gives 0, not
    // 127. A key that cannot be read still pins the zone to 60.
    const Case cases[] {
        { "", 0, 127, 60 },
        { "key=c4", 60, 60, 60 },
        { "key=not-a-note", 60, 60, 60 },
        { "key=64 pitch_keycenter=62", 64, 64, 62 },
        { "lokey=70 hikey=65", 70, 70, 60 },
        { "key=50 lokey=70", 70, 70, 50 },                  // hikey below lokey is raised to it
        { "lokey=c#3 hikey=Eb4 pitch_keycenter=a3", 49, 63, 57 },
        { "lokey=C-1 hikey=G9", 0, 127, 60 },
        { "lokey=200 hikey=x pitch_keycenter=128", 0, 127, 60 },
        { "lokey= hikey=", 0, 127, 60 },
        { "key=", 60, 60, 60 },                                 // written without a value: present, no note
    };

    for (const auto& c : cases)
    {
        const auto z = one (c.opcodes);
        EXPECT_EQ (z.lo, c.lo) << c.opcodes;
        EXPECT_EQ (z.hi, c.hi) << c.opcodes;
        EXPECT_EQ (z.root, c.root) << c.opcodes;
    }

    // Without pitch_keycenter or key the file's own root note counts.
    ASSERT_TRUE (import ("<region> sample=rooted.wav\n<region> sample=rooted.wav pitch_keycenter=sample\n"
                         "<region> sample=rooted.wav key=70\n"));
    // The root is taken from a readable pitch_keycenter, then from key, then from the file. The
    // word "sample" is no note, so it falls through to the file's 40.
    EXPECT_EQ (inst.zones[0].root, 40);
    EXPECT_EQ (inst.zones[1].root, 40);
    EXPECT_EQ (inst.zones[2].root, 70);
}

TEST_F (SfzImport, NumbersClampSaturateAndIgnoreNonFinite)
{
    struct Case { const char* opcodes; int lovel, hivel; float gain, pan, tune; int start, end; };
    // An SFZ end names the last frame played, while the zone stores the frame after it, so 999
    // becomes 1000 and an empty value, read as 0, becomes 1. A negative end leaves 0, the same as
    // no end at all. Huge values must saturate before the one is added, or 2147483647 would
    // overflow; the sample's length then cuts them to 1000. Percent pan is divided by 100, volume
    // is held between -60 and 24, and 1e999 overflows to infinity and is ignored.
    const Case cases[] {
        { "", 1, 127, 0, 0, 0, 0, 0 },
        { "lovel=0 hivel=200", 1, 127, 0, 0, 0, 0, 0 },
        { "lovel=90 hivel=40", 90, 90, 0, 0, 0, 0, 0 },
        { "lovel=+20 hivel=64.9", 20, 64, 0, 0, 0, 0, 0 },
        { "volume=30 pan=-150", 1, 127, 24, -1, 0, 0, 0 },
        { "volume=-6.5 pan=50 tune=-35", 1, 127, -6.5f, 0.5f, -35, 0, 0 },
        { "volume=-100 pan=abc tune=1e3", 1, 127, -60, 0, 1000, 0, 0 },
        { "volume=nan pan=inf tune=-inf", 1, 127, 0, 0, 0, 0, 0 },
        { "volume=1e999 tune=NaN", 1, 127, 0, 0, 0, 0, 0 },
        { "offset=100 end=999", 1, 127, 0, 0, 0, 100, 1000 },
        { "offset=-5 end=-1", 1, 127, 0, 0, 0, 0, 0 },
        { "end=-7", 1, 127, 0, 0, 0, 0, 0 },
        { "offset=99999999999999 end=99999999999999", 1, 127, 0, 0, 0, 1000, 1000 },
        { "end=2147483647", 1, 127, 0, 0, 0, 0, 1000 },
        { "end=5000", 1, 127, 0, 0, 0, 0, 1000 },
        { "lovel=-99999999999999", 1, 127, 0, 0, 0, 0, 0 },
        // Written without a value, an opcode is there and reads 0.
        { "lovel=50 hivel=", 50, 50, 0, 0, 0, 0, 0 },
        { "end=", 1, 127, 0, 0, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto z = one (c.opcodes);
        EXPECT_EQ (z.lovel, c.lovel) << c.opcodes;
        EXPECT_EQ (z.hivel, c.hivel) << c.opcodes;
        EXPECT_FLOAT_EQ (z.gain, c.gain) << c.opcodes;
        EXPECT_FLOAT_EQ (z.pan, c.pan) << c.opcodes;
        EXPECT_FLOAT_EQ (z.tune, c.tune) << c.opcodes;
        EXPECT_EQ (z.start, c.start) << c.opcodes;
        EXPECT_EQ (z.end, c.end) << c.opcodes;
    }
}

TEST_F (SfzImport, Loops)
{
    samples.setup["looped.wav"] = [] (smp::SampleData& s) { s.loopStart = 200; s.loopEnd = 800; };

    namespace loopmode = smp::loopmode;
    struct Case { const char* opcodes; int loop, ls, le; };
    // A loop end alone switches looping on, and it is inclusive like the sample end, so 99 is
    // stored as 100. Mode words must match in lower case. When looping is asked for but the end
    // does not lie beyond the start, as with 50 and 20, the loop covers the played range. Without
    // a mode word such an empty loop is switched off.
    const Case cases[] {
        { "", loopmode::off, 0, 0 },
        { "loop_start=10 loop_end=99", loopmode::loop, 10, 100 },
        { "loop_end=99", loopmode::loop, 0, 100 },
        { "loop_start=10 loop_end=99 loop_mode=loop_sustain", loopmode::untilRelease, 10, 100 },
        { "loop_start=10 loop_end=99 loop_mode=no_loop", loopmode::off, 10, 100 },
        { "loop_start=10 loop_end=99 loop_mode=one_shot", loopmode::off, 10, 100 },
        { "loop_start=10 loop_end=99 loop_mode=LOOP_CONTINUOUS", loopmode::off, 10, 100 },
        { "loop_mode=loop_continuous", loopmode::loop, 0, 1000 },   // the whole played range
        { "loop_mode=loop_sustain offset=100 end=499", loopmode::untilRelease, 100, 500 },
        { "loop_mode=loop_continuous loop_start=50 loop_end=20", loopmode::loop, 0, 1000 },
        { "loop_start=2147483647 loop_end=2147483647", loopmode::off, 1000, 1000 },
        { "loop_start=-3 loop_end=-9", loopmode::off, 0, 0 },
        { "loop_start=10 loop_end=99 loop_mode=", loopmode::off, 10, 100 },   // an empty mode is no loop mode
        { "loop_start= loop_end=", loopmode::loop, 0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto z = one (c.opcodes);
        EXPECT_EQ (z.loop, c.loop) << c.opcodes;
        EXPECT_EQ (z.ls, c.ls) << c.opcodes;
        EXPECT_EQ (z.le, c.le) << c.opcodes;
    }

    // The file's own loop stands in when the text gives no loop end.
    ASSERT_TRUE (import ("<region> sample=looped.wav\n"
                         "<region> sample=looped.wav loop_mode=no_loop\n"
                         "<region> sample=looped.wav loop_start=5 loop_end=9\n"));
    EXPECT_EQ (inst.zones[0].loop, 1);
    EXPECT_EQ (inst.zones[0].ls, 200);
    // The loop end from the sample is already exclusive, so 800 passes through unchanged, whereas
    // the text's 9 becomes 10.
    EXPECT_EQ (inst.zones[0].le, 800);
    EXPECT_EQ (inst.zones[1].loop, 0);
    EXPECT_EQ (inst.zones[2].ls, 5);
    EXPECT_EQ (inst.zones[2].le, 10);
}

TEST_F (SfzImport, MissingSamplesKeepTheirZones)
{
    samples.missing.insert ("gone.wav");

    ASSERT_TRUE (import ("<region> sample=gone.wav offset=5000 end=9999 loop_mode=loop_continuous\n")) << error;
    ASSERT_EQ (inst.zones.size(), 1u);

    const auto& z = inst.zones[0];
    EXPECT_TRUE (z.sample->missing);
    EXPECT_EQ (z.start, 5000);     // the length is unknown, so nothing is cut
    EXPECT_EQ (z.end, 10000);
    EXPECT_EQ (z.loop, 1);
    // The loop begins at the offset, but le stays 0 even though end is 10000.
    EXPECT_EQ (z.ls, 5000);
    EXPECT_EQ (z.le, 0);
}

TEST_F (SfzImport, RoundRobin)
{
    struct Case { const char* opcodes; int rr; };
    // Zero means the zone takes no part in round robin. Either opcode brings it in, at position 1
    // unless a position is given, and positions are held between 1 and 64.
    const Case cases[] {
        { "", 0 }, { "seq_length=4", 1 }, { "seq_position=3", 3 }, { "seq_length=4 seq_position=2", 2 },
        { "seq_position=100", 64 }, { "seq_position=0", 1 }, { "seq_length=", 1 },
        { "seq_position=", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (one (c.opcodes).rr, c.rr) << c.opcodes;
}

TEST_F (SfzImport, TransposeGoesToTheLayerWhenAllZonesAgree)
{
    ASSERT_TRUE (import ("<group> transpose=12\n<region> sample=a.wav tune=30\n<region> sample=b.wav\n"
                         "<group>\n<region> sample=c.wav transpose=12 tune=-20\n<region> sample=d.wav\n"
                         "<group> transpose=60\n<region> sample=e.wav\n<region> sample=f.wav tune=-50\n"
                         "<group> tune=2000\n<region> sample=g.wav transpose=-1\n<region> sample=h.wav transpose=-1\n"))
        << error;

    ASSERT_EQ (inst.zones.size(), 8u);

    // Both zones carry 12 semitones, so the layer takes them and the zone tunings keep just their
    // own cents.
    EXPECT_EQ (inst.layers[0].semi, 12);
    EXPECT_FLOAT_EQ (inst.zones[0].tune, 30);
    EXPECT_FLOAT_EQ (inst.zones[1].tune, 0);

    EXPECT_EQ (inst.layers[1].semi, 0);
    // One zone has 12 semitones and its neighbour has none, so the shift goes into the zone's
    // tuning: 12 * 100 - 20 = 1180.
    EXPECT_FLOAT_EQ (inst.zones[2].tune, 1180);
    EXPECT_FLOAT_EQ (inst.zones[3].tune, 0);

    // Out of the layer's range: folded into the tunings and clamped.
    EXPECT_EQ (inst.layers[2].semi, 0);
    // 60 semitones are 6000 cents, and with -50 the second zone has 5950; both are cut to 1200.
    EXPECT_FLOAT_EQ (inst.zones[4].tune, 1200);
    EXPECT_FLOAT_EQ (inst.zones[5].tune, 1200);

    // Folding the semitone in would give 1900 cents, which is also cut to 1200, so this layer
    // value is what shows where the transpose went.
    EXPECT_EQ (inst.layers[3].semi, -1);
    EXPECT_FLOAT_EQ (inst.zones[6].tune, 1200);
}

TEST_F (SfzImport, LayerSettingsComeFromTheFirstRegion)
{
    ASSERT_TRUE (import ("<group> ampeg_attack=0.5 ampeg_decay=30 ampeg_sustain=50 ampeg_release=-1 loop_mode=one_shot\n"
                         "<region> sample=a.wav\n<region> sample=b.wav ampeg_attack=3 loop_mode=loop_continuous\n"
                         "<group> ampeg_sustain=250 ampeg_attack=nan\n<region> sample=c.wav\n"
                         "<group>\n<region> sample=d.wav loop_mode=one_shot\n")) << error;

    const auto& a = inst.layers[0];
    // Decay 30 is cut to 20, a sustain of 50 percent becomes 0.5 and a negative release becomes 0.
    // The second region's attack of 3 has no effect on the layer.
    EXPECT_FLOAT_EQ (a.ampEnv.a, 0.5f);
    EXPECT_FLOAT_EQ (a.ampEnv.d, 20.0f);
    EXPECT_FLOAT_EQ (a.ampEnv.s, 0.5f);
    EXPECT_FLOAT_EQ (a.ampEnv.r, 0.0f);
    EXPECT_TRUE (a.oneShot);
    EXPECT_EQ (inst.zones[0].loop, 0);
    EXPECT_EQ (inst.zones[1].loop, 1);      // the zone keeps its own mode; the layer plays it one-shot

    const auto& b = inst.layers[1];
    EXPECT_FLOAT_EQ (b.ampEnv.s, 1.0f);
    EXPECT_FLOAT_EQ (b.ampEnv.a, 0.002f);   // not a number: the default stays
    EXPECT_FALSE (b.oneShot);

    EXPECT_TRUE (inst.layers[2].oneShot);
    EXPECT_EQ (inst.layers[2].name, "Group 3");

    // An envelope opcode written without a value is there and reads 0.
    ASSERT_TRUE (import ("<region> sample=a.wav ampeg_attack= ampeg_sustain=\n")) << error;
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.a, 0.0f);
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.s, 0.0f);
    // Decay is not mentioned in the text, so it keeps its default, in contrast to the two opcodes
    // written without a value.
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.d, 0.4f);
}

TEST_F (SfzImport, RealWorldFile)
{
    samples.setup["Pad C3.wav"] = [] (smp::SampleData& s) { s.loopStart = 100; s.loopEnd = 900; };

    // CR LF line ends, a byte-order mark, comments of both placements, a
    // header and its opcodes on one line, names with spaces, a Windows-style
    // default path, a region before the first group, opcodes and headers the
    // reader does not know, and no final line end.
    const juce::String text = juce::String::fromUTF8 ("\xef\xbb\xbf")
        + "// Upright piano and pad, converted by hand\r\n"
          "#define $VEL 64\r\n"
          "<control>\r\n"
          "default_path=Samples\\Upright Piano\\ // where the samples live\r\n"
          "\r\n"
          "<global> amp_veltrack=80 volume=-3\r\n"
          "<region> sample=Click.wav key=36 // a click before any group\r\n"
          "\r\n"
          "<group> lovel=1 hivel=64 ampeg_release=0.8 // soft layer\r\n"
          "<region> sample=Piano C3 soft.wav lokey=c3 hikey=E3 pitch_keycenter=C3\r\n"
          "<region> sample=Piano F#3 soft.wav lokey=f3 hikey=a#3 pitch_keycenter=f#3 seq_length=2 seq_position=1\r\n"
          "<region> sample=Piano F#3 soft rr2.wav lokey=f3 hikey=a#3 pitch_keycenter=f#3 seq_length=2 seq_position=2\r\n"
          "\r\n"
          "<group> lovel=65 hivel=127 ampeg_release=0.8 fil_type=lpf_2p cutoff=3000\r\n"
          "<region> sample=Piano C3 loud.wav lokey=48 hikey=52 pitch_keycenter=48 loop_mode=loop_sustain loop_start=100 loop_end=899\r\n"
          "<effect> type=reverb\r\n"
          "<curve> v000=0 v127=1\r\n"
          "<group> loop_mode=one_shot <region> sample=Pad C3.wav lokey=0 hikey=127 trigger=release";

    ASSERT_TRUE (import (text, "Upright.sfz")) << error;
    ASSERT_EQ (inst.zones.size(), 6u);

    struct Want { int layer, lo, hi, root, lovel, hivel, loop, rr; };
    // In the key columns e3 is 52, f3 is 53, f#3 is 54 and a#3 is 58. The loop column holds 2 for
    // loop_sustain. The click takes the global volume but no velocity range, because the groups
    // that set one come after it.
    const Want want[] {
        { 0, 36, 36, 36, 1, 127, 0, 0 },
        { 0, 48, 52, 48, 1, 64, 0, 0 },
        { 0, 53, 58, 54, 1, 64, 0, 1 },
        { 0, 53, 58, 54, 1, 64, 0, 2 },
        { 1, 48, 52, 48, 65, 127, 2, 0 },
        { 2, 0, 127, 60, 1, 127, 0, 0 },       // one-shot: the file's loop is kept but not used
    };

    for (size_t i = 0; i < 6; ++i)
    {
        const auto& z = inst.zones[i];
        const auto& w = want[i];
        EXPECT_EQ (z.layer, w.layer) << i;
        EXPECT_EQ (z.lo, w.lo) << i;
        EXPECT_EQ (z.hi, w.hi) << i;
        EXPECT_EQ (z.root, w.root) << i;
        EXPECT_EQ (z.lovel, w.lovel) << i;
        EXPECT_EQ (z.hivel, w.hivel) << i;
        EXPECT_EQ (z.loop, w.loop) << i;
        EXPECT_EQ (z.rr, w.rr) << i;
        EXPECT_FLOAT_EQ (z.gain, -3.0f) << i;
    }

    EXPECT_EQ (inst.zones[4].ls, 100);
    // The text's inclusive 899 becomes 900 here, while the pad below gets its 900 straight from
    // the sample.
    EXPECT_EQ (inst.zones[4].le, 900);
    EXPECT_EQ (inst.zones[5].ls, 100);
    EXPECT_EQ (inst.zones[5].le, 900);
    EXPECT_TRUE (inst.layers[2].oneShot);
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.r, 0.15f);   // taken from the click, the first region on A
    EXPECT_FLOAT_EQ (inst.layers[1].ampEnv.r, 0.8f);

    EXPECT_EQ (samples.asked.front(), path ("Samples/Upright Piano/Click.wav"));
    // The "#" is part of the file name and must not be taken for the start of a directive or
    // comment.
    EXPECT_EQ (samples.asked[2], path ("Samples/Upright Piano/Piano F#3 soft.wav"));
}

TEST_F (SfzImport, OddBytesNeverBreakTheReader)
{
    // Latin-1 bytes (read as Windows-1252), a NUL, unbalanced brackets and stray equals signs.
    juce::MemoryBlock bytes;
    const char raw[] = "// caf\xe9\n<region> sample=\xe9t\xe9.wav\n<<>> => == <region =>\n<region> sample=b.wav \0 lokey=3\n";
    // The length comes from sizeof because strlen would stop at the NUL inside the text.
    // Subtracting one drops the terminator that the compiler adds.
    bytes.append (raw, sizeof (raw) - 1);
    file().replaceWithData (bytes.getData(), bytes.getSize());

    EXPECT_TRUE (smp::importSfz (file(), inst, samples.loader(), error)) << error;
    // A lower bound is enough: the text must yield something playable, but how many zones the
    // broken brackets leave is not pinned down.
    EXPECT_GE (inst.zones.size(), 1u);
}
