/*
 * Checks that an instrument written as XML reads back the same, that out-of-range or unreadable
 * numbers turn into defined values, and that a guard refuses XML text before the parser sees it.
 * Most tests build an instrument or a text, pass it through toXml or fromXml and compare fields.
 * Samples come from a fake loader that hands out shared objects by path and notes each request, so
 * nothing is read from disk. Zones are compared by sample pointer, hence a round trip only matches
 * when the reader uses the loader the original was filled from.
 */
#include "model/InstrumentFile.h"
#include "model/StoredPath.h"
#include "model/XmlGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace
{
    smp::SamplePtr makeSample (const juce::String& path, int frames, bool missing = false)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->path = path;
        // A path without a slash, such as "factory:kick", is kept whole as the name.
        s->name = path.fromLastOccurrenceOf ("/", false, false);
        s->missing = missing;
        // A missing sample has no frames, whatever length was asked for. The zone tests use this
        // to show that positions are not cut to the length of a placeholder.
        s->buffer.setSize (1, missing ? 0 : frames);
        s->buffer.clear();
        return s;
    }

    // Gives the samples it was made with by path, records every request and
    // has no answer for paths it does not know.
    struct FakeLoader
    {
        std::map<juce::String, smp::SamplePtr> samples;
        juce::StringArray asked;

        smp::SampleLoader loader()
        {
            // The function refers to this object, so the FakeLoader must outlive every use of it.
            // Asking twice for a path gives the same pointer both times and adds two entries to
            // the list.
            return [this] (const juce::String& path) -> smp::SamplePtr
            {
                asked.add (path);
                auto it = samples.find (path);
                return it != samples.end() ? it->second : nullptr;
            };
        }
    };

    // Parses `text` and reads it with `loader`.
    smp::Instrument readText (const juce::String& text, const smp::SampleLoader& loader = {},
                              const juce::File& base = {})
    {
        smp::Instrument inst;
        auto xml = juce::parseXML (text);
        // The fatal ASSERT macros need a function that returns nothing, so a bad text is only
        // recorded as a failure here and the caller gets a default instrument.
        EXPECT_NE (xml, nullptr) << text;

        if (xml != nullptr)
        {
            EXPECT_TRUE (smp::fromXml (*xml, inst, loader, base));
        }

        return inst;
    }

    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        // The names stay in the order the element holds them, so comparing the joined text checks
        // the order of the attributes as well as their presence.
        juce::StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names;
    }

    void expectEnvEq (const smp::Env& a, const smp::Env& b)
    {
        EXPECT_EQ (a.a, b.a);
        EXPECT_EQ (a.d, b.d);
        EXPECT_EQ (a.s, b.s);
        EXPECT_EQ (a.r, b.r);
    }

    // Floats are compared exactly on purpose: the text must hold enough digits to give back the
    // very same float. Sizes of the fixed tables are taken from the first instrument.
    void expectInstrumentsEqual (const smp::Instrument& a, const smp::Instrument& b)
    {
        EXPECT_EQ (a.name, b.name);
        EXPECT_EQ (a.poly, b.poly);
        EXPECT_EQ (a.bend, b.bend);
        EXPECT_EQ (a.mono, b.mono);
        EXPECT_EQ (a.legato, b.legato);
        EXPECT_EQ (a.mpe, b.mpe);
        EXPECT_EQ (a.glide, b.glide);

        for (size_t i = 0; i < a.macroNames.size(); ++i)
            EXPECT_EQ (a.macroNames[i], b.macroNames[i]);

        for (size_t i = 0; i < a.lfos.size(); ++i)
        {
            EXPECT_EQ (a.lfos[i].shape, b.lfos[i].shape);
            EXPECT_EQ (a.lfos[i].rate, b.lfos[i].rate);
            EXPECT_EQ (a.lfos[i].sync, b.lfos[i].sync);
            EXPECT_EQ (a.lfos[i].retrig, b.lfos[i].retrig);
        }

        expectEnvEq (a.modEnv, b.modEnv);

        for (size_t i = 0; i < a.mods.size(); ++i)
        {
            EXPECT_EQ (a.mods[i].src, b.mods[i].src) << "row " << i;
            EXPECT_EQ (a.mods[i].dst, b.mods[i].dst) << "row " << i;
            EXPECT_EQ (a.mods[i].amt, b.mods[i].amt) << "row " << i;
        }

        for (size_t i = 0; i < a.fx.size(); ++i)
        {
            EXPECT_EQ (a.fx[i].type, b.fx[i].type);

            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ (a.fx[i].p[k], b.fx[i].p[k]);
        }

        for (size_t i = 0; i < a.layers.size(); ++i)
        {
            const auto& x = a.layers[i];
            const auto& y = b.layers[i];
            SCOPED_TRACE ("layer " + std::to_string (i));
            EXPECT_EQ (x.name, y.name);
            EXPECT_EQ (x.mode, y.mode);
            EXPECT_EQ (x.oneShot, y.oneShot);
            EXPECT_EQ (x.speed, y.speed);
            EXPECT_EQ (x.sync, y.sync);
            EXPECT_EQ (x.grain, y.grain);
            EXPECT_EQ (x.semi, y.semi);
            EXPECT_EQ (x.fine, y.fine);
            EXPECT_EQ (x.pan, y.pan);
            EXPECT_EQ (x.filter, y.filter);
            EXPECT_EQ (x.cutoff, y.cutoff);
            EXPECT_EQ (x.res, y.res);
            EXPECT_EQ (x.fEnv, y.fEnv);
            EXPECT_EQ (x.keyTrack, y.keyTrack);
            EXPECT_EQ (x.velCut, y.velCut);
            expectEnvEq (x.ampEnv, y.ampEnv);
            expectEnvEq (x.filterEnv, y.filterEnv);
            EXPECT_EQ (x.velVol, y.velVol);
            EXPECT_EQ (x.out, y.out);
            EXPECT_EQ (x.rrMode, y.rrMode);
        }

        // The zones of both are indexed together below, so a different count has to end the
        // comparison here. It ends only this function; the calling test goes on.
        ASSERT_EQ (a.zones.size(), b.zones.size());

        for (size_t i = 0; i < a.zones.size(); ++i)
        {
            const auto& x = a.zones[i];
            const auto& y = b.zones[i];
            SCOPED_TRACE ("zone " + std::to_string (i));
            // This compares pointers, so an equal copy of the sample from another loader would
            // fail.
            EXPECT_EQ (x.sample, y.sample);
            EXPECT_EQ (x.layer, y.layer);
            EXPECT_EQ (x.lo, y.lo);
            EXPECT_EQ (x.hi, y.hi);
            EXPECT_EQ (x.lovel, y.lovel);
            EXPECT_EQ (x.hivel, y.hivel);
            EXPECT_EQ (x.root, y.root);
            EXPECT_EQ (x.tune, y.tune);
            EXPECT_EQ (x.gain, y.gain);
            EXPECT_EQ (x.pan, y.pan);
            EXPECT_EQ (x.start, y.start);
            EXPECT_EQ (x.end, y.end);
            EXPECT_EQ (x.loop, y.loop);
            EXPECT_EQ (x.ls, y.ls);
            EXPECT_EQ (x.le, y.le);
            EXPECT_EQ (x.xfade, y.xfade);
            EXPECT_EQ (x.rev, y.rev);
            EXPECT_EQ (x.rr, y.rr);
        }
    }

    // Every field away from its default, floats of every magnitude the writer
    // distinguishes, several zones on several layers.
    smp::Instrument populated (FakeLoader& samples)
    {
        smp::Instrument inst;
        inst.name = "Grand & \"Upright\" <Kit>";
        inst.poly = 17;
        inst.bend = 12;
        inst.mono = inst.legato = inst.mpe = true;
        inst.glide = 0.123f;

        for (int i = 0; i < 8; ++i)
            inst.macroNames[(size_t) i] = "Knob " + juce::String (i) + juce::String::fromUTF8 (" \xc3\xa9");

        inst.lfos[0] = { smp::lfoshape::randomSmooth, 0.01f, 9, false };
        inst.lfos[1] = { smp::lfoshape::sawDown, 39.5f, 4, false };
        inst.modEnv = { 19.99f, 0.0001f, 0.7f, 3.3f };

        const float amounts[] { 1.0e-6f, -0.5f, 0.999f, -1.0f, 0.1f, 0.25f };

        // The source is at least 1 in all sixteen rows. A row with neither source nor destination
        // is left out of the file, and its amount would be lost on the way.
        for (int i = 0; i < 16; ++i)
            inst.mods[(size_t) i] = { 1 + i % (smp::modsrc::count - 1), (i * 5) % smp::moddst::count, amounts[i % 6] };

        // The types come out as 21, 16, 11 and 6, all within the range the reader accepts, and the
        // last setting is small enough to need an exponent or many decimals.
        for (int i = 0; i < 4; ++i)
            inst.fx[(size_t) i] = { 21 - i * 5, { 0.0f, 1.0f, 0.333f, 1.0e-5f * (float) (i + 1) } };

        for (int i = 0; i < 8; ++i)
        {
            // The values below must stay inside the limits the reader clamps to, or the round trip
            // would change them. For example semi runs from -48 to 29 over the eight layers, and
            // cutoff from about 1255 to about 9897.
            auto& l = inst.layers[(size_t) i];
            const float f = (float) (i + 1);
            l.name = "Layer " + juce::String (i);
            l.mode = i % 2 == 0 ? smp::playmode::stretch : smp::playmode::classic;
            l.oneShot = i % 2 == 1;
            l.speed = 0.25f * f;
            l.sync = true;
            l.grain = 10.5f * f;
            l.semi = -48 + 11 * i;
            l.fine = -99.9f + 20.0f * f;
            l.pan = -0.77f;
            l.filter = i % smp::filtertype::count;
            l.cutoff = 20.0f + 1234.567f * f;
            l.res = 0.9f;
            l.fEnv = -0.45f;
            l.keyTrack = 0.66f;
            l.velCut = 0.01f;
            l.ampEnv = { 0.001f * f, 1.5f, 0.5f, 19.0f };
            l.filterEnv = { 0.3f, 0.0f, 0.75f, 2.0f * f };
            l.velVol = 0.05f;
            l.out = 7 - i;
            l.rrMode = smp::rrmode::random;
        }

        samples.samples["/samples/Kick.wav"] = makeSample ("/samples/Kick.wav", 48000);
        samples.samples["/samples/Pad.wav"] = makeSample ("/samples/Pad.wav", 1000000);
        samples.samples["/gone/Lost.wav"] = makeSample ("/gone/Lost.wav", 0, true);

        const juce::String paths[] { "/samples/Kick.wav", "/samples/Pad.wav", "/gone/Lost.wav" };

        // Five zones take three samples in turn, so the first two samples are each used twice and
        // the lost one once. The layers come out as 0, 3, 6, 1 and 4, which is not the order of
        // the zones.
        for (int i = 0; i < 5; ++i)
        {
            smp::Zone z;
            z.sample = samples.samples[paths[i % 3]];
            z.layer = (i * 3) % 8;
            z.lo = 10 + i;
            z.hi = 100 + i;
            z.lovel = 5 + i;
            z.hivel = 120;
            z.root = 40 + i;
            z.tune = -1199.5f + (float) i;
            z.gain = -59.25f + (float) i;
            z.pan = 0.3f;
            z.start = 100 + i;
            // End and loop points lie below the 48000 frames of the shortest real sample, since
            // the reader cuts positions to the length of the sample.
            z.end = 40000 + i;
            z.loop = i % smp::loopmode::count;
            z.ls = 200 + i;
            z.le = 30000 + i;
            // The first zone has the largest crossfade the reader lets through, and the later ones
            // sit just below it. The round-robin number does the same with its limit of 64.
            z.xfade = 1048576 - i;
            z.rev = true;
            z.rr = 64 - i;
            inst.zones.push_back (z);
        }

        // A placeholder keeps positions beyond any real sample's length.
        inst.zones[2].end = 5000000;
        return inst;
    }
}

//==============================================================================
TEST (InstrumentFile, DefaultInstrumentHasExactlyTheElementsInOrder)
{
    const auto xml = smp::toXml (smp::Instrument(), {});
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SampleQuarn");
    EXPECT_EQ (attributeNames (*xml).joinIntoString (","), "version,name,poly,bend,mono,legato,mpe,glide");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    EXPECT_EQ (xml->getStringAttribute ("name"), "New Instrument");
    EXPECT_EQ (xml->getStringAttribute ("mono"), "0");
    EXPECT_EQ (xml->getStringAttribute ("glide"), "0.0");

    juce::StringArray tags;

    for (auto* child : xml->getChildIterator())
        tags.add (child->getTagName());

    // Neither Mod nor Zone is in the list, because a default instrument has no row set and no
    // zones. The other elements are written even when they hold nothing but defaults.
    EXPECT_EQ (tags.joinIntoString (","),
               "Macro,Macro,Macro,Macro,Macro,Macro,Macro,Macro,Lfo,Lfo,ModEnv,Fx,Fx,Fx,Fx,"
               "Layer,Layer,Layer,Layer,Layer,Layer,Layer,Layer");

    const std::map<juce::String, juce::String> attributeOrder {
        { "Macro", "i,name" },
        { "Lfo", "i,shape,rate,sync,retrig" },
        { "ModEnv", "a,d,s,r" },
        { "Fx", "i,type,p0,p1,p2,p3" },
        { "Layer", "i,name,mode,oneShot,speed,sync,grain,semi,fine,pan,filter,cutoff,res,fEnv,keyTrack,velCut,"
                   "aA,aD,aS,aR,fA,fD,fS,fR,velVol,out,rrMode" },
    };

    for (auto* child : xml->getChildIterator())
    {
        // A tag that is not in the table makes `at` throw, so a new kind of element cannot pass
        // unnoticed.
        EXPECT_EQ (attributeNames (*child).joinIntoString (","), attributeOrder.at (child->getTagName()));
        EXPECT_EQ (child->getNumChildElements(), 0);
    }

    // Indices, and the float texts of the framework's double form.
    EXPECT_EQ (xml->getChildElement (7)->getStringAttribute ("i"), "7");
    // The index counts from 0 and the caption from 1, so the eighth macro has index 7 and the name
    // "Macro 8".
    EXPECT_EQ (xml->getChildElement (7)->getStringAttribute ("name"), "Macro 8");
    const auto* layer = xml->getChildByName ("Layer");
    EXPECT_EQ (layer->getStringAttribute ("cutoff"), "20000.0");
    // The float is widened to a double before it is written. 0.1f is really 0.10000000149..., and
    // the digits show that; read back and narrowed, they give the same float again.
    EXPECT_EQ (layer->getStringAttribute ("res"), "0.1000000014901161");
    EXPECT_EQ (layer->getStringAttribute ("aA"), "0.002000000094994903");
    EXPECT_EQ (layer->getStringAttribute ("velVol"), "0.800000011920929");
    EXPECT_EQ (layer->getStringAttribute ("name"), "");
    EXPECT_EQ (xml->getChildByName ("Fx")->getStringAttribute ("p0"), "0.5");
    EXPECT_EQ (xml->getChildByName ("Fx")->getStringAttribute ("type"), "-1");
    EXPECT_EQ (xml->getChildByName ("Lfo")->getStringAttribute ("retrig"), "1");
}

TEST (InstrumentFile, RowsAndZonesWrittenOnlyWhenSet)
{
    smp::Instrument inst;
    using namespace smp;
    inst.mods[3] = { modsrc::none, moddst::pan, 0.0f };    // a destination alone counts
    inst.mods[5] = { modsrc::none, moddst::none, 0.9f };   // an amount alone does not
    inst.mods[15] = { modsrc::macro8, moddst::none, -1.0f };
    // The first zone keeps no sample, and the second one is the zone expected in the file.
    inst.zones.resize (2);
    inst.zones[1].sample = makeSample ("/a/x.wav", 10);
    inst.zones[1].layer = 4;

    const auto xml = smp::toXml (inst, {});
    juce::StringArray rows;

    for (auto* mod : xml->getChildWithTagNameIterator ("Mod"))
    {
        rows.add (mod->getStringAttribute ("i"));
        EXPECT_EQ (attributeNames (*mod).joinIntoString (","), "i,src,dst,amt");
    }

    // A row keeps its own index in the file, so the gaps between rows survive a save. Writing them
    // as 0 and 1 would move them on reading.
    EXPECT_EQ (rows.joinIntoString (","), "3,15");

    const auto* zone = xml->getChildByName ("Zone");
    ASSERT_NE (zone, nullptr);
    // Zones come after all other elements, so the only one written has to be the last child.
    EXPECT_EQ (zone, xml->getChildElement (xml->getNumChildElements() - 1));
    EXPECT_EQ (attributeNames (*zone).joinIntoString (","),
               "layer,sample,lo,hi,lovel,hivel,root,tune,gain,pan,start,end,loop,ls,le,xfade,rev,rr");
    EXPECT_EQ (zone->getStringAttribute ("layer"), "4");
    EXPECT_EQ (zone->getStringAttribute ("sample"), "/a/x.wav");

    int zones = 0;
    for (auto* z : xml->getChildWithTagNameIterator ("Zone")) { juce::ignoreUnused (z); ++zones; }
    EXPECT_EQ (zones, 1);   // the zone without a sample is not written
}

TEST (InstrumentFile, FullyPopulatedInstrumentSurvivesTheTextRoundTrip)
{
    FakeLoader samples;
    const auto original = populated (samples);

    // Through the text form a file has: declaration, CR LF, wrapped lines.
    const auto text = smp::toXml (original, {})->toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto back = readText (text, samples.loader());
    expectInstrumentsEqual (original, back);
    // The reader asks once for each zone, in the order of the zones, and does not remember earlier
    // answers. Sharing one sample between zones is therefore left to the loader.
    EXPECT_EQ (samples.asked.joinIntoString (","),
               "/samples/Kick.wav,/samples/Pad.wav,/gone/Lost.wav,/samples/Kick.wav,/samples/Pad.wav");

    // And again through the single-line form of the host state.
    const auto line = smp::toXml (back, {})->toString (juce::XmlElement::TextFormat().singleLine());
    // This text is written from the instrument that was just read, so a loss that only shows on
    // the second save is caught as well.
    expectInstrumentsEqual (original, readText (line, samples.loader()));
}

TEST (InstrumentFile, NonFiniteFloatsAreWrittenAsTheValueTheReaderWouldTake)
{
    smp::Instrument inst;
    inst.layers[0].cutoff = std::numeric_limits<float>::quiet_NaN();
    inst.layers[0].res = std::numeric_limits<float>::infinity();
    const auto xml = smp::toXml (inst, {});
    const auto* layer = xml->getChildByName ("Layer");
    // An infinite value is not clamped to the top of its range. Like NaN it is replaced by the
    // value used for a missing attribute, which is why both texts equal those of a default layer.
    EXPECT_EQ (layer->getStringAttribute ("cutoff"), "20000.0");
    EXPECT_EQ (layer->getStringAttribute ("res"), "0.1000000014901161");
}

//==============================================================================
TEST (InstrumentFile, StoredPaths)
{
    // These folders and files are not created; the test works on path texts alone.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kits");
    const auto target = folder.getChildFile ("Piano.morvinsampler");
    const auto deep = folder.getChildFile ("Piano Samples/Low/C1.wav").getFullPathName();
    const auto beside = folder.getChildFile ("Kit Samples/Snare.wav").getFullPathName();
    const auto elsewhere = folder.getSiblingFile ("other/Hat.wav").getFullPathName();

    // The `false` makes the keys case-sensitive. Otherwise the second kick would replace the first
    // instead of becoming an entry of its own.
    juce::StringPairArray renames (false);
    // This entry is added before the lower-case one. When no key fits exactly, as for
    // "/orig/KICK.wav", both match without regard to case and the earlier one is taken.
    renames.set ("/orig/Kick.wav", beside);
    renames.set ("/orig/kick.wav", elsewhere);
    renames.set ("factory:kick", folder.getChildFile ("Piano Samples/Kick.wav").getFullPathName());

    // `stored` is the text expected in the file. A rename is applied first, and the result is then
    // made relative if it lies below the folder of the target, whatever the subfolder is called. A
    // path outside that folder stays absolute.
    struct Case { juce::String path; juce::File target; const juce::StringPairArray* map; juce::String stored; };
    const Case cases[] {
        { deep, target, nullptr, "Piano Samples/Low/C1.wav" },
        { beside, target, nullptr, "Kit Samples/Snare.wav" },
        { elsewhere, target, nullptr, elsewhere },
        { deep, {}, nullptr, deep },                               // no target: unchanged
        { "Rel/Path.wav", target, nullptr, "Rel/Path.wav" },       // already relative
        { "factory:piano:C3", target, nullptr, "factory:piano:C3" },
        { "factory:piano:C3", target, &renames, "factory:piano:C3" },
        { "factory:kick", target, &renames, "Piano Samples/Kick.wav" },   // its copy is a file
        { "factory:kick", {}, &renames, folder.getChildFile ("Piano Samples/Kick.wav").getFullPathName() },
        { "/orig/Kick.wav", target, &renames, "Kit Samples/Snare.wav" },
        { "/orig/kick.wav", target, &renames, elsewhere },          // the exact key wins
        { "/orig/KICK.wav", target, &renames, "Kit Samples/Snare.wav" },  // case-blind fallback
        { "/orig/Tom.wav", target, &renames, "/orig/Tom.wav" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (smp::pathFor (*makeSample (c.path, 1), c.target, c.map), c.stored) << c.path;

    // "~" paths name the home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (smp::pathFor (*makeSample ("~/kits/a/b.wav", 1), home.getChildFile ("kits/x.morvinsampler")), "a/b.wav");
}

TEST (InstrumentFile, RelativePathsResolveAgainstTheBaseFolderOnly)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kits/Piano");
    const auto target = folder.getChildFile ("Piano.morvinsampler");
    const auto deep = folder.getChildFile ("Piano Samples/Low/C1.wav").getFullPathName();

    smp::Instrument inst;
    inst.zones.resize (1);
    inst.zones[0].sample = makeSample (deep, 100);
    const auto text = smp::toXml (inst, target)->toString();

    FakeLoader loader;
    // The loader knows no samples, so both reads drop the zone. Only the path that was asked for
    // matters here: resolved against the folder the first time, left as written the second time.
    readText (text, loader.loader(), folder);
    readText (text, loader.loader(), {});
    EXPECT_EQ (loader.asked[0], deep);
    EXPECT_EQ (loader.asked[1], "Piano Samples/Low/C1.wav");

    // Parent steps are followed; factory and absolute texts are never resolved.
    readText ("<SampleQuarn><Zone sample='../Shared/Hat.wav'/><Zone sample='factory:kick'/>"
              "<Zone sample='/abs/x.wav'/><Zone sample='~/y.wav'/></SampleQuarn>",
              loader.loader(), folder);
    // The two reads above took entries 0 and 1, so this text starts at 2. The folder is
    // kits/Piano, and one step up from it leads to kits/Shared/Hat.wav.
    EXPECT_EQ (loader.asked[2], folder.getSiblingFile ("Shared/Hat.wav").getFullPathName());
    EXPECT_EQ (loader.asked[3], "factory:kick");
    EXPECT_EQ (loader.asked[4], "/abs/x.wav");
    EXPECT_EQ (loader.asked[5], "~/y.wav");
}

//==============================================================================
TEST (InstrumentFile, RootTagDecidesWhetherTheElementIsRead)
{
    smp::Instrument target;
    target.name = "Keep me";

    const juce::XmlElement other ("SampleQuarnX");
    EXPECT_FALSE (smp::fromXml (other, target, {}, {}));
    // A refused element must leave the target as it was, so a caller can hand over an instrument
    // in use without losing it to a wrong file.
    EXPECT_EQ (target.name, "Keep me");

    juce::XmlElement lower ("samplequarn");
    lower.setAttribute ("name", "Lower");
    // The tag is compared without regard to case, but it has to match in full: the extra letter
    // above was enough to be refused.
    EXPECT_TRUE (smp::fromXml (lower, target, {}, {}));
    EXPECT_EQ (target.name, "Lower");

    // Reading replaces the whole instrument: nothing of the old one stays.
    target.zones.resize (3);
    target.layers[2].semi = 5;
    EXPECT_TRUE (smp::fromXml (juce::XmlElement ("SAMPLEQUARN"), target, {}, {}));
    EXPECT_EQ (target.name, "New Instrument");
    EXPECT_TRUE (target.zones.empty());
    EXPECT_EQ (target.layers[2].semi, 0);
}

TEST (InstrumentFile, HostileNumbersTakeTheirMissingValuesOrClamp)
{
    const auto inst = readText (
        "<SampleQuarn poly='99999999999' bend='-99999999999' glide='nan' mono='yes' legato='T' mpe='no'>"
        "<Lfo i='0' rate='inf' shape='-3' sync='10' retrig='0'/>"
        "<Lfo i='1' rate='-inf' shape='abc'/>"
        "<ModEnv a='1e300' d='-5' s='7' r='  0.25xyz'/>"
        "<Mod i='2' src='18' dst='-1' amt='nan'/>"
        "<Fx i='1' type='22' p0='-1' p1='2' p2='NaN'/>"
        "<Layer i='0' cutoff='nan' grain='1' semi='4294967297' mode='5' rrMode='-2' out='8' filter='7'"
        " aS='inf' fR='1e39'/>"
        "</SampleQuarn>");

    // The text is far beyond the int range. It saturates there first and is then clamped to 64; in
    // the same way the large negative bend ends at 0.
    EXPECT_EQ (inst.poly, 64);
    EXPECT_EQ (inst.bend, 0);
    EXPECT_EQ (inst.glide, 0.0f);
    // The first letter decides: "yes" and "T" count as true, "no" as false.
    EXPECT_TRUE (inst.mono);
    EXPECT_TRUE (inst.legato);
    EXPECT_FALSE (inst.mpe);

    // Both infinite rates give 2, the value of a missing rate, and not a limit. Finite numbers
    // behave differently: sync 10 is brought down to 9 and shape -3 up to 0.
    EXPECT_EQ (inst.lfos[0].rate, 2.0f);
    EXPECT_EQ (inst.lfos[0].shape, 0);
    EXPECT_EQ (inst.lfos[0].sync, 9);
    EXPECT_FALSE (inst.lfos[0].retrig);
    EXPECT_EQ (inst.lfos[1].rate, 2.0f);
    // Text without any digits reads as 0, which is a valid shape, so it needs no further handling.
    EXPECT_EQ (inst.lfos[1].shape, 0);
    EXPECT_TRUE (inst.lfos[1].retrig);

    EXPECT_EQ (inst.modEnv.a, 0.01f);   // too large for a float: not finite
    EXPECT_EQ (inst.modEnv.d, 0.0f);
    EXPECT_EQ (inst.modEnv.s, 1.0f);
    // Leading spaces are skipped and reading stops at the first character that cannot belong to
    // the number, so "  0.25xyz" still gives 0.25.
    EXPECT_EQ (inst.modEnv.r, 0.25f);

    // Source 18 is one past the last and becomes 17, while destination -1 becomes 0. The row is
    // kept with its nearest valid values and is not thrown away.
    EXPECT_EQ (inst.mods[2].src, 17);
    EXPECT_EQ (inst.mods[2].dst, 0);
    EXPECT_EQ (inst.mods[2].amt, 0.0f);

    EXPECT_EQ (inst.fx[1].type, 21);
    EXPECT_EQ (inst.fx[1].p[0], 0.0f);
    EXPECT_EQ (inst.fx[1].p[1], 1.0f);
    // NaN takes the value of a missing setting, whereas the -1 and 2 before it are clamped to 0
    // and 1.
    EXPECT_EQ (inst.fx[1].p[2], 0.5f);
    EXPECT_EQ (inst.fx[1].p[3], 0.5f);   // absent p3 reads 0.5, not the default 0.3

    const auto& l = inst.layers[0];
    EXPECT_EQ (l.cutoff, 20000.0f);
    // A grain of 1 lies below the range and is raised to its lower limit of 10.
    EXPECT_EQ (l.grain, 10.0f);
    EXPECT_EQ (l.semi, 48);             // beyond the int range: saturates, never wraps to 1
    EXPECT_EQ (l.mode, 1);
    EXPECT_EQ (l.rrMode, 0);
    EXPECT_EQ (l.out, 7);
    EXPECT_EQ (l.filter, 6);
    EXPECT_EQ (l.ampEnv.s, 1.0f);
    // 1e39 is a valid double but overflows a float, so it counts as not finite and the release
    // falls back to 0.2.
    EXPECT_EQ (l.filterEnv.r, 0.2f);

    // A finite glide is clamped to the nearest limit, so 9 becomes 5, while the NaN above became
    // 0.
    EXPECT_EQ (readText ("<SampleQuarn glide='9'/>").glide, 5.0f);
    EXPECT_EQ (readText ("<SampleQuarn poly='-2147483648' glide='-0.5'/>").poly, 1);
}

TEST (InstrumentFile, IndicesOutOfRangeAreSkippedAndRepeatsOverwrite)
{
    const auto inst = readText (
        "<SampleQuarn>"
        "<Layer i='8' semi='5'/><Layer i='-1' semi='6'/><Layer semi='7'/>"
        "<Layer i='3' semi='9' name='First' cutoff='100'/><Layer i='3' name='Second'/>"
        "<Macro i='2' name='Drive'/><Macro i='2'/><Macro i='8' name='Nine'/>"
        "<Mod i='16' src='1' dst='1'/><Mod i='15' src='2' dst='3' amt='0.5'/>"
        "<Fx i='4' type='1'/><Lfo i='2' rate='9'/>"
        "<ModEnv a='1'/><ModEnv d='2'/>"
        "<Unknown i='0'/><Controls volume='-6'/>"
        "</SampleQuarn>");

    // Layers with index 8, -1 or none at all must not land anywhere, and a missing index is not
    // read as 0. Layer 3 belongs in the loop too: its semi of 9 is set back to 0 by the second
    // element.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (inst.layers[(size_t) i].semi, 0) << i;

    // A repeated index takes fixed missing values, not the earlier element's.
    EXPECT_EQ (inst.layers[3].name, "Second");
    // The first element set 100, but the second has no cutoff and so brings back the missing
    // value.
    EXPECT_EQ (inst.layers[3].cutoff, 20000.0f);

    // A macro without a name keeps the caption it has.
    EXPECT_EQ (inst.macroNames[2], "Drive");
    EXPECT_EQ (inst.macroNames[7], "Macro 8");

    EXPECT_EQ (inst.mods[15].src, 2);
    EXPECT_EQ (inst.mods[15].amt, 0.5f);
    // Row 16 is one past the last. It must neither wrap around to row 0 nor be clamped onto row
    // 15, which holds its own values.
    EXPECT_EQ (inst.mods[0].src, 0);
    // Slot 4 is skipped in the same way, so both the first and the last slot still have no effect.
    EXPECT_EQ (inst.fx[0].type, -1);
    EXPECT_EQ (inst.fx[3].type, -1);
    EXPECT_EQ (inst.lfos[1].rate, 2.0f);

    // Each ModEnv sets the whole envelope.
    EXPECT_EQ (inst.modEnv.a, 0.01f);
    EXPECT_EQ (inst.modEnv.d, 2.0f);
}

TEST (InstrumentFile, ZonesReadTheirRangesAgainstTheirSample)
{
    FakeLoader loader;
    loader.samples["/s/real.wav"] = makeSample ("/s/real.wav", 1000);
    loader.samples["/s/lost.wav"] = makeSample ("/s/lost.wav", 0, true);

    const auto inst = readText (
        "<SampleQuarn>"
        "<zone sample='/s/real.wav' lo='60' hi='50' lovel='0' hivel='0' start='-5' end='5000' ls='999' le='1001'"
        " layer='9' root='128' tune='-5000' gain='nan' pan='2' loop='3' xfade='2000000' rev='1' rr='65'/>"
        "<ZONE sample='/s/lost.wav' start='123456' end='7654321' ls='-1' le='2147483647'/>"
        "<Zone sample='/s/unknown.wav' lo='1'/>"
        "<Zone lo='2'/>"
        "<Zone sample='/s/real.wav'/>"
        "</SampleQuarn>",
        loader.loader());

    ASSERT_EQ (inst.zones.size(), 3u);   // samples the loader does not give are dropped
    // All five zone elements lead to a request, though only three zones are kept. The tag is
    // matched without regard to case, so "zone" and "ZONE" count as well.
    EXPECT_EQ (loader.asked.joinIntoString (","), "/s/real.wav,/s/lost.wav,/s/unknown.wav,,/s/real.wav");

    const auto& a = inst.zones[0];
    EXPECT_EQ (a.sample, loader.samples["/s/real.wav"]);
    EXPECT_EQ (a.lo, 60);
    // When the upper key is below the lower one it is raised to meet it. The two are not swapped,
    // so 60 to 50 becomes the single key 60.
    EXPECT_EQ (a.hi, 60);
    // Velocities start at 1, so a written 0 is raised at both ends.
    EXPECT_EQ (a.lovel, 1);
    EXPECT_EQ (a.hivel, 1);
    EXPECT_EQ (a.start, 0);
    // The sample has 1000 frames, so 5000 is cut to 1000. Likewise the loop end goes from 1001 to
    // 1000, and the loop start of 999 is inside and stays.
    EXPECT_EQ (a.end, 1000);
    EXPECT_EQ (a.ls, 999);
    EXPECT_EQ (a.le, 1000);
    EXPECT_EQ (a.layer, 7);
    EXPECT_EQ (a.root, 127);
    EXPECT_EQ (a.tune, -1200.0f);
    // NaN gives the missing gain of 0, while the tuning of -5000 is finite and stops at the limit
    // of -1200.
    EXPECT_EQ (a.gain, 0.0f);
    EXPECT_EQ (a.pan, 1.0f);
    EXPECT_EQ (a.loop, 2);
    EXPECT_EQ (a.xfade, 1048576);
    EXPECT_TRUE (a.rev);
    EXPECT_EQ (a.rr, 64);

    // A missing placeholder keeps the positions written for it.
    const auto& b = inst.zones[1];
    // The flag on the sample is what matters: with zero frames, cutting to the length would bring
    // all these positions down to 0.
    EXPECT_TRUE (b.sample->missing);
    EXPECT_EQ (b.start, 123456);
    EXPECT_EQ (b.end, 7654321);
    // Negative positions are still raised to 0 for a placeholder; only the upper limit is lifted,
    // up to the largest int.
    EXPECT_EQ (b.ls, 0);
    EXPECT_EQ (b.le, 2147483647);

    // This is the fifth zone of the text, since the two before it were dropped. It has only a
    // sample, so it shows the values of missing attributes.
    const auto& c = inst.zones[2];
    EXPECT_EQ (c.lo, 0);
    EXPECT_EQ (c.hi, 127);
    EXPECT_EQ (c.lovel, 1);
    EXPECT_EQ (c.hivel, 127);
    EXPECT_EQ (c.root, 60);
    // A missing end stays 0 and is not filled in with the sample's 1000 frames.
    EXPECT_EQ (c.end, 0);
}

TEST (InstrumentFile, ReadingWithoutALoaderDropsEveryZone)
{
    // No loader is passed, so the default empty one is used. The reader has to cope with that and
    // still report success, which readText checks.
    EXPECT_TRUE (readText ("<SampleQuarn><Zone sample='/a.wav'/></SampleQuarn>").zones.empty());
}

//==============================================================================
TEST (XmlGuard, RefusesDeepNestingAndDeclarations)
{
    auto nested = [] (int depth)
    {
        juce::MemoryOutputStream s;

        // The quoted values hold "<b>" and "/>" to mislead a scan that ignores quotes: it would
        // count an extra level for the first and close one for the second. Each repeat really adds
        // one level.
        for (int i = 0; i < depth; ++i) s << "<a x='<b>' y=\"/>\">";
        for (int i = 0; i < depth; ++i) s << "</a>";

        return s.toString();
    };

    // The limit itself is still accepted, and one level more is refused.
    EXPECT_NE (smp::parseXmlText (nested (smp::maxXmlDepth)), nullptr);
    EXPECT_EQ (smp::parseXmlText (nested (smp::maxXmlDepth + 1)), nullptr);

    // Deep enough to overflow the parser's stack if it were handed over.
    EXPECT_EQ (smp::parseXmlText (nested (200000)), nullptr);

    // Closing more than was opened cannot buy depth back.
    EXPECT_EQ (smp::parseXmlText ("<r>" + juce::String::repeatedString ("</x>", 100) + nested (100) + "</r>"), nullptr);

    // The entity is made of two references to itself, so expanding it would never come to an end.
    EXPECT_EQ (smp::parseXmlText ("<!DOCTYPE r [<!ENTITY e \"&e;&e;\">]><r>&e;</r>"), nullptr);

    // Self-closed elements, comments, CDATA and the declaration cost no depth.
    juce::String flat = "<?xml version=\"1.0\"?><!-- <a><a> --><r>";
    // If any of these counted as a level, a thousand of them would go past the limit. The tags
    // inside CDATA are plain text and open nothing.
    for (int i = 0; i < 1000; ++i) flat << "<z i=\"1\"/><![CDATA[<q><q>]]>";
    flat << "</r>";
    const auto parsed = smp::parseXmlText (flat);
    ASSERT_NE (parsed, nullptr);
    // Each round adds two children, the empty element and the text from the CDATA section, which
    // counts as a child too.
    EXPECT_EQ (parsed->getNumChildElements(), 2000);

    // A text that breaks off inside a closing tag must give null and not a partly built tree.
    EXPECT_EQ (smp::parseXmlText ("<r><a></r"), nullptr);
    EXPECT_EQ (smp::parseXmlText (""), nullptr);
}

TEST (XmlGuard, RefusesWhatTheParserCannotFinish)
{
    // Each of these, handed to the framework's parser, loops for ever or
    // nests without bound; the guard must refuse them without parsing.
    const juce::String refused[] {
        "<r>a<?" "?>b</r>",                                       // split so as to be no trigraph
        "<r>a<?pi data?> b</r>",
        "<?xml version=\"1.0\"?><r><x/><?pi?></r>",
        "<r/><?pi?>",
        "<r><x \"><?" "?>y</r>",                                    // a quote the parser does not take as one
        "<r><a \"" + juce::String::repeatedString ("<b>", 100000) + "</r>",
        "<r><!-- never closed </r>",
        "<r><![CDATA[ never closed </r>",
        "<r a='never closed></r>",
        "<?xml version=\"1.0\" <r></r>",
        "<!-- before the document, never closed <r></r>",
    };

    for (const auto& text : refused)
    {
        // One of the texts holds 100000 tags, so only its start is put in the failure message.
        SCOPED_TRACE (text.substring (0, 60));
        // The guard is asked on its own as well, because a null from parseXmlText alone would not
        // show which of the two refused the text.
        EXPECT_FALSE (smp::xmlIsTame (text));
        EXPECT_EQ (smp::parseXmlText (text), nullptr);
    }

    // Processing instructions and comments before the document element are
    // what real files hold, and text may hold anything escaped.
    const auto parsed = smp::parseXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<?xml-stylesheet href=\"a.xsl\"?>\n<!-- made by hand -->\n"
                                           "<r a='x &gt; y'>one &lt;?two?&gt;<!-- note --> three</r>");
    ASSERT_NE (parsed, nullptr);
    // The escaped sign in the attribute is decoded after the guard has let the text through.
    EXPECT_EQ (parsed->getStringAttribute ("a"), "x > y");
    // The comment splits the text into two pieces. They are joined again here and the words of the
    // comment are left out.
    EXPECT_EQ (parsed->getAllSubText(), "one <?two?> three");
}
