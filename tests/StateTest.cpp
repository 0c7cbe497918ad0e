/*
 * Saves and restores the processor's whole state and checks what a restore replaces, keeps or
 * refuses. Tests take a block from getStateInformation() or build one from XML text, pass it to
 * setStateInformation(), and then compare parameters, instrument, history, selection, layer and
 * file. Parameters are set on the calling thread, while the instrument and the editing state
 * belong to the message thread, so a restore from another thread is finished when that thread next
 * dispatches. The last tests cover the pieces a restore relies on: applying controls, setting
 * single values and loading samples.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/Parameters.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace
{
    struct State : ::testing::Test
    {
        morvin_test::TempFolder tmp { "morvin-state" };
        // Copied from `tmp`, so it must stay declared after it: members are initialised in the
        // order of their declaration.
        juce::File folder = tmp.dir;

        // A short WAV file of `channels` channels holding a ramp.
        juce::File writeWav (const juce::String& name, int frames, int channels = 1)
        {
            const auto file = folder.getChildFile (name);
            // The ramp repeats every 100 frames and grows with the channel: channel 0 runs from
            // -0.25 to 0.245 and channel 2 from -0.75 to 0.735, which stays inside full scale.
            const auto audio = morvin_test::makeAudio (channels, frames, [] (int c, int i) {
                return (float) ((i % 100) - 50) / 100.0f * (float) (c + 1) * 0.5f;
            });
            // A fatal assertion cannot be used here because it returns without a value, so a
            // failed write is reported and the test goes on.
            EXPECT_TRUE (morvin_test::writeWav (file, audio, 44100.0, 24));
            return file;
        }

        static juce::MemoryBlock stateOf (SampleQuarnProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        static void restore (SampleQuarnProcessor& p, const juce::MemoryBlock& block)
        {
            p.setStateInformation (block.getData(), (int) block.getSize());
        }

        // A block in the framework's XML state form around `text`.
        static juce::MemoryBlock blockOf (const juce::String& text)
        {
            juce::MemoryBlock block;
            juce::MemoryOutputStream out (block, false);
            // Written lowest byte first, this number becomes the characters "VC2!". The length
            // that follows counts the text alone, without the 8 bytes of head or the closing zero,
            // so a block is 9 bytes longer than its text.
            out.writeInt (0x21324356);
            out.writeInt ((int) text.getNumBytesAsUTF8());
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.writeByte (0);
            // The stream may have grown the block beyond what was written. Flushing trims it to
            // the exact size before it is returned.
            out.flush();
            return block;
        }

        // Collects plain values, not normalised ones, in the order of allIds(), so two results can
        // be compared position by position.
        static std::vector<float> parameterValues (SampleQuarnProcessor& p)
        {
            std::vector<float> values;

            for (const auto& id : smp::params::allIds())
                values.push_back (p.apvts.getRawParameterValue (id)->load());

            return values;
        }
    };
}

TEST_F (State, RoundTripRestoresParametersLayerFileAndZones)
{
    const auto kick = writeWav ("Kick.wav", 4410);
    // Three channels, of which the loader keeps two. The restored zone is checked for that count
    // as well.
    const auto pad = writeWav ("Pad.wav", 9000, 3);
    // Named but not written, so its zone carries a placeholder through the save and the restore.
    const auto lost = folder.getChildFile ("Lost.wav");

    SampleQuarnProcessor a;
    const auto ids = smp::params::allIds();
    ASSERT_EQ (ids.size(), 34);

    // Every parameter away from its default, inside its range.
    for (int i = 0; i < ids.size(); ++i)
    {
        auto* param = a.apvts.getParameter (ids[i]);
        const auto& range = param->getNormalisableRange();
        // The positions run from 0.05 to 0.05 + 0.027 x 33 = 0.941 of each range, which keeps
        // clear of both ends. The mute switches have just two settings and are turned on.
        const float value = ids[i].startsWith ("lmute") ? 1.0f : range.convertFrom0to1 (0.05f + 0.027f * (float) i);
        a.setValue (ids[i], value);
    }

    auto inst = std::make_shared<smp::Instrument>();
    inst->name = "Restored";
    inst->layers[6].cutoff = 321.0f;

    for (const auto& [file, layer] : { std::pair { kick, 0 }, std::pair { pad, 3 }, std::pair { lost, 6 } })
    {
        smp::Zone z;
        z.sample = a.sample (file.getFullPathName());
        z.layer = layer;
        // Gives the zones low keys of 0, 30 and 60, so that they can be told apart after the
        // restore.
        z.lo = 10 * layer;
        z.end = 5000000;   // beyond the file: kept only by the missing placeholder
        inst->zones.push_back (z);
    }

    EXPECT_FALSE (inst->zones[0].sample->missing);
    EXPECT_EQ (inst->zones[1].sample->channels(), 2);
    EXPECT_TRUE (inst->zones[2].sample->missing);
    a.commit (inst, 0);
    a.currentLayer = 5;
    a.currentFile = folder.getChildFile ("Song Kit.morvinsampler").getFullPathName();

    SampleQuarnProcessor b;
    // Set beforehand to show that the restore clears the selection. The revision is noted to check
    // that one restore counts as one change.
    b.selection = { 1 };
    const int revision = b.revision.load();
    restore (b, stateOf (a));

    const auto expected = parameterValues (a);
    const auto restored = parameterValues (b);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* param = b.apvts.getParameter (ids[(int) i]);
        EXPECT_EQ (restored[i], expected[i]) << ids[(int) i];
        // Equality with the first processor would prove little if both still had their defaults,
        // so each value must differ from its default too.
        EXPECT_NE (restored[i], param->convertFrom0to1 (param->getDefaultValue())) << ids[(int) i];
    }

    EXPECT_EQ (b.currentLayer, 5);
    EXPECT_EQ (b.currentFile.get(), a.currentFile.get());
    EXPECT_TRUE (b.selection.empty());
    EXPECT_EQ (b.revision.load(), revision + 1);
    EXPECT_EQ (b.current->name, "Restored");
    EXPECT_EQ (b.current->layers[6].cutoff, 321.0f);

    ASSERT_EQ (b.current->zones.size(), 3u);
    EXPECT_EQ (b.current->zones[0].sample->path, kick.getFullPathName());
    EXPECT_EQ (b.current->zones[0].sample->frames(), 4410);
    // The end of 5000000 is cut to the file's 4410 frames. The placeholder's zone below keeps its
    // end, since there is no known length to limit it and the file may turn up later.
    EXPECT_EQ (b.current->zones[0].end, 4410);
    EXPECT_EQ (b.current->zones[1].layer, 3);
    EXPECT_EQ (b.current->zones[1].lo, 30);
    EXPECT_EQ (b.current->zones[1].sample->channels(), 2);
    EXPECT_TRUE (b.current->zones[2].sample->missing);
    EXPECT_EQ (b.current->zones[2].sample->path, lost.getFullPathName());
    EXPECT_EQ (b.current->zones[2].sample->name, "Lost");
    EXPECT_EQ (b.current->zones[2].end, 5000000);

    // The restored samples are the ones the engine is handed.
    {
        // pendingInstrument is shared with the engine, so it is read under swapLock.
        const juce::SpinLock::ScopedLockType sl (b.engine.swapLock);
        EXPECT_EQ (b.engine.pendingInstrument, b.current);
    }
}

TEST_F (State, BlockIsTheFrameworksXmlForm)
{
    SampleQuarnProcessor p;
    const auto block = stateOf (p);
    // Eight bytes of head and the closing zero make 9, so anything larger has some text.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SAMPLEQUARNSTATE");
    EXPECT_EQ (xml->getStringAttribute ("layer"), "0");
    // The attribute is written even by a new processor, so a reader can count on finding it.
    EXPECT_TRUE (xml->hasAttribute ("file"));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "SampleQuarn");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Controls");

    // "Controls" names the 34 parameters in their index order.
    const auto* controls = xml->getChildElement (1);
    const auto ids = smp::params::allIds();
    ASSERT_EQ (controls->getNumAttributes(), ids.size());

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (controls->getAttributeName (i), ids[i]);

    // The saved text must have enough digits to give back the very same float, hence no tolerance.
    EXPECT_EQ (controls->getStringAttribute ("fxmix1").getFloatValue(), 0.3f);
}

TEST_F (State, UnreadableBlocksChangeNothing)
{
    SampleQuarnProcessor p;
    // The two commits fill the undo history and leave 3 as the merge id. All values set here
    // differ from those in the bad blocks, so a partial restore would show.
    p.commit (std::make_shared<smp::Instrument>(), 0);
    auto edited = std::make_shared<smp::Instrument>();
    edited->name = "Mine";
    p.commit (edited, 3);
    p.setValue ("volume", -7.0f);
    p.currentLayer = 2;
    p.currentFile = "/keep/this.morvinsampler";
    p.selection = { 0 };

    const auto good = stateOf (p);
    const auto* bytes = static_cast<const char*> (good.getData());

    std::vector<juce::MemoryBlock> blocks;
    // A block with no bytes at all. The cuts that follow go in steps of 13 bytes and, near the
    // end, of one, so that every position within the last closing tag is tried.
    blocks.emplace_back();

    // Cut anywhere, the last closing tag included.
    for (size_t cut = 1; cut + 1 < good.getSize(); cut += cut + 30 < good.getSize() ? 13u : 1u)
        blocks.emplace_back (bytes, cut);

    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    blocks.push_back (wrongMagic);

    for (const int length : { 0, -5 })
    {
        juce::MemoryBlock b (good);
        // The second 32-bit word is the text length. Zero and a negative number must be refused
        // before they are used as a size.
        static_cast<juce::int32*> (b.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::int32) length);
        blocks.push_back (b);
    }

    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    juce::Random random (1234);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    blocks.push_back (garbage);

    // The magic number and a plausible length are kept, so this block gets past the checks on the
    // head and the noise reaches the text stage.
    juce::MemoryBlock garbageWithHead (good.getData(), 8);
    garbageWithHead.append (garbage.getData(), garbage.getSize());
    blocks.push_back (garbageWithHead);

    // Invalid UTF-8: a lead byte as the block's last byte, counted in the text.
    {
        auto b = blockOf ("<SAMPLEQUARNSTATE layer='5'/>");
        auto* head = static_cast<juce::uint8*> (b.getData());
        // The text is 29 bytes long, so the low length byte goes from 29 to 30 without a carry and
        // takes in the final byte. That byte, changed below from zero to 0xf0, announces a
        // four-byte character with nothing behind it.
        head[4] = (juce::uint8) (head[4] + 1);
        head[b.getSize() - 1] = 0xf0;
        blocks.push_back (b);
    }

    blocks.push_back (blockOf ("<SampleQuarn name='Alone'/>"));      // an instrument is not a state
    blocks.push_back (blockOf ("<Other layer='6'><SampleQuarn/></Other>"));
    blocks.push_back (blockOf ("<!DOCTYPE s [<!ENTITY e 'x'>]><SAMPLEQUARNSTATE layer='6'/>"));

    // A parser that calls itself for each level would use up the stack at this depth, so the text
    // has to be refused before that happens.
    juce::MemoryOutputStream deep;
    deep << "<SAMPLEQUARNSTATE layer='6'>";
    for (int i = 0; i < 300000; ++i) deep << "<a>";
    for (int i = 0; i < 300000; ++i) deep << "</a>";
    deep << "</SAMPLEQUARNSTATE>";
    blocks.push_back (blockOf (deep.toString()));

    // Everything a restore could touch is noted once and compared after each block, so the index
    // in a failure names the block that changed something.
    const auto instrument = p.current;
    const auto undoSize = p.undoStack.size();
    const auto values = parameterValues (p);
    const int revision = p.revision.load();

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        restore (p, blocks[i]);
        EXPECT_EQ (p.current, instrument) << i;
        EXPECT_EQ (p.undoStack.size(), undoSize) << i;
        EXPECT_EQ (p.lastMergeId, 3) << i;
        EXPECT_EQ (parameterValues (p), values) << i;
        EXPECT_EQ (p.currentLayer, 2) << i;
        EXPECT_EQ (p.currentFile.get(), "/keep/this.morvinsampler") << i;
        EXPECT_EQ (p.selection.size(), 1u) << i;
        EXPECT_EQ (p.revision.load(), revision) << i;
    }

    // A null pointer must be turned away even when the size claims that there is data.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (p.current, instrument);
}

TEST_F (State, RestoreReplacesTheHistoryAndForgetsTheMergeId)
{
    SampleQuarnProcessor p;
    p.commit (std::make_shared<smp::Instrument>(), 4);
    // Undoing between two commits with the same id makes the second a step of its own. This leaves
    // an undo step and a merge id of 4 for the restore to clear.
    p.undo();
    p.commit (std::make_shared<smp::Instrument>(), 4);
    ASSERT_EQ (p.lastMergeId, 4);
    ASSERT_FALSE (p.undoStack.empty());

    // The tags are in lower case here, so this also checks that element names match whatever their
    // case.
    restore (p, blockOf ("<samplequarnstate><samplequarn name='Fresh'/></samplequarnstate>"));
    EXPECT_EQ (p.current->name, "Fresh");
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_EQ (p.lastMergeId, 0);

    // So the next commit with the old id is a step of its own.
    p.commit (std::make_shared<smp::Instrument>(), 4);
    // Had the id of 4 survived, this commit could have merged into the restored instrument and
    // left nothing to undo.
    EXPECT_EQ (p.undoStack.size(), 1u);
}

TEST_F (State, WithoutAnInstrumentTheRestKeepsTheInstrumentAndHistory)
{
    SampleQuarnProcessor p;
    p.commit (std::make_shared<smp::Instrument>(), 9);
    const auto instrument = p.current;
    const int revision = p.revision.load();
    p.selection = { 3 };

    // With no instrument element there is nothing to install, so history, merge id and revision
    // stay. The layer, file and controls are applied and the selection is cleared all the same.
    restore (p, blockOf ("<SAMPLEQUARNSTATE layer='3' file='/x/y.morvinsampler'>"
                         "<Controls volume='-6'/></SAMPLEQUARNSTATE>"));
    EXPECT_EQ (p.current, instrument);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.lastMergeId, 9);
    EXPECT_EQ (p.revision.load(), revision);
    EXPECT_NEAR (p.volumeParam->load(), -6.0f, 1.0e-4f);
    EXPECT_EQ (p.currentLayer, 3);
    EXPECT_EQ (p.currentFile.get(), "/x/y.morvinsampler");
    EXPECT_TRUE (p.selection.empty());
}

TEST_F (State, ARestoreOnAHostThreadIsInstalledByTheMessageThread)
{
    // The test's main thread is the message thread.
    const auto pump = [] (const std::function<bool()>& done)
    {
        // Dispatches in slices of 5 ms until the condition holds, for about ten seconds at most,
        // and then reports whether it was met.
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    };
    // The main thread waits in join() while the work runs, so no message can be dispatched in the
    // meantime. That is what guarantees that the restore is still waiting when the thread ends.
    const auto onHostThread = [] (const std::function<void()>& work) { std::thread (work).join(); };
    const auto fresh = blockOf ("<SAMPLEQUARNSTATE layer='5' file='/x/song.morvinsampler'>"
                                "<SampleQuarn name='Fresh'/><Controls volume='-12'/></SAMPLEQUARNSTATE>");

    SampleQuarnProcessor p;
    p.commit (std::make_shared<smp::Instrument>(), 0);
    p.commit (std::make_shared<smp::Instrument>(), 0);
    // Leaves one step to undo and one to redo, so that clearing either stack can be seen.
    p.undo();
    p.selection = { 0 };
    p.currentLayer = 2;
    const auto before = p.current;
    const int revision = p.revision.load();

    juce::String savedThere;
    onHostThread ([&]
    {
        restore (p, fresh);
        // A save before the message thread has installed it gives what was restored.
        const auto saved = stateOf (p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        savedThere = xml == nullptr ? juce::String() : xml->toString (juce::XmlElement::TextFormat().singleLine());
    });

    EXPECT_TRUE (savedThere.contains ("layer=\"5\"")) << savedThere;
    EXPECT_TRUE (savedThere.contains ("file=\"/x/song.morvinsampler\"")) << savedThere;
    EXPECT_TRUE (savedThere.contains ("name=\"Fresh\"")) << savedThere;
    // Needs no dispatching first, unlike the instrument and the selection checked below.
    EXPECT_NEAR (p.volumeParam->load(), -12.0f, 1.0e-4f) << "parameters are set on the host's thread";

    // What the message thread owns changes only on the message thread.
    EXPECT_EQ (p.current, before);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.selection, std::vector<int> { 0 });

    // The change in revision is the sign that the waiting restore was installed.
    ASSERT_TRUE (pump ([&] { return p.revision.load() != revision; }));
    EXPECT_EQ (p.current->name, "Fresh");
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_EQ (p.lastMergeId, 0);
    EXPECT_TRUE (p.selection.empty());
    EXPECT_EQ (p.currentLayer, 5);
    EXPECT_EQ (p.currentFile.get(), "/x/song.morvinsampler");
    EXPECT_EQ (p.engine.pendingInstrument, p.current);

    // The newest restore wins: one on the message thread after one still
    // waiting from a host thread.
    onHostThread ([&] { restore (p, blockOf ("<SAMPLEQUARNSTATE><SampleQuarn name='Older'/></SAMPLEQUARNSTATE>")); });
    restore (p, blockOf ("<SAMPLEQUARNSTATE layer='1'><SampleQuarn name='Newer'/></SAMPLEQUARNSTATE>"));
    // Gives the older restore, if it is still queued, the chance to run and wrongly replace the
    // newer one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (p.current->name, "Newer");
    EXPECT_EQ (p.currentLayer, 1);

    // A processor gone before its message thread got to the restore.
    {
        SampleQuarnProcessor gone;
        onHostThread ([&] { restore (gone, fresh); });
    }
    // Lets anything the destroyed processor left in the queue be delivered. It must find that the
    // processor is gone and do nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST_F (State, LayerAndFileAttributes)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The layer is read as a whole number and limited to 0 to 7: 4.9 gives 4, text without a
    // number gives 0, and a number too large for an int gives 7. A file path is taken if it is
    // absolute or starts with "~/", with ".." resolved. Other texts give an empty path.
    struct Case { juce::String attributes; int layer; juce::String file; };
    const Case cases[] {
        { "layer='9'", 7, "" },
        { "layer='-3'", 0, "" },
        { "layer='abc'", 0, "" },
        { "layer='4.9'", 4, "" },
        { "layer='99999999999'", 7, "" },
        { "", 0, "" },
        { "file='Relative/Kit.morvinsampler'", 0, "" },
        { "file=''", 0, "" },
        { "file='~/Kits/A.morvinsampler'", 0, home.getChildFile ("Kits/A.morvinsampler").getFullPathName() },
        { "file='/a/b/../c.squarn'", 0, "/a/c.squarn" },
        { "file='~nosuchuserhere/x.morvinsampler'", 0, "" },
    };

    for (const auto& c : cases)
    {
        SampleQuarnProcessor p;
        // Neither old value is among the expected ones, so a missing attribute must reset its
        // field, not leave it.
        p.currentLayer = 6;
        p.currentFile = "/old.morvinsampler";
        restore (p, blockOf ("<SAMPLEQUARNSTATE " + c.attributes + "/>"));
        EXPECT_EQ (p.currentLayer, c.layer) << c.attributes;
        EXPECT_EQ (p.currentFile.get(), c.file) << c.attributes;
    }
}

TEST_F (State, ControlsClampIgnoreAndKeep)
{
    SampleQuarnProcessor p;
    p.setValue ("tune", 5.0f);
    p.setValue ("reso", 0.5f);

    juce::XmlElement controls ("Controls");
    controls.setAttribute ("volume", "-80");
    controls.setAttribute ("lmute3", "1");
    controls.setAttribute ("nosuch", "0.5");
    controls.setAttribute ("Volume", "3");        // IDs compare exactly
    controls.setAttribute ("fxmix1", "nan");
    controls.setAttribute ("fxmix2", "inf");
    controls.setAttribute ("lvol1", "  -12.5dB");
    controls.setAttribute ("macro1", "junk");      // no number reads 0
    controls.setAttribute ("attack", "1e300");
    // Moved away from 0 after the attribute was written, so that reading "junk" as 0 is a visible
    // change.
    p.setValue ("macro1", 0.7f);
    p.applyControls (&controls);
    // A null element is accepted and leaves the values as they are.
    p.applyControls (nullptr);

    // -80 is below the range and stops at its lower end, -60.
    EXPECT_NEAR (p.volumeParam->load(), -60.0f, 1.0e-4f);
    EXPECT_EQ (p.lmuteParam[2]->load(), 1.0f);
    EXPECT_EQ (p.lmuteParam[1]->load(), 0.0f);
    // Values that are not finite are skipped, so both mixes keep their 0.3. By contrast, 1e300 is
    // finite and is clamped to the top of its range, 1.
    EXPECT_NEAR (p.fxmixParam[0]->load(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (p.fxmixParam[1]->load(), 0.3f, 1.0e-6f);
    // Leading spaces and the unit after the number do not disturb the reading.
    EXPECT_NEAR (p.lvolParam[0]->load(), -12.5f, 1.0e-4f);
    EXPECT_EQ (p.macroParam[0]->load(), 0.0f);
    EXPECT_EQ (p.attackParam->load(), 1.0f);
    EXPECT_NEAR (p.tuneParam->load(), 5.0f, 1.0e-4f);   // not named: kept
    EXPECT_EQ (p.resoParam->load(), 0.5f);
    EXPECT_TRUE (p.controlsXml()->getStringAttribute ("lmute3") == "1.0");
}

TEST_F (State, SetValueClampsSnapsAndTellsTheHost)
{
    struct Listener : juce::AudioProcessorListener
    {
        // Records the index of each change that is reported. The listener is declared before the
        // processor and so outlives it.
        juce::Array<int> changed;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;

    SampleQuarnProcessor p;
    p.addListener (&host);

    p.setValue ("volume", 100.0f);
    EXPECT_EQ (p.volumeParam->load(), 6.0f);
    p.setValue ("tune", -30.0f);
    EXPECT_EQ (p.tuneParam->load(), -24.0f);
    p.setValue ("volume", -12.34f);
    EXPECT_NEAR (p.volumeParam->load(), -12.3f, 1.0e-4f);   // the 0.1 dB step
    p.setValue ("lmute5", 0.7f);
    // A switch snaps to the nearer of its two settings, so 0.7 becomes 1.
    EXPECT_EQ (p.lmuteParam[4]->load(), 1.0f);
    p.setValue ("volume", std::nanf (""));
    // A value that is not a number is dropped and the last good value stays.
    EXPECT_NEAR (p.volumeParam->load(), -12.3f, 1.0e-4f);
    p.setValue ("nosuch", 1.0f);

    // Two changes of volume, one of tune and one of lmute5. The NaN and the unknown id are not
    // reported.
    EXPECT_EQ (host.changed.size(), 4);
    EXPECT_EQ (host.changed[0], 8);   // "volume" is the ninth parameter
    p.removeListener (&host);
}

TEST_F (State, SampleLoaderCachesReadsAndGivesPlaceholders)
{
    SampleQuarnProcessor p;
    const auto wav = writeWav ("Snare.wav", 1000, 2);

    const auto first = p.sample (wav.getFullPathName());
    EXPECT_FALSE (first->missing);
    EXPECT_EQ (first->frames(), 1000);
    EXPECT_EQ (first->channels(), 2);
    EXPECT_EQ (first->name, "Snare");
    EXPECT_EQ (first->sampleRate, 44100.0);
    EXPECT_EQ (p.sample (wav.getFullPathName()), first);   // from the cache

    const auto junk = folder.getChildFile ("Junk.wav");
    junk.replaceWithText ("not audio at all");

    // In order: a file that is not audio, a folder, a file that does not exist, a relative path
    // and an empty text.
    for (const juce::String& path : { junk.getFullPathName(), folder.getFullPathName(),
                                     folder.getChildFile ("None.wav").getFullPathName(), juce::String ("Rel/a.wav"),
                                     juce::String() })
    {
        const auto s = p.sample (path);
        ASSERT_NE (s, nullptr);
        EXPECT_TRUE (s->missing) << path;
        EXPECT_EQ (s->path, path);
        EXPECT_EQ (s->frames(), 0);
        // `s` is still held here, so the second placeholder cannot have its address and the
        // comparison really shows a new object.
        EXPECT_NE (p.sample (path), s) << "placeholders are not cached";
    }

    EXPECT_EQ (p.sample (junk.getFullPathName())->name, "Junk");
    EXPECT_EQ (p.sample ("Rel/a.wav")->name, "Rel/a.wav");

    // A built-in sound is made from its path and cached like a file.
    const auto hat = p.sample ("factory:piano:C3");
    EXPECT_FALSE (hat->missing);
    EXPECT_EQ (p.sample ("factory:piano:C3"), hat);
}
