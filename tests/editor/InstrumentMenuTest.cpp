/*
 * Drives the editor's instrument menu and checks what each choice leaves behind: the files on
 * disk, the status line, the undo stack and the host parameters. The fixture tests skip the native
 * dialogs by calling the root's handlers with a file or text already chosen, and its replace
 * question is answered from a flag, so a whole action is over when the call returns. Most checks
 * compare the processor's current instrument and undo count before and after. Two tests stand
 * apart from the fixture: one reads the relink index directly, the other types into the real
 * rename prompt and needs window focus and a running message loop.
 */
#include "EditorTestKit.h"
#include "PromptKit.h"

#include "../AudioFixtures.h"
#include "../TempFolder.h"
#include "editor/Relink.h"
#include "model/Names.h"

using namespace edtest;

namespace
{
    // One menu row flattened to plain values, so that it can be kept after the menu it came from
    // is gone.
    struct Item { int id; juce::String text; bool enabled; };

    // Lists the top level only: a submenu shows up as its heading, and its own rows need a second
    // call on that submenu. Separators become "-" so that their place in the order can be checked
    // too.
    std::vector<Item> itemsOf (const juce::PopupMenu& m)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& i = it.getItem();
            items.push_back ({ i.itemID, i.isSeparator ? juce::String ("-") : i.text, i.isEnabled });
        }
        return items;
    }

    // An id that isn't in the menu fails the test by itself. The false returned alone would
    // satisfy an EXPECT_FALSE and hide that the row has gone.
    bool enabled (const juce::PopupMenu& m, int id)
    {
        for (const auto& i : itemsOf (m))
            if (i.id == id)
                return i.enabled;
        ADD_FAILURE() << "no item " << id;
        return false;
    }

    // Every host parameter's value, normalised.
    std::vector<float> parameterValues (SampleQuarnProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }

    // Walks the parameters in the same order as parameterValues, so the two vectors can be
    // compared whole.
    std::vector<float> defaultValues (SampleQuarnProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getDefaultValue());
        return values;
    }

    // Positions are in frames, `ls` and `le` being the loop's. Nothing is checked against the
    // sample's length here, which lets a test build zones that reach past the end.
    smp::Zone zoneOf (smp::SamplePtr s, int start, int end, int ls, int le)
    {
        smp::Zone z;
        z.sample = std::move (s);
        z.start = start;
        z.end = end;
        z.ls = ls;
        z.le = le;
        return z;
    }

    // Each test gets a fresh fixture, so undo counts, the open file and the recorded questions
    // start anew.
    class InstrumentMenuTest : public ::testing::Test
    {
    protected:
        InstrumentMenuTest()
        {
            // Every question about replacing a file is answered with `replace`.
            rig.root().askReplace = [this] (const juce::String& q, std::function<void (bool)> answer)
            {
                questions.add (q);
                answer (replace);
            };
        }

        smpui::Root& root() { return rig.root(); }
        juce::String status() { return rig.ctx().status; }

        // An instrument on the built-in sounds, one undo step.
        void useBuiltIn() { root().startInstrument (0); }

        // Declared before the rig and so destroyed after it: the folder is still there while the
        // editor and processor shut down.
        morvin_test::TempFolder temp { "morvin-menu" };
        Rig rig;
        // Grows with each question until a test clears it; its size tells how often the user would
        // have been asked.
        juce::StringArray questions;
        // No by default, so a test that doesn't expect a question can't overwrite a file through
        // one.
        bool replace = false;
    };
}

TEST_F (InstrumentMenuTest, TheMenuInOrder)
{
    // Ids are part of the expected text, since other tests choose rows by number. Rows with no id
    // of their own, the separators and the submenu heading, read as 0.
    const auto items = itemsOf (root().buildFileMenu());
    juce::StringArray texts;
    for (const auto& i : items)
        texts.add (juce::String (i.id) + " " + i.text);

    EXPECT_EQ (texts.joinIntoString ("\n"),
               "1 New, empty\n"
               "2 Open...  (Morvin Sampler, SFZ, Decent Sampler, or any audio file)\n"
               "9 Open a folder of samples...\n"
               "0 Built-in instruments\n"
               "0 -\n"
               "3 Save\n"
               "4 Save as...\n"
               "5 Save with its samples...  (one folder you can move, back up or share)\n"
               "6 Export as SFZ...\n"
               "0 -\n"
               "7 Rename...\n"
               "8 Find missing samples...");

    // Kept in a variable because the iterator and the submenu pointer both refer into this menu; a
    // temporary would be gone before they are read.
    const auto menu = root().buildFileMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    // Stops at the first row with a submenu. If there is none, the iterator rests on the last row,
    // whose submenu is null, and the assert below ends the test.
    while (it.next() && it.getItem().subMenu == nullptr) {}
    ASSERT_NE (it.getItem().subMenu, nullptr);
    const auto builtIn = itemsOf (*it.getItem().subMenu);
    // An assert, as the loop below indexes five rows without checking.
    ASSERT_EQ (builtIn.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        // The id less 100 is the index into the factory names, so 101 picks the second one.
        EXPECT_EQ (builtIn[(size_t) i].id, 100 + i);
        EXPECT_EQ (builtIn[(size_t) i].text, smp::factoryNames[i]);
    }
}

TEST_F (InstrumentMenuTest, SaveWaitsForTheFirstSaveAndFindMissingForAMissingSample)
{
    EXPECT_FALSE (enabled (root().buildFileMenu(), 3));
    EXPECT_FALSE (enabled (root().buildFileMenu(), 8));

    // The wrong extension is replaced, not added to: Piano.txt becomes Piano.morvinsampler, and no
    // file is written under the name as given.
    root().saveChosen (temp.dir.getChildFile ("Piano.txt"), false);
    const auto saved = temp.dir.getChildFile ("Piano.morvinsampler");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (temp.dir.getChildFile ("Piano.txt").exists());
    EXPECT_EQ (status(), "Saved Piano.morvinsampler");
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (enabled (root().buildFileMenu(), 3));

    // Save writes the open file again.
    saved.deleteFile();
    EXPECT_FALSE (enabled (root().buildFileMenu(), 3)) << "the open file is gone";
    // Calls the handler directly, so the greyed-out row doesn't stop it. The open file's path is
    // still remembered and the file is written anew.
    root().fileMenuChosen (3);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (status(), "Saved Piano.morvinsampler");

    // A copy of the current instrument, changed and then committed as a new one, so that the undo
    // history keeps the earlier one as it was.
    auto withGap = *rig.processor.current;
    withGap.zones.push_back (zoneOf (rig.processor.sample ("/gone/Kick.wav"), 0, 0, 0, 0));
    rig.setInstrument (withGap);
    EXPECT_TRUE (enabled (root().buildFileMenu(), 8));
}

TEST_F (InstrumentMenuTest, NewAndBuiltInResetTheControlsOutsideTheHistory)
{
    // Puts every kind of state the menu should reset off its default, picks New or a built-in,
    // then checks that undo brings back the instrument but not the controls.
    auto& p = rig.processor;

    struct Case { int id; const char* name; const char* message; };
    const Case cases[] {
        { 1, "New Instrument", "New instrument: drop some samples in" },
        { 101, "Warm Pad", "Loaded Warm Pad" },
    };

    for (const auto& c : cases)
    {
        p.setValue ("volume", -12.0f);
        p.setValue ("macro3", 0.7f);
        p.setValue ("lmute2", 1.0f);
        p.setValue ("fxmix1", 0.9f);
        p.soloMask.store (0b101);
        p.currentLayer = 4;
        p.selection = { 0, 1 };
        p.currentFile = temp.dir.getChildFile ("x.morvinsampler").getFullPathName();
        const auto before = p.current;
        // Counted again on each pass, because the first case leaves its own step on the stack.
        const auto steps = p.undoStack.size();
        const auto changed = parameterValues (p);
        // Without a real difference here, the comparison with the defaults after the reset would
        // prove nothing.
        ASSERT_NE (changed, defaultValues (p));

        root().fileMenuChosen (c.id);
        EXPECT_EQ (p.current->name, c.name);
        EXPECT_EQ (status(), c.message);
        EXPECT_EQ (parameterValues (p), defaultValues (p)) << c.id;
        EXPECT_EQ (p.soloMask.load(), 0u);
        EXPECT_EQ (p.currentLayer, 0);
        EXPECT_TRUE (p.selection.empty());
        EXPECT_TRUE (p.currentFile.get().isEmpty());
        EXPECT_EQ (p.undoStack.size(), steps + 1) << "one undo step";
        // Compares pointers: the editor must hold the very instrument the processor has, not an
        // equal one.
        EXPECT_EQ (rig.ctx().snapshot, p.current) << "the menu ends with a pull";

        p.undo();
        // Undo gives back the same object, so comparing pointers is enough to show that nothing in
        // it was rebuilt.
        EXPECT_EQ (p.current, before);
        EXPECT_EQ (parameterValues (p), defaultValues (p)) << "UNDO brought parameters back";
        p.redo();
    }
}

TEST_F (InstrumentMenuTest, SavesGetTheirExtensionAndAskBeforeReplacing)
{
    useBuiltIn();
    const auto plain = temp.dir.getChildFile ("Piano.morvinsampler");
    const auto sfz = temp.dir.getChildFile ("Piano.sfz");
    const auto samples = temp.dir.getChildFile ("Piano Samples");

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> run;
        juce::File target;
        const char* message;
    };
    // The three ways to write a file share one set of checks. Each is handed the bare name "Piano"
    // and must arrive at its own target.
    const Case cases[] {
        { "save", [this] (const juce::File& f) { root().saveChosen (f, false); }, plain, "Saved Piano.morvinsampler" },
        { "save with samples", [this] (const juce::File& f) { root().saveChosen (f, true); }, plain,
          "Saved Piano.morvinsampler with its samples beside it" },
        { "export", [this] (const juce::File& f) { root().exportChosen (f); }, sfz,
          "Exported Piano: opens in any SFZ player" },
    };

    for (const auto& c : cases)
    {
        // Clears what the previous case wrote; two cases share a target, and a leftover would
        // raise a question in the first run, where none is expected.
        plain.deleteFile();
        sfz.deleteFile();
        samples.deleteRecursively();
        questions.clear();

        c.run (temp.dir.getChildFile ("Piano"));
        EXPECT_TRUE (c.target.existsAsFile()) << c.what;
        EXPECT_FALSE (temp.dir.getChildFile ("Piano").exists()) << c.what;
        EXPECT_EQ (status(), c.message) << c.what;
        EXPECT_TRUE (questions.isEmpty()) << c.what;

        // A known text no save would produce, so reading it back shows whether the file was
        // overwritten.
        ASSERT_TRUE (c.target.replaceWithText ("mine"));
        replace = false;
        c.run (temp.dir.getChildFile ("Piano"));
        ASSERT_EQ (questions.size(), 1) << c.what;
        // The question must name the file with its extension, the one really about to be replaced,
        // and not the "Piano" that was passed in.
        EXPECT_TRUE (questions[0].contains ("\"" + c.target.getFileName() + "\"")) << questions[0];
        EXPECT_EQ (c.target.loadFileAsString(), "mine") << c.what << ": replaced without a yes";

        replace = true;
        c.run (temp.dir.getChildFile ("Piano"));
        EXPECT_NE (c.target.loadFileAsString(), "mine") << c.what;
    }

    // The export copied the built-in sounds into the folder beside it, and the
    // SFZ text names them there.
    EXPECT_TRUE (samples.isDirectory());
    // The folder survives the loop because export is the last case and the clearing is done at the
    // start of a pass.
    const auto copies = samples.findChildFiles (juce::File::findFiles, false, "*.wav");
    EXPECT_FALSE (copies.isEmpty());
    EXPECT_TRUE (sfz.loadFileAsString().contains ("Piano Samples/" + copies[0].getFileName()));
}

TEST_F (InstrumentMenuTest, FailuresSayTheyFailed)
{
    const auto folderInTheWay = temp.dir.getChildFile ("Busy.morvinsampler");
    // A folder with the target's name makes the write fail whatever the user's permissions are.
    folderInTheWay.createDirectory();
    root().saveChosen (temp.dir.getChildFile ("Busy"), false);
    EXPECT_EQ (status(), "Couldn't write that file");
    EXPECT_FALSE (enabled (root().buildFileMenu(), 3)) << "a failed save is not the open file";

    temp.dir.getChildFile ("Busy.sfz").createDirectory();
    root().exportChosen (temp.dir.getChildFile ("Busy"));
    EXPECT_EQ (status(), "Couldn't write that file");

    // Blanks the status first; otherwise the failure text from the export would still be there and
    // the check for silence would fail.
    rig.ctx().say ({});
    root().saveChosen ({}, false);   // a cancelled dialog
    EXPECT_TRUE (status().isEmpty());
}

TEST_F (InstrumentMenuTest, OpeningSaysWhatItLoaded)
{
    const auto tone = temp.dir.getChildFile ("Cello C3.wav");
    ASSERT_TRUE (morvin_test::writeWav (tone, morvin_test::makeAudio (1, 8000)));
    const auto steps = rig.processor.undoStack.size();

    root().openChosen (tone);
    // The instrument takes the file's name without its extension.
    EXPECT_EQ (status(), "Loaded Cello C3");
    EXPECT_EQ (rig.ctx().snapshot->name, "Cello C3");
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);

    const auto notes = temp.make ("notes.txt");
    root().openChosen (notes);
    EXPECT_EQ (status(), "Morvin Sampler can't open notes.txt");
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
}

TEST_F (InstrumentMenuTest, RenamingToBlanksChangesNothing)
{
    const auto steps = rig.processor.undoStack.size();
    const auto name = rig.processor.current->name;

    // Blanks are trimmed before the name is judged, so both calls count as empty. Of the three
    // renames in this test only the last may add an undo step.
    root().renameTo ("   ");
    root().renameTo ({});
    EXPECT_EQ (rig.processor.undoStack.size(), steps);
    EXPECT_EQ (rig.processor.current->name, name);

    root().renameTo ("  Grand Piano ");
    EXPECT_EQ (rig.processor.current->name, "Grand Piano");
    EXPECT_EQ (rig.ctx().snapshot->name, "Grand Piano");
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
}

TEST_F (InstrumentMenuTest, RelinkingFindsEachNameOnceWhateverItsCase)
{
    auto& p = rig.processor;
    const auto tree = temp.dir.getChildFile ("Moved");
    ASSERT_TRUE (morvin_test::writeWav (temp.make ("Moved/drums/KICK.wav"), morvin_test::makeAudio (1, 1000)));
    // A file no zone asks for; it must not add to the count of those found.
    ASSERT_TRUE (morvin_test::writeWav (temp.make ("Moved/other/Hat.wav"), morvin_test::makeAudio (1, 500)));

    // Two zones on one placeholder, as a file that names one sample twice gives them.
    const auto kick1 = p.sample ("/old1/Kick.wav");
    smp::Instrument broken;
    broken.zones.push_back (zoneOf (kick1, 100, 5000, 2000, 4000));
    // Another folder and another case, yet the same key, kick.wav, as the first placeholder. Both
    // must end at the one file on disk.
    broken.zones.push_back (zoneOf (p.sample ("/old2/kick.WAV"), 1500, 0, 0, 900));
    broken.zones.push_back (zoneOf (kick1, 0, 0, 0, 0));
    rig.setInstrument (broken);
    // Counts samples and not zones: three zones share two placeholders.
    ASSERT_EQ (p.current->missing(), 2);
    const auto steps = p.undoStack.size();

    root().relinkChosen (tree);
    EXPECT_EQ (status(), "2 found, 0 still missing");
    EXPECT_EQ (p.undoStack.size(), steps + 1);

    // Read after the relink, since its commit put a new instrument in place of the broken one.
    const auto& zones = p.current->zones;
    const auto kick = tree.getChildFile ("drums/KICK.wav").getFullPathName();
    for (const auto& z : zones)
    {
        ASSERT_NE (z.sample, nullptr);
        EXPECT_FALSE (z.sample->missing);
        EXPECT_EQ (z.sample->path, kick);
    }

    // Positions beyond the shorter file end at its end.
    EXPECT_EQ (zones[0].start, 100);
    // The file has 1000 frames, so 5000, 2000 and 4000 all come down to 1000, while a start of 100
    // is within it and stays.
    EXPECT_EQ (zones[0].end, 1000);
    EXPECT_EQ (zones[0].ls, 1000);
    EXPECT_EQ (zones[0].le, 1000);
    EXPECT_EQ (zones[1].start, 1000);
    // An end of 0 is kept as it is and not moved to the file's length.
    EXPECT_EQ (zones[1].end, 0);
    EXPECT_EQ (zones[1].le, 900);

    // Nothing missing: nothing committed, and the count says so.
    root().relinkChosen (tree);
    EXPECT_EQ (status(), "0 found, 0 still missing");
    EXPECT_EQ (p.undoStack.size(), steps + 1);

    // Not a folder: nothing at all.
    rig.ctx().say ({});
    root().relinkChosen (tree.getChildFile ("drums/KICK.wav"));
    EXPECT_TRUE (status().isEmpty());
}

TEST_F (InstrumentMenuTest, AFileThatWillNotReadStaysMissing)
{
    auto& p = rig.processor;
    const auto tree = temp.dir.getChildFile ("Moved");
    // Matches by name but can't be decoded, so finding a file isn't enough for it to count as
    // found.
    temp.make ("Moved/Snare.wav").replaceWithText ("not audio");
    ASSERT_TRUE (morvin_test::writeWav (temp.make ("Moved/Tom.aif.wav"), morvin_test::makeAudio (1, 300)));

    smp::Instrument broken;
    broken.zones.push_back (zoneOf (p.sample ("C:\\Samples\\Snare.wav"), 0, 0, 0, 0));
    // Backslashes must split the path on every platform, and only the folders are dropped: the key
    // is tom.aif.wav, inner dot included.
    broken.zones.push_back (zoneOf (p.sample ("C:\\Samples\\tom.aif.WAV"), 0, 0, 0, 0));
    rig.setInstrument (broken);

    root().relinkChosen (tree);
    EXPECT_EQ (status(), "1 found, 1 still missing");
    EXPECT_TRUE (p.current->zones[0].sample->missing);
    EXPECT_EQ (p.current->zones[1].sample->frames(), 300);
}

TEST (Relink, TheSameNameInTwoFoldersGoesToTheFirstInPathOrder)
{
    morvin_test::TempFolder temp { "morvin-relink" };
    // Three of the five share the key kick.wav, and notes.txt is left out as it isn't audio, which
    // leaves two entries.
    for (auto name : { "zeta/Kick.wav", "Beta/KICK.WAV", "alpha/sub/kick.wav", "alpha/notes.txt", "alpha/Loop.BWF" })
        temp.make (name);

    const auto index = smpui::Relink::index (temp.dir);
    ASSERT_EQ (index.size(), 2u);
    // Path order ignores case: alpha comes before Beta. Compared by character code, the capital B
    // would come first and Beta/KICK.WAV would win.
    EXPECT_EQ (index.at ("kick.wav"), temp.dir.getChildFile ("alpha/sub/kick.wav").getFullPathName());
    EXPECT_EQ (index.at ("loop.bwf"), temp.dir.getChildFile ("alpha/Loop.BWF").getFullPathName());

    struct Case { const char* stored; const char* key; };
    // A stored path ending in a slash has no file name, so its key is empty.
    const Case cases[] {
        { "/a/b/Kick.WAV", "kick.wav" }, { "C:\\x\\Snare 1.wav", "snare 1.wav" }, { "Tom.wav", "tom.wav" },
        { "/a/b/", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (smpui::Relink::keyOf (c.stored), c.key) << c.stored;
}

// Focus follows the display's active window, so this runs with the other
// WindowFocus tests, alone.
TEST (WindowFocus, TheRenamePromptTakesTheTypingAtOnce)
{
    Rig rig;
    // Declared after the rig, so it is destroyed while the editor still exists, even when an
    // assert leaves the test early.
    const ClosesPrompts closes;
    const auto old = rig.processor.current->name;
    ASSERT_TRUE (old.isNotEmpty());

    // Looks the row up by its text; if it isn't found the id stays 0 and no prompt is expected to
    // open.
    int renameId = 0;
    for (const auto& i : itemsOf (rig.root().buildFileMenu()))
        renameId = i.text == "Rename..." ? i.id : renameId;
    rig.root().fileMenuChosen (renameId);

    auto* w = openPrompt();
    ASSERT_NE (w, nullptr);
    auto* field = w->getTextEditor ("t");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), old);

    // The window manager makes the window active when it will.
    ASSERT_TRUE (waitFor ([&] { return field->hasKeyboardFocus (false); }, 10000))
        << "the keys are with " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                        ? juce::Component::getCurrentlyFocusedComponent()->getName() : "no one");
    // The selection is what lets typing replace the old name. Without it the new letters would be
    // added to the old ones.
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, old.length())) << "the old name is not selected";

    // The field's own pending messages run first, as they do before any hand types.
    waitFor ([] { return false; }, 50);
    type (*w, "Brass Pad");
    pressKey (*w, juce::KeyPress (juce::KeyPress::returnKey));
    // The prompt closes and the name changes on later turns of the message loop, so both are
    // waited for instead of being checked at once.
    EXPECT_TRUE (waitFor ([&] { return openPrompt() == nullptr; }));
    EXPECT_TRUE (waitFor ([&] { return rig.processor.current->name == "Brass Pad"; })) << rig.processor.current->name;
}
