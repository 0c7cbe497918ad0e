/*
 * Feeds small presets, written as XML text, to smp::importDecent and checks the instrument it
 * fills, the layers it forms and the messages it gives on failure. A test hands a whole preset to
 * import, only the sample elements to importSamples, or one sample's attributes to one; each
 * narrower helper goes through the wider one and ends in a file in the temporary folder. The
 * recording loader takes the place of real audio loading: its missing and refused sets must be
 * filled before an import, and its asked list is read afterwards. Instrument, error text and asked
 * paths carry over between the imports of one test.
 */
#include "model/DecentImport.h"
#include "model/ImportText.h"

#include "RecordingLoader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using morvin_test::RecordingLoader;
    using morvin_test::TempFolder;

    // GoogleTest builds a new object of this fixture for each TEST_F, so no zones, layers or
    // recorded paths pass from one test to the next.
    struct DecentImport : ::testing::Test
    {
        TempFolder tmp { "decent-import" };
        RecordingLoader samples;
        smp::Instrument inst;
        juce::String error;

        // Only forms a path and creates nothing; import does the writing, and the size test fills
        // its file by hand.
        juce::File file (const juce::String& name = "Keys.dspreset") const { return tmp.dir.getChildFile (name); }

        // The file name matters as much as the text: it gives the instrument its name, can name a
        // lone layer, and appears in the error messages.
        bool import (const juce::String& text, const juce::String& name = "Keys.dspreset")
        {
            return smp::importDecent (morvin_test::writeBytes (file (name), text), inst, samples.loader(), error);
        }

        // A preset of one group holding the given sample elements.
        bool importSamples (const juce::String& samplesXml, const juce::String& groupAttributes = {},
                            const juce::String& groupsAttributes = {})
        {
            // The two attribute strings land inside the opening tags, so a caller decides what the
            // samples can inherit from each level. With a single group the zones all end up on
            // layer 0.
            return import ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler>\n"
                           "  <groups " + groupsAttributes + ">\n    <group " + groupAttributes + ">\n"
                           + samplesXml + "\n    </group>\n  </groups>\n</DecentSampler>\n");
        }

        // The single zone a sample element with these attributes gives.
        smp::Zone one (const juce::String& attributes)
        {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns a Zone. EXPECT only records the failure, so the empty check below is needed
            // to keep zones[0] from being read out of range.
            EXPECT_TRUE (importSamples ("<sample path=\"a.wav\" " + attributes + "/>")) << error;
            EXPECT_EQ (inst.zones.size(), 1u);
            return inst.zones.empty() ? smp::Zone() : inst.zones[0];
        }

        // Gives the full path the loader should be asked for when a preset names a file relative
        // to its own folder.
        juce::String path (const juce::String& relative) const { return tmp.dir.getChildFile (relative).getFullPathName(); }
    };

    // Each group holds exactly one sample, g0.wav upward, so the zone count equals the group
    // count. Named groups are called Mic 1, Mic 2 and so on; unnamed ones carry no name attribute
    // at all.
    juce::String groupsOf (int count, bool named)
    {
        juce::String xml ("<DecentSampler><groups>");

        for (int g = 0; g < count; ++g)
            xml << "<group" << (named ? " name=\"Mic " + juce::String (g + 1) + "\"" : juce::String())
                << "><sample path=\"g" << g << ".wav\"/></group>";

        return xml + "</groups></DecentSampler>";
    }
} // namespace

TEST_F (DecentImport, GroupsBecomeLayersWhenThereAreTwoToEight)
{
    // The first group's two samples must share layer 0. The second group has no name and the third
    // an empty one; both fall back to their position counted from 1.
    ASSERT_TRUE (import ("<DecentSampler><groups>"
                         "<group name=\"Close\"><sample path=\"c1.wav\"/><sample path=\"c2.wav\"/></group>"
                         "<group><sample path=\"r.wav\"/></group>"
                         "<group name=\"\"><sample path=\"a.wav\"/></group>"
                         "</groups></DecentSampler>", "Piano.dspreset")) << error;

    EXPECT_EQ (inst.name, "Piano");
    ASSERT_EQ (inst.zones.size(), 4u);
    EXPECT_EQ (inst.zones[0].layer, 0);
    EXPECT_EQ (inst.zones[1].layer, 0);
    EXPECT_EQ (inst.zones[2].layer, 1);
    EXPECT_EQ (inst.zones[3].layer, 2);
    EXPECT_EQ (inst.layers[0].name, "Close");
    EXPECT_EQ (inst.layers[1].name, "Group 2");
    EXPECT_EQ (inst.layers[2].name, "Group 3");

    // One and nine lie just outside the range that spreads, so one layer takes everything. The
    // single group is unnamed and the layer gets the file's name; the nine are named, and Mic 1
    // wins.
    for (int count : { 1, 9 })
    {
        ASSERT_TRUE (import (groupsOf (count, count == 9), "Room.dspreset")) << count;
        ASSERT_EQ (inst.zones.size(), (size_t) count);

        for (const auto& z : inst.zones)
            EXPECT_EQ (z.layer, 0) << count << " groups";

        // Only the first group names the shared layer.
        EXPECT_EQ (inst.layers[0].name, count == 9 ? "Mic 1" : "Room") << count;
    }

    // Every child of "groups" counts towards spreading, whatever its tag.
    ASSERT_TRUE (import ("<DecentSampler><groups><group><sample path=\"a.wav\"/></group><other/></groups></DecentSampler>",
                         "Two.dspreset"));
    // One group plus one other child makes two, so the unnamed layer is called Group 1. Counted as
    // a lone group, it would have been called Two, after the file.
    EXPECT_EQ (inst.layers[0].name, "Group 1");
}

TEST_F (DecentImport, AttributesInheritFromGroupThenGroups)
{
    // The three samples share the same parents and differ only in their own attributes. The search
    // goes from sample to group to groups and stops at the first element that has the attribute.
    ASSERT_TRUE (importSamples ("<sample path=\"a.wav\"/>"
                                "<sample path=\"b.wav\" loNote=\"40\" tuning=\"1\"/>"
                                "<sample path=\"c.wav\" hiNote=\"\" pan=\"\"/>",
                                "loNote=\"20\" hiNote=\"90\" seqPosition=\"2\"",
                                "loNote=\"10\" hiNote=\"100\" rootNote=\"50\" tuning=\"-0.5\" pan=\"25\" volume=\"0.5\"")) << error;

    ASSERT_EQ (inst.zones.size(), 3u);
    const auto& a = inst.zones[0];
    const auto& b = inst.zones[1];
    const auto& c = inst.zones[2];

    EXPECT_EQ (a.lo, 20);              // group over groups
    EXPECT_EQ (a.hi, 90);
    EXPECT_EQ (a.root, 50);            // from groups
    // Tuning is multiplied by 100 on the way in, so -0.5 becomes -50, and pan is divided by 100,
    // so 25 becomes 0.25.
    EXPECT_FLOAT_EQ (a.tune, -50.0f);
    EXPECT_FLOAT_EQ (a.pan, 0.25f);
    EXPECT_EQ (a.rr, 2);
    // If the outer volume of 0.5 were inherited, the gain would be about -6.02 here.
    EXPECT_FLOAT_EQ (a.gain, 0.0f);    // volume is the sample's own only

    EXPECT_EQ (b.lo, 40);              // sample over group
    EXPECT_FLOAT_EQ (b.tune, 100.0f);

    // An empty attribute on the sample hides the inherited one and counts as absent.
    EXPECT_EQ (c.hi, 127);
    // The outer pan of 25 would show up as 0.25 if the empty value let it through.
    EXPECT_FLOAT_EQ (c.pan, 0.0f);
}

TEST_F (DecentImport, Volumes)
{
    struct Case { const char* volume; float db; };
    // With a dB suffix, in either case and with spaces around it, the number is taken as decibels;
    // a bare number is a linear factor, so 0.5 gives 20 * log10 (0.5) = -6.0206. Results are held
    // to -60 to 24, which is where 40dB and a factor of 0 end up. Empty and non-finite values give
    // 0 dB, while a word without digits ends like a factor of 0.
    const Case cases[] {
        { "-6dB", -6.0f }, { "0.5", -6.0206f }, { "0", -60.0f }, { "12dB", 12.0f }, { "40dB", 24.0f },
        { "3db", 3.0f }, { "-6 DB", -6.0f }, { " -3dB ", -3.0f }, { "dB", 0.0f }, { "1", 0.0f },
        { "2", 6.0206f }, { "-100dB", -60.0f }, { "-1", -60.0f }, { "0.00001", -60.0f },
        { "nan", 0.0f }, { "infdB", 0.0f }, { "1e999", 0.0f }, { "", 0.0f }, { "loud", -60.0f },
    };

    // The table is rounded to four decimals, so an exact comparison would fail on values such as
    // -6.0206.
    for (const auto& c : cases)
        EXPECT_NEAR (one ("volume=\"" + juce::String (c.volume) + "\"").gain, c.db, 1.0e-3) << c.volume;
}

TEST_F (DecentImport, ZoneAttributes)
{
    struct Case { const char* attributes; int lo, hi, root, lovel, hivel; float tune, pan; int start, end, rr; };
    // Each row is imported on its own, and what it does not set must come out at the default.
    // Inverted ranges collapse onto their lower bound: loNote 90 with hiNote 30 gives 90 to 90,
    // and loVel 100 with hiVel 20 gives 100 to 100. Velocities are held to 1 to 127, so 0 becomes
    // 1 and 300 becomes 127.
    const Case cases[] {
        { "", 0, 127, 60, 1, 127, 0, 0, 0, 0, 0 },
        { "loNote=\"36\" hiNote=\"48\" rootNote=\"40\" loVel=\"64\" hiVel=\"100\"", 36, 48, 40, 64, 100, 0, 0, 0, 0, 0 },
        { "loNote=\"90\" hiNote=\"30\" loVel=\"0\" hiVel=\"300\"", 90, 90, 60, 1, 127, 0, 0, 0, 0, 0 },
        { "loVel=\"100\" hiVel=\"20\" rootNote=\"-5\"", 0, 127, 0, 100, 100, 0, 0, 0, 0, 0 },
        { "tuning=\"0.5\" pan=\"-150\"", 0, 127, 60, 1, 127, 50, -1, 0, 0, 0 },
        { "tuning=\"15\" pan=\"40\"", 0, 127, 60, 1, 127, 1200, 0.4f, 0, 0, 0 },
        { "tuning=\"nan\" pan=\"inf\"", 0, 127, 60, 1, 127, 0, 0, 0, 0, 0 },
        { "start=\"100\" end=\"999\" seqPosition=\"3\"", 0, 127, 60, 1, 127, 0, 0, 100, 1000, 3 },
        { "start=\"99999999999\" end=\"2147483647\" seqPosition=\"100\"", 0, 127, 60, 1, 127, 0, 0, 1000, 1000, 64 },
        { "start=\"-4\" end=\"-1\" seqPosition=\"-2\"", 0, 127, 60, 1, 127, 0, 0, 0, 0, 0 },
        { "rootNote=\"60.7\" loNote=\"+12\"", 12, 127, 60, 1, 127, 0, 0, 0, 0, 0 },
        { "rootnote=\"40\" LONOTE=\"40\"", 0, 127, 60, 1, 127, 0, 0, 0, 0, 0 },   // attribute names are exact
    };

    for (const auto& c : cases)
    {
        const auto z = one (c.attributes);
        EXPECT_EQ (z.lo, c.lo) << c.attributes;
        EXPECT_EQ (z.hi, c.hi) << c.attributes;
        // Fractions are cut off and not rounded, so rootNote 60.7 gives 60. A value of -5 is
        // raised to 0.
        EXPECT_EQ (z.root, c.root) << c.attributes;
        EXPECT_EQ (z.lovel, c.lovel) << c.attributes;
        EXPECT_EQ (z.hivel, c.hivel) << c.attributes;
        // A tuning of 0.5 gives 50; 15 would give 1500 and is cut to 1200. Not-a-number leaves the
        // default of 0.
        EXPECT_FLOAT_EQ (z.tune, c.tune) << c.attributes;
        // A pan of -150 would be -1.5 and is held at -1; an infinite one counts as absent instead
        // of going to the edge.
        EXPECT_FLOAT_EQ (z.pan, c.pan) << c.attributes;
        // The loader's sample is 1000 frames long, and start may not pass that. The value
        // 99999999999 does not fit in 32 bits and must still end at 1000, not wrap to some other
        // number; -4 becomes 0.
        EXPECT_EQ (z.start, c.start) << c.attributes;
        // The preset names the last frame, while the zone stores one past it, so 999 becomes 1000.
        // Adding one to 2147483647 would overflow an int, yet the result must be the sample's
        // length; -1 gives 0.
        EXPECT_EQ (z.end, c.end) << c.attributes;
        // Positions are held to 0 to 64, so 100 becomes 64 and -2 becomes 0.
        EXPECT_EQ (z.rr, c.rr) << c.attributes;
    }
}

TEST_F (DecentImport, Loops)
{
    namespace loopmode = smp::loopmode;
    struct Case { const char* attributes; int loop, ls, le, xfade; };
    // Only the exact texts "true" and "1" switch a loop on; "yes" and "TRUE" do not. While the
    // loop is off its points stay 0, even where the preset gives them.
    const Case cases[] {
        { "", loopmode::off, 0, 0, 0 },
        { "loopEnabled=\"true\"", loopmode::loop, 0, 1000, 0 },      // up to the sample's last frame
        { "loopEnabled=\"1\" loopStart=\"100\" loopEnd=\"199\" loopCrossfade=\"50\"", loopmode::loop, 100, 200, 50 },
        { "loopEnabled=\"yes\" loopStart=\"100\" loopEnd=\"199\"", loopmode::off, 0, 0, 0 },
        { "loopEnabled=\"TRUE\"", loopmode::off, 0, 0, 0 },
        { "loopEnabled=\"false\" loopStart=\"100\"", loopmode::off, 0, 0, 0 },
        { "loopEnabled=\"true\" loopStart=\"5000\" loopEnd=\"2147483647\" loopCrossfade=\"100000\"", loopmode::loop, 1000, 1000, 65536 },
        { "loopEnabled=\"true\" loopEnd=\"-1\" loopCrossfade=\"-3\"", loopmode::loop, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto z = one (c.attributes);
        EXPECT_EQ (z.loop, c.loop) << c.attributes;
        EXPECT_EQ (z.ls, c.ls) << c.attributes;
        // As with end, the stored value is one past the named frame: 199 becomes 200. An absent
        // loopEnd means the whole sample, 1000, but a given -1 is used as it stands and becomes 0.
        EXPECT_EQ (z.le, c.le) << c.attributes;
        // The crossfade has its own range of 0 to 65536 and is not cut to the loop's length:
        // 100000 becomes 65536 even in the row whose loop starts and ends at 1000.
        EXPECT_EQ (z.xfade, c.xfade) << c.attributes;
    }

    // Loops inherit too.
    ASSERT_TRUE (importSamples ("<sample path=\"a.wav\"/><sample path=\"b.wav\" loopEnabled=\"false\"/>",
                                "loopStart=\"10\"", "loopEnabled=\"true\" loopEnd=\"99\""));
    // The first sample gathers its loop from two levels: enabled and end from groups, start from
    // the group. The second sample's own "false" beats the inherited "true".
    EXPECT_EQ (inst.zones[0].loop, 1);
    EXPECT_EQ (inst.zones[0].ls, 10);
    EXPECT_EQ (inst.zones[0].le, 100);
    EXPECT_EQ (inst.zones[1].loop, 0);
}

TEST_F (DecentImport, MissingSamplesKeepTheirZones)
{
    // A missing file still gives a sample, flagged as missing, and so a zone. A refused one, as in
    // SamplePaths, gives no zone at all.
    samples.missing.insert ("gone.wav");
    ASSERT_TRUE (importSamples ("<sample path=\"gone.wav\" start=\"5000\" end=\"9999\" loopEnabled=\"true\"/>")) << error;

    const auto& z = inst.zones.at (0);
    EXPECT_TRUE (z.sample->missing);
    EXPECT_EQ (z.start, 5000);     // the length is unknown, so nothing is cut
    EXPECT_EQ (z.end, 10000);
    // Without loopEnd the loop would run to the sample's last frame, but with no known length
    // there is none to use, so the value stays 0.
    EXPECT_EQ (z.le, 0);
}

TEST_F (DecentImport, EnvelopesComeFromGroupThenGroups)
{
    // Two groups make two layers, so each group's envelope can be checked by itself.
    ASSERT_TRUE (import ("<DecentSampler><groups attack=\"0.5\" sustain=\"0.7\">"
                         "<group release=\"2\" decay=\"30\"><sample path=\"a.wav\" attack=\"9\"/></group>"
                         "<group sustain=\"1.5\" release=\"nan\"><sample path=\"b.wav\"/></group>"
                         "</groups></DecentSampler>")) << error;

    const auto& a = inst.layers[0].ampEnv;
    EXPECT_FLOAT_EQ (a.a, 0.5f);      // a sample's own envelope does not reach the layer
    // The group's decay of 30 is cut to the upper limit of 20.
    EXPECT_FLOAT_EQ (a.d, 20.0f);
    EXPECT_FLOAT_EQ (a.s, 0.7f);
    EXPECT_FLOAT_EQ (a.r, 2.0f);

    const auto& b = inst.layers[1].ampEnv;
    EXPECT_FLOAT_EQ (b.a, 0.5f);
    // The group's 1.5 replaces the outer 0.7 first and is then cut to 1.
    EXPECT_FLOAT_EQ (b.s, 1.0f);
    EXPECT_FLOAT_EQ (b.r, 0.15f);     // not a number: the default stays

    // On a shared layer a later group's values replace an earlier one's.
    juce::String nine ("<DecentSampler><groups>");

    // Nine is one more than can spread, so all groups write to layer 0. The releases run from 1 to
    // 9 in document order, and 9 is left standing.
    for (int g = 0; g < 9; ++g)
        nine << "<group release=\"" << (g + 1) << "\"><sample path=\"a.wav\"/></group>";

    ASSERT_TRUE (import (nine + "</groups></DecentSampler>"));
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.r, 9.0f);
}

TEST_F (DecentImport, SamplePaths)
{
    samples.refused.insert ("refused.wav");

    // The group carries a path of its own, which would turn up for the two samples without a
    // usable one if paths were inherited.
    ASSERT_TRUE (importSamples ("<sample path=\"Samples\\Piano C3.wav\"/>"
                                "<sample path=\"../Shared/Hat.wav\"/>"
                                "<sample path=\"/abs/Kick.wav\"/>"
                                "<sample path=\"~/Snare.wav\"/>"
                                "<sample path=\"\"/>"
                                "<sample rootNote=\"60\"/>"
                                "<sample path=\"refused.wav\"/>",
                                "path=\"inherited.wav\"")) << error;

    // Backslashes become slashes, and a leading ".." steps out of the preset's folder. Absolute
    // and "~" paths reach the loader as written, in the order of the document.
    const std::vector<juce::String> want {
        path ("Samples/Piano C3.wav"),
        tmp.dir.getParentDirectory().getChildFile ("Shared/Hat.wav").getFullPathName(),
        "/abs/Kick.wav",
        "~/Snare.wav",
        path ("refused.wav"),
    };

    EXPECT_EQ (samples.asked, want);    // a path is never inherited
    // Of seven elements, two have no path and never reach the loader, and one is asked for but
    // refused, which leaves 7 - 2 - 1 = 4 zones.
    EXPECT_EQ (inst.zones.size(), 4u);
}

TEST_F (DecentImport, TagsCompareWithoutCase)
{
    ASSERT_TRUE (import ("<decentsampler><GROUPS><Group><SAMPLE path=\"a.wav\" rootNote=\"48\"/></Group></GROUPS></decentsampler>"))
        << error;
    ASSERT_EQ (inst.zones.size(), 1u);
    // The default root is 60, so 48 shows that the attributes of the upper-case element were read
    // too.
    EXPECT_EQ (inst.zones[0].root, 48);
}

TEST_F (DecentImport, FailuresNameTheFileAndLeaveTheTarget)
{
    // Known contents set beforehand let every case below prove that a failed import leaves the
    // caller's instrument as it was.
    inst.name = "Before";
    inst.zones.resize (2);

    const auto expectFailure = [&] (const juce::String& text, const juce::String& message)
    {
        // Without this, the message of the previous case could satisfy the comparison.
        error.clear();
        EXPECT_FALSE (import (text, "Strings.dspreset"));
        EXPECT_EQ (error, message) << text;
        EXPECT_EQ (inst.name, "Before");
        EXPECT_EQ (inst.zones.size(), 2u);
    };

    // Empty text, text that is not XML, unclosed XML and a foreign root element all share this one
    // message.
    const juce::String notPreset ("Strings.dspreset is not a Decent Sampler preset");
    expectFailure ("", notPreset);
    expectFailure ("not xml at all", notPreset);
    expectFailure ("<DecentSampler><groups>", notPreset);
    expectFailure ("<SampleQuarn><groups/></SampleQuarn>", notPreset);
    expectFailure ("<DecentSampler><ui/></DecentSampler>", "No sample groups in Strings.dspreset");

    samples.refused.insert ("gone.wav");
    // None of the three samples can give a zone: one is refused, one has no path, and one lies
    // directly under groups instead of in a group. An import that ends with no zones counts as a
    // failure.
    expectFailure ("<DecentSampler><groups><group><sample path=\"gone.wav\"/><sample/></group>"
                   "<sample path=\"stray.wav\"/></groups></DecentSampler>",
                   "No samples in Strings.dspreset");
    expectFailure ("<DecentSampler><groups/></DecentSampler>", "No samples in Strings.dspreset");

    // Over all the cases above only one path was ever asked for, so the stray sample outside a
    // group never reached the loader.
    EXPECT_EQ (samples.asked, std::vector<juce::String> { path ("gone.wav") });
}

TEST_F (DecentImport, HostileFilesAreRefusedWithoutHarm)
{
    inst.name = "Before";

    // Nesting deep enough to exhaust the XML reader's stack.
    juce::MemoryOutputStream deep;
    // This start holds a complete group with a sample, so the refusal cannot come from a lack of
    // samples.
    deep << "<DecentSampler><groups><group><sample path=\"a.wav\"/></group></groups>";

    for (int i = 0; i < 200000; ++i)
        deep << "<a>";

    EXPECT_FALSE (import (deep.toString()));
    EXPECT_EQ (error, "Keys.dspreset is not a Decent Sampler preset");

    // Entities that expand exponentially.
    juce::String laughs ("<?xml version=\"1.0\"?>\n<!DOCTYPE DecentSampler [\n<!ENTITY a \"aaaaaaaaaa\">\n");

    // Each entity from b to k refers four times to the one before it. With ten characters in a,
    // fully expanding k would give 10 * 4^10 = 10,485,760 characters.
    for (char c = 'b'; c <= 'k'; ++c)
        laughs << "<!ENTITY " << juce::String::charToString (c) << " \""
               << juce::String ("&") + juce::String::charToString (c - 1) + ";" + "&" + juce::String::charToString (c - 1) + ";&"
                      + juce::String::charToString (c - 1) + ";&" + juce::String::charToString (c - 1) + ";"
               << "\">\n";

    laughs << "]>\n<DecentSampler><groups><group name=\"&k;\"><sample path=\"a.wav\"/></group></groups></DecentSampler>";
    EXPECT_FALSE (import (laughs));
    EXPECT_EQ (error, "Keys.dspreset is not a Decent Sampler preset");

    // Too large to read at all.
    juce::MemoryOutputStream big;
    big << "<DecentSampler><groups><group>";

    // Stops as soon as the data is larger than the limit. The closing tags added afterwards make
    // it well-formed, so its size is the only reason left to refuse it.
    while (big.getDataSize() <= (size_t) smp::maxImportBytes)
        big << "<sample path=\"a.wav\" rootNote=\"60\" loNote=\"0\" hiNote=\"127\"/>\n";

    big << "</group></groups></DecentSampler>";
    file ("Big.dspreset").replaceWithData (big.getData(), big.getDataSize());
    EXPECT_FALSE (smp::importDecent (file ("Big.dspreset"), inst, samples.loader(), error));
    EXPECT_TRUE (error.contains ("Big.dspreset")) << error;
    EXPECT_TRUE (error.contains ("16 MB")) << error;

    EXPECT_EQ (inst.name, "Before");
    // The loader was never called, so all three files were turned away before any sample was
    // loaded.
    EXPECT_TRUE (samples.asked.empty());

    // Quoted ">" and comments do not upset the nesting check.
    ASSERT_TRUE (import ("<!-- <a><a><a> --><DecentSampler><groups><group name=\"a > b\"><![CDATA[<x>]]>"
                         "<sample path=\"a.wav\"/></group></groups></DecentSampler>")) << error;
    // The name arrives whole, so the ">" inside the quotes did not end the tag.
    EXPECT_EQ (inst.layers[0].name, "a > b");
}

TEST_F (DecentImport, RealWorldPreset)
{
    // A typical hand-written preset: a UI and effects the reader does not
    // use, dB and linear volumes, two mic groups with inherited envelopes and
    // ranges, round-robin takes and a looped pad.
    const juce::String text (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<DecentSampler minVersion=\"1.0.0\">\r\n"
        "  <ui width=\"812\" height=\"375\">\r\n"
        "    <tab name=\"main\"><labeled-knob x=\"10\" y=\"10\" label=\"Tone\" parameterName=\"Tone\"/></tab>\r\n"
        "  </ui>\r\n"
        "  <groups attack=\"0.001\" decay=\"1\" sustain=\"1\" release=\"0.4\" volume=\"-3dB\">\r\n"
        "    <!-- close mics -->\r\n"
        "    <group name=\"Close\" volume=\"0.8\" loVel=\"1\" hiVel=\"127\">\r\n"
        "      <sample path=\"Samples/Close C2 rr1.wav\" rootNote=\"36\" loNote=\"30\" hiNote=\"41\" seqPosition=\"1\" volume=\"-1.5dB\"/>\r\n"
        "      <sample path=\"Samples/Close C2 rr2.wav\" rootNote=\"36\" loNote=\"30\" hiNote=\"41\" seqPosition=\"2\" volume=\"0.5\"/>\r\n"
        "      <sample path=\"Samples/Close C3.wav\" rootNote=\"48\" loNote=\"42\" hiNote=\"53\"/>\r\n"
        "    </group>\r\n"
        "    <group name=\"Pad\" release=\"3\" loopEnabled=\"true\" loopCrossfade=\"200\">\r\n"
        "      <sample path=\"Samples\\Pad.wav\" rootNote=\"60\" loopStart=\"100\" loopEnd=\"899\" tuning=\"-0.1\"/>\r\n"
        "    </group>\r\n"
        "  </groups>\r\n"
        "  <effects><effect type=\"reverb\" wetLevel=\"0.3\"/></effects>\r\n"
        "</DecentSampler>");

    ASSERT_TRUE (import (text, "Upright.dspreset")) << error;
    ASSERT_EQ (inst.zones.size(), 4u);

    struct Want { int layer, lo, hi, root, rr, loop; float gain; };
    // Only a sample's own volume counts: -1.5dB is taken as it is and 0.5 becomes -6.0206. The
    // other two zones stay at 0, although the group's 0.8 and the outer -3dB stand above them.
    const Want want[] {
        { 0, 30, 41, 36, 1, 0, -1.5f }, { 0, 30, 41, 36, 2, 0, -6.0206f },
        { 0, 42, 53, 48, 0, 0, 0.0f }, { 1, 0, 127, 60, 0, 1, 0.0f },
    };

    // The fixed count of 4 relies on the ASSERT above, which ends the test if there are fewer
    // zones to index.
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& z = inst.zones[i];
        EXPECT_EQ (z.layer, want[i].layer) << i;
        EXPECT_EQ (z.lo, want[i].lo) << i;
        EXPECT_EQ (z.hi, want[i].hi) << i;
        EXPECT_EQ (z.root, want[i].root) << i;
        EXPECT_EQ (z.rr, want[i].rr) << i;
        EXPECT_EQ (z.loop, want[i].loop) << i;
        EXPECT_NEAR (z.gain, want[i].gain, 1.0e-3) << i;
    }

    EXPECT_EQ (inst.zones[3].ls, 100);
    EXPECT_EQ (inst.zones[3].le, 900);
    EXPECT_EQ (inst.zones[3].xfade, 200);
    // The product of -0.1 and 100 need not be exact in floating point, hence the small tolerance.
    EXPECT_NEAR (inst.zones[3].tune, -10.0f, 1.0e-4);
    EXPECT_EQ (inst.layers[0].name, "Close");
    EXPECT_EQ (inst.layers[1].name, "Pad");
    // The first group sets no release and takes the outer 0.4. The second has its own 3 but still
    // takes its attack from groups.
    EXPECT_FLOAT_EQ (inst.layers[0].ampEnv.r, 0.4f);
    EXPECT_FLOAT_EQ (inst.layers[1].ampEnv.r, 3.0f);
    EXPECT_FLOAT_EQ (inst.layers[1].ampEnv.a, 0.001f);
    // Samples are asked for in document order, so index 3 is the pad, whose backslash must have
    // become a slash.
    EXPECT_EQ (samples.asked[3], path ("Samples/Pad.wav"));
}
