/*
 * Checks the exported SFZ text character by character, along with the helpers that format and
 * round numbers. Instruments are built in memory, so sample paths are plain text and need not
 * exist. Some tests look at the string from sfzText, which has bare newlines; others read back the
 * bytes that writeSfz put on disk, where lines end in CR LF. In both, regions are grouped by
 * layer, and a zone without a sample gets none.
 */
#include "model/NumberText.h"
#include "model/RoundHalfEven.h"
#include "model/SfzWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using morvin_test::TempFolder;

    smp::SamplePtr makeSample (const juce::String& path, int frames, double rate = 44100.0)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->buffer.setSize (1, frames);
        s->buffer.clear();
        s->sampleRate = rate;
        s->path = path;
        s->name = juce::File (path).getFileNameWithoutExtension();
        return s;
    }

    smp::Zone makeZone (smp::SamplePtr sample, int layer, int lo, int hi, int root)
    {
        smp::Zone z;
        z.sample = std::move (sample);
        z.layer = layer;
        z.lo = lo;
        z.hi = hi;
        z.root = root;
        return z;
    }


    juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return mb.toString();
    }

    // The region line of a single zone on layer A, without its fixed head.
    juce::String regionTail (const smp::Zone& zone, bool oneShot = false)
    {
        smp::Instrument inst;
        inst.layers[0].oneShot = oneShot;
        inst.zones.push_back (zone);
        const auto text = smp::sfzText (inst, {}, {});
        const auto line = text.fromFirstOccurrenceOf ("<region>", true, false).upToFirstOccurrenceOf ("\n", false, false);
        // The zone must keep its top velocity of 127. With another value the marker is not found
        // and JUCE returns an empty string, which would look like a region that has no further
        // opcodes.
        return line.fromFirstOccurrenceOf (" hivel=127", false, false);
    }
}

TEST (NumberText, GeneralNumberLikePrintfG)
{
    // Six significant digits without trailing zeros, and an exponent from 1e6 upwards or below
    // 1e-4: 123456 stays as it is, while 1234567 becomes 1.23457e+06. The casts from float bring
    // in values slightly off the decimal, which must still print short.
    const std::pair<double, const char*> cases[] = {
        { (double) 0.002f, "0.002" }, { (double) 1.2f, "1.2" }, { 70.0, "70" }, { 100.0, "100" },
        { -6.5, "-6.5" }, { 0.0, "0" }, { (double) 0.4f, "0.4" }, { 1.0e6, "1e+06" },
        { 1234567.0, "1.23457e+06" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
        { 123456.0, "123456" }, { 0.15 * 100.0, "15" },
        // Exact ties in the binary value go to the even digit.
        { 1234565.0, "1.23456e+06" }, { 1234575.0, "1.23458e+06" }, { 0.5, "0.5" },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (smp::generalNumber (value), juce::String (expected)) << value;
}

TEST (RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Ties go to the even integer on both sides of zero: 12.5 gives 12, 13.5 gives 14 and -2.5
    // gives -2. NaN becomes 0, and values outside the range of int stop at its limits, where a
    // plain cast would be undefined.
    const std::pair<double, int> cases[] = {
        { 12.5, 12 }, { 13.5, 14 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 }, { 0.004, 0 },
        { -25.0, -25 }, { 2.4999, 2 }, { 2.5001, 3 }, { -12.6, -13 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1.0e300, std::numeric_limits<int>::max() }, { -std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min() },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (smp::roundHalfEven (value), expected) << value;
}

TEST (SfzWriter, EmptyInstrumentWritesTheHeaderOnly)
{
    TempFolder tmp { "morvin-sfz" };
    const auto file = tmp.dir.getChildFile ("Empty.sfz");
    smp::Instrument inst;
    inst.name = "Empty";

    ASSERT_TRUE (smp::writeSfz (inst, file, {}));
    EXPECT_EQ (bytesOf (file), "// Empty - exported from Morvin Sampler\r\n");
}

TEST (SfzWriter, ExactTextOfASmallInstrument)
{
    TempFolder tmp { "morvin-sfz" };
    const auto file = tmp.dir.getChildFile ("Tiny.sfz");
    const auto copy = tmp.dir.getChildFile ("Tiny Samples").getChildFile ("c.wav");

    smp::Instrument inst;
    inst.name = "Tiny";
    inst.layers[0].name = "Bass";

    // Tune 12.5 rounds to the even 12, and pan -0.25 becomes -25 percent. Ends are exclusive in a
    // zone and inclusive in the file, so 1000 is written as 999 and the loop end 900 as 899, while
    // both starts stay unchanged.
    auto a = makeZone (makeSample ("/x/a.wav", 2000), 0, 36, 40, 38);
    a.tune = 12.5f;
    a.gain = -6.5f;
    a.pan = -0.25f;
    a.start = 100;
    a.end = 1000;
    a.loop = smp::loopmode::loop;
    a.ls = 200;
    a.le = 900;
    a.rr = 1;

    // A loop from 500 to 500 is empty, so the region says no_loop. Takes 1 and 3 exist without a
    // 2, and seq_length is the highest take number, 3, not the count of takes.
    auto b = makeZone (makeSample ("/x/b.wav", 2000), 0, 41, 45, 43);
    b.lovel = 64;
    b.loop = smp::loopmode::untilRelease;
    b.ls = 500;
    b.le = 500;
    b.rr = 3;

    auto& c = inst.layers[2];
    c.oneShot = true;
    c.semi = -12;
    c.ampEnv = { 0.01f, 1.2f, 0.7f, 0.5f };

    auto z3 = makeZone (makeSample ("/x/c.wav", 500), 2, 60, 60, 60);
    z3.loop = smp::loopmode::loop;
    z3.ls = 10;
    z3.le = 400;
    auto z4 = makeZone (makeSample ("factory:kick", 500), 2, 61, 61, 61);   // not copied
    // Gives no region, yet layer 5 still gets its group and envelope line, as the end of the
    // expected text shows.
    auto noSample = makeZone (nullptr, 5, 0, 127, 60);

    inst.zones = { a, z3, b, z4, noSample };

    // Maps a sample's path to the file to name instead. The copy lies below the SFZ file's folder,
    // so it is written as a relative path. Passing false makes the keys case-sensitive, which
    // keeps apart paths that differ only in case.
    juce::StringPairArray renames (false);
    renames.set ("/x/c.wav", copy.getFullPathName());

    ASSERT_TRUE (smp::writeSfz (inst, file, renames));

    const juce::String expected =
        "// Tiny - exported from Morvin Sampler\r\n"
        "\r\n"
        "<group> // Bass\r\n"
        "ampeg_attack=0.002 ampeg_decay=0.4 ampeg_sustain=100 ampeg_release=0.15 transpose=0\r\n"
        "<region> sample=/x/a.wav lokey=36 hikey=40 pitch_keycenter=38 lovel=1 hivel=127 tune=12 volume=-6.5"
        " pan=-25 offset=100 end=999 loop_mode=loop_continuous loop_start=200 loop_end=899 seq_length=3 seq_position=1\r\n"
        "<region> sample=/x/b.wav lokey=41 hikey=45 pitch_keycenter=43 lovel=64 hivel=127 loop_mode=no_loop"
        " seq_length=3 seq_position=3\r\n"
        "\r\n"
        "<group> // Layer C\r\n"
        "ampeg_attack=0.01 ampeg_decay=1.2 ampeg_sustain=70 ampeg_release=0.5 transpose=-12 loop_mode=one_shot\r\n"
        "<region> sample=Tiny Samples/c.wav lokey=60 hikey=60 pitch_keycenter=60 lovel=1 hivel=127\r\n"
        "\r\n"
        "<group> // Layer F\r\n"
        "ampeg_attack=0.002 ampeg_decay=0.4 ampeg_sustain=100 ampeg_release=0.15 transpose=0\r\n";

    EXPECT_EQ (bytesOf (file), expected);
}

TEST (SfzWriter, RegionOpcodesAndTheirThresholds)
{
    auto s = makeSample ("/s/x.wav", 2000);
    const auto zone = [&s] (auto change) { auto z = makeZone (s, 0, 10, 20, 15); change (z); return z; };

    // Tune and gain are left out below about 0.01 and pan below about 0.001. That check comes
    // before rounding, so a tune of -0.02 passes it and is written as tune=0. An end counts only
    // between the start and the sample's 2000 frames: 1999 gives end=1998, but 2000 gives nothing,
    // nor does 400 with a start of 500. A loop may reach frame 2000, but must end after it starts.
    const std::pair<smp::Zone, const char*> cases[] = {
        { zone ([] (smp::Zone& z) { z.tune = 0.004f; }), " loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.tune = 13.5f; }), " tune=14 loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.tune = -0.02f; z.gain = 0.005f; z.pan = 0.0005f; }), " tune=0 loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.gain = 3.25f; z.pan = 1.0f; }), " volume=3.25 pan=100 loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.end = 2000; }), " loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.start = 500; z.end = 400; }), " offset=500 loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.end = 1999; }), " end=1998 loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.loop = smp::loopmode::untilRelease; z.ls = 0; z.le = 2000; }), " loop_mode=loop_sustain loop_start=0 loop_end=1999" },
        { zone ([] (smp::Zone& z) { z.loop = smp::loopmode::loop; z.ls = 600; z.le = 500; }), " loop_mode=no_loop" },
        { zone ([] (smp::Zone& z) { z.rr = 2; }), " loop_mode=no_loop seq_length=2 seq_position=2" },
        // The float nearest 0.001 lies just above it; the one nearest 0.01 just below.
        { zone ([] (smp::Zone& z) { z.pan = 0.001f; z.gain = 0.01f; z.tune = 0.01f; }), " pan=0 loop_mode=no_loop" },
    };

    for (const auto& [z, expected] : cases)
        EXPECT_EQ (regionTail (z), juce::String (expected));

    // One-shot layers carry no loop opcode on their regions.
    EXPECT_EQ (regionTail (zone ([] (smp::Zone& z) { z.loop = smp::loopmode::loop; z.ls = 0; z.le = 100; }), true), "");
}

TEST (SfzWriter, PathsAreRelativeOnlyInsideTheFilesFolder)
{
    TempFolder tmp { "morvin-sfz" };
    const auto file = tmp.dir.getChildFile ("Kit.sfz");
    const auto inside = tmp.dir.getChildFile ("Kit Samples").getChildFile ("Snare.wav");

    smp::Instrument inst;
    inst.zones.push_back (makeZone (makeSample (inside.getFullPathName(), 10), 0, 0, 0, 0));
    inst.zones.push_back (makeZone (makeSample ("/elsewhere/Kick.wav", 10), 0, 1, 1, 1));
    inst.zones.push_back (makeZone (makeSample ("factory:pad:60", 10), 0, 2, 2, 2));
    inst.zones.push_back (makeZone (makeSample ("factory:pad:62", 10), 0, 3, 3, 3));

    juce::StringPairArray renames (false);
    // Only the sound at key 62 gets a file to refer to. The other one has no entry here, so its
    // zone is left out of the text.
    renames.set ("factory:pad:62", tmp.dir.getChildFile ("Kit Samples").getChildFile ("Pad D3.wav").getFullPathName());

    const auto text = smp::sfzText (inst, file, renames);
    EXPECT_TRUE (text.contains ("sample=Kit Samples/Snare.wav lokey=0 "));
    EXPECT_TRUE (text.contains ("sample=/elsewhere/Kick.wav lokey=1 "));
    EXPECT_FALSE (text.contains ("factory:"));
    EXPECT_TRUE (text.contains ("sample=Kit Samples/Pad D3.wav lokey=3 "));
}

TEST (SfzWriter, LineBreaksInNamesCannotStartNewLines)
{
    smp::Instrument inst;
    inst.name = "Evil\r\n<region> sample=x.wav";
    inst.layers[1].name = "Two\nlines";
    inst.zones.push_back (makeZone (makeSample ("/a/b\nc.wav", 10), 1, 0, 0, 0));

    const auto text = smp::sfzText (inst, {}, {});
    juce::StringArray lines;
    lines.addLines (text);

    // Header, blank line, group, envelope, region and the empty string JUCE adds after the final
    // newline make six. A break that got through from a name or path would raise the count. Each
    // break character turns into one space, so CR LF leaves two.
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "// Evil  <region> sample=x.wav - exported from Morvin Sampler");
    EXPECT_EQ (lines[2], "<group> // Two lines");
    EXPECT_TRUE (lines[4].startsWith ("<region> sample=/a/b c.wav lokey=0"));
}

TEST (SfzWriter, AFailedWriteKeepsTheOldFile)
{
    TempFolder tmp { "morvin-sfz" };
    // The target's name is legal, but the temporary file beside it would be too long.
    const auto file = tmp.dir.getChildFile (juce::String::repeatedString ("n", 246) + ".sfz");
    // appendText writes straight into the file. replaceWithText would itself go through a
    // temporary file and fail on this name of 250 characters.
    ASSERT_TRUE (file.appendText ("old"));

    smp::Instrument inst;
    EXPECT_FALSE (smp::writeSfz (inst, file, {}));
    EXPECT_EQ (bytesOf (file), "old");

    EXPECT_FALSE (smp::writeSfz (inst, tmp.dir.getChildFile ("no such folder").getChildFile ("x.sfz"), {}));
    EXPECT_FALSE (smp::writeSfz (inst, tmp.dir, {}));
    EXPECT_TRUE (tmp.dir.isDirectory());
}
