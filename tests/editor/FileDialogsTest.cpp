// The instrument menu's and the browser's dialogs as the framework shows
// them, on the shared test display: their titles, start folders and
// patterns, and a choice made in them reaching its completion.

#include "EditorTestKit.h"

#include "../AudioFixtures.h"
#include "../TempFolder.h"

using namespace edtest;

namespace
{
    // Asks for a modal box, so one that is still on the desktop but already closed is passed over.
    // Returns null when there is none.
    juce::FileChooserDialogBox* openDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                if (box->isCurrentlyModal())
                    return box;
        return nullptr;
    }

    // Searches depth first: a child is tested before its own descendants, and the first match
    // wins. The starting component itself is not tested, and an empty filter accepts any component
    // of the type.
    template <typename T>
    T* childOf (juce::Component& c, const std::function<bool (T&)>& wanted = {})
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                if (! wanted || wanted (*t))
                    return t;
            if (auto* found = childOf<T> (*child, wanted))
                return found;
        }
        return nullptr;
    }

    // Throws because a reference cannot be null; GoogleTest reports the exception as a failure of
    // the running test.
    juce::FileBrowserComponent& browserOf (juce::FileChooserDialogBox& box)
    {
        auto* b = childOf<juce::FileBrowserComponent> (box);
        if (b == nullptr)
            throw std::runtime_error ("no file browser in the dialog");
        return *b;
    }

    // Presses the dialog's button with this caption ("Save", "Open", "Cancel").
    bool press (juce::FileChooserDialogBox& box, const juce::String& caption)
    {
        auto* button = childOf<juce::TextButton> (box, [&] (juce::TextButton& b) { return b.getButtonText() == caption; });
        // A missing or disabled button gives false, so the caller's assertion fails at the press
        // and not later in a wait.
        if (button == nullptr || ! button->isEnabled())
            return false;
        // The click is posted to the message loop, so nothing has happened yet when this returns;
        // callers have to wait for the effect.
        button->triggerClick();
        return true;
    }

    class FileDialogsTest : public ::testing::Test
    {
    protected:
        // This body runs before the members are destroyed, so an open dialog goes away while the
        // editor and processor its completion may use still exist.
        ~FileDialogsTest() override { rig.ctx().chooser.reset(); }

        // Waits for the dialog to appear. The expectation records the message, but execution would
        // carry on after it, so the throw is what stops the test when there is no box to return.
        juce::FileChooserDialogBox& waitForDialog()
        {
            EXPECT_TRUE (waitFor ([] { return openDialog() != nullptr; })) << "no dialog came up";
            auto* box = openDialog();
            if (box == nullptr)
                throw std::runtime_error ("no dialog");
            return *box;
        }

        smpui::Root& root() { return rig.root(); }
        // Both the start folder expected of the instrument dialogs and the place where the save
        // test looks for its file.
        const juce::File user { SampleQuarnProcessor::userFolder() };
        morvin_test::TempFolder temp { "morvin-dialogs" };
        // Declared last, so it is destroyed first, while the temp folder object is still there.
        Rig rig;
    };
}

TEST_F (FileDialogsTest, EachDialogHasItsTitleAndStartsInTheUserFolder)
{
    // An empty fileName means that no proposed name is checked, as for the dialogs that open
    // something.
    struct Case { const char* title; std::function<void()> launch; const char* fileName; const char* action; };
    const Case cases[] {
        { "Open an instrument or a sample", [this] { root().open (false); }, "", "Open" },
        { "Open a folder of samples", [this] { root().open (true); }, "", "Open" },
        { "Save the instrument", [this] { root().save (false); }, "Morvin Keys.morvinsampler", "Save" },
        { "Save the instrument and its samples", [this] { root().save (true); }, "Morvin Keys.morvinsampler", "Save" },
        { "Export as SFZ (with its samples)", [this] { root().exportSfz(); }, "Morvin Keys.sfz", "Save" },
        { "Where are the samples now? Pick a folder; sub-folders are searched too", [this] { root().relink(); }, "",
          "Open" },
    };

    // No dialog is closed between rounds. The title check therefore also shows that the box found
    // is the new one and not its predecessor.
    for (const auto& c : cases)
    {
        c.launch();
        auto& box = waitForDialog();
        EXPECT_EQ (box.getName(), c.title);
        auto& files = browserOf (box);
        EXPECT_EQ (files.getRoot(), user) << c.title;
        EXPECT_EQ (files.getActionVerb(), c.action) << c.title;
        if (juce::String (c.fileName).isNotEmpty())
            EXPECT_EQ (files.getSelectedFile (0).getFileName(), c.fileName) << c.title;
    }

    // Only the last dialog is left: each new one replaced the one before.
    int dialogs = 0;
    // Counts every dialog box on the desktop, modal or not, so a leftover that openDialog() would
    // skip is noticed here.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        dialogs += dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr;
    EXPECT_EQ (dialogs, 1);
}

TEST_F (FileDialogsTest, TheOpenDialogOffersEveryKindInEitherCase)
{
    root().open (false);
    auto& files = browserOf (waitForDialog());

    struct Case { const char* name; bool offered; };
    // Mixed and upper-case names show that the patterns ignore case. The two refused names matter
    // as well: without them a filter that accepts everything would pass.
    const Case cases[] {
        { "Piano.morvinsampler", true }, { "old.squarn", true }, { "Set.SFZ", true }, { "Kit.dspreset", true },
        { "kick.wav", true }, { "KICK.WAV", true }, { "pad.aif", true }, { "pad.AIFF", true }, { "a.flac", true },
        { "b.ogg", true }, { "c.MP3", true }, { "long.w64", true }, { "LONG.W64", true }, { "take.bwf", true },
        { "TAKE.BWF", true }, { "notes.txt", false }, { "cover.png", false },
    };

    // Puts the question to the dialog's own filter, so the patterns are tested as the dialog
    // applies them.
    for (const auto& c : cases)
        EXPECT_EQ (files.isFileSuitable (temp.make (c.name)), c.offered) << c.name;
}

TEST_F (FileDialogsTest, ANameTypedIntoTheSaveDialogIsWrittenWithItsExtension)
{
    root().save (false);
    auto& box = waitForDialog();
    // Typed without an extension: "Typed" has to end up on disk as "Typed.morvinsampler", with no
    // bare "Typed" beside it.
    browserOf (box).setFileName ("Typed");
    ASSERT_TRUE (press (box, "Save"));

    const auto written = user.getChildFile ("Typed.morvinsampler");
    EXPECT_TRUE (waitFor ([&] { return written.existsAsFile(); }));
    EXPECT_FALSE (user.getChildFile ("Typed").exists());
    EXPECT_EQ (rig.ctx().status, "Saved Typed.morvinsampler");
    // Saving also makes the written file the current one, under the name with its extension and
    // not the name as typed.
    EXPECT_EQ (rig.processor.currentFile.get(), written.getFullPathName());
}

TEST_F (FileDialogsTest, AFolderChosenInTheRelinkDialogIsSearched)
{
    const auto kick = temp.make ("Moved/Kick.wav");
    ASSERT_TRUE (morvin_test::writeWav (kick, morvin_test::makeAudio (1, 600)));
    smp::Instrument broken;
    smp::Zone z;
    // This path shares just its file name with the WAV written above, so the sample has to be
    // found by name inside the chosen folder.
    z.sample = rig.processor.sample ("/before/Kick.wav");
    broken.zones.push_back (z);
    rig.setInstrument (broken);

    root().relink();
    auto& box = waitForDialog();
    // Stands in for a user browsing to the folder; pressing Open then picks the folder being
    // shown.
    browserOf (box).setRoot (kick.getParentDirectory());
    ASSERT_TRUE (press (box, "Open"));

    // The status is streamed into the failure message, so a timeout shows which counts were
    // reported instead.
    EXPECT_TRUE (waitFor ([this] { return rig.ctx().status == "1 found, 0 still missing"; })) << rig.ctx().status;
}

TEST_F (FileDialogsTest, ACancelledDialogDoesNothing)
{
    // Taken before the dialog opens, so a step added by either opening or cancelling would be
    // noticed.
    const auto steps = rig.processor.undoStack.size();
    root().open (false);
    auto& box = waitForDialog();
    ASSERT_TRUE (press (box, "Cancel"));
    // The Cancel click is handled later by the message loop, so the undo steps and status mean
    // nothing until the dialog has gone.
    EXPECT_TRUE (waitFor ([] { return openDialog() == nullptr; }));
    EXPECT_EQ (rig.processor.undoStack.size(), steps);
    EXPECT_TRUE (rig.ctx().status.isEmpty());
}

TEST_F (FileDialogsTest, TheBrowserAddsTheFolderChosenInItsDialog)
{
    const auto folder = temp.dir.getChildFile ("Loops");
    folder.createDirectory();

    root().browser.addFolder();
    auto& box = waitForDialog();
    EXPECT_EQ (box.getName(), "Add a folder of samples to the library");
    auto& files = browserOf (box);
    // Unlike the instrument dialogs, this one starts in the user's music folder, so the test has
    // to move it to the new folder itself.
    EXPECT_EQ (files.getRoot(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    files.setRoot (folder);
    ASSERT_TRUE (press (box, "Open"));

    EXPECT_TRUE (waitFor ([this] { return rig.ctx().status == "Added Loops to the library"; })) << rig.ctx().status;
    // The folder list is read under the library's lock. It is taken after the wait, so it is not
    // held while the message loop runs.
    const juce::ScopedLock sl (rig.processor.library.lock);
    EXPECT_TRUE (rig.processor.library.folders.contains (folder.getFullPathName()));
}

TEST_F (FileDialogsTest, TheInstrumentMenuAndTheRowMenuOpenAsPopUps)
{
    root().fileMenu();
    // The condition closes the menu as it detects it, so the second wait below cannot be satisfied
    // by this one.
    EXPECT_TRUE (waitFor ([] { return juce::PopupMenu::dismissAllActiveMenus(); })) << "no instrument menu";

    auto& b = root().browser;
    // Has to be fatal, because the next line uses the first row.
    ASSERT_FALSE (b.rows.empty());
    b.menu (b.rows[0]);
    EXPECT_TRUE (waitFor ([] { return juce::PopupMenu::dismissAllActiveMenus(); })) << "no row menu";
}
