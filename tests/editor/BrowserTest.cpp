/*
 * Drives the browser panel inside a complete editor rig and checks its rows, header, menus, drags,
 * favourites and painting. The fixture lets the library's start-up scan end, and tests then write
 * folders, entries or favourites straight into the shared library and rebuild the browser, because
 * its rows are only as fresh as the last rebuild. Clicks and drags go through a desktop mouse made
 * on first use, while menus and search text are handed to the browser directly. Tests address rows
 * by their place in the rebuilt list, where row 0 inside a folder is the way up.
 */
#include "DesktopMouse.h"
#include "EditorTestKit.h"

#include "../AudioFixtures.h"
#include "../TempFolder.h"

using namespace edtest;
using smpui::Browser;

namespace
{
    struct Item { int id; juce::String text; };

    // Reads the top level of the menu only and skips separators, so the expected lists hold
    // nothing but real choices.
    std::vector<Item> itemsOf (const juce::PopupMenu& m)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().itemID, it.getItem().text });
        return items;
    }

    // Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive: with
    // 24, a red of 100 matches 124 but not 125.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Pixels of `image` inside `area` close to `colour`.
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
        return n;
    }

    // gtest builds a new object for each test, so the rig, the temporary folder and the mouse are
    // not shared between tests.
    class BrowserTest : public ::testing::Test
    {
    protected:
        BrowserTest()
        {
            // The start-up scan of the (empty) user folder ends first, so the
            // tests own the library's folders and entries.
            EXPECT_TRUE (waitFor ([this] { return ! library().isThreadRunning(); }));
            // Brings the rows and the header up to date with the finished scan.
            browser().rebuild();
        }

        Browser& browser() { return rig.root().browser; }
        smp::Library& library() { return rig.processor.library; }

        // Replaces the folder list only: no scan is started and the entries stay as they were, so
        // a test can have folders to browse and still an empty library.
        void useFolders (const juce::StringArray& folders)
        {
            {
                // The scan runs on its own thread, so the list is swapped under the lock, which is
                // let go before the rebuild.
                const juce::ScopedLock sl (library().lock);
                library().folders = folders;
            }
            browser().rebuild();
        }

        // Made-up entries with these keys, sorted as a scan leaves them.
        void useEntries (juce::StringArray keys)
        {
            // The sort is case-sensitive. Search results come out in this order, whatever order
            // the test lists its keys in.
            keys.sort (false);
            std::vector<smp::Library::Entry> entries;
            // The last field marks an instrument. This endsWith minds the case, so a made-up
            // instrument needs a lower-case ending.
            for (const auto& k : keys)
                entries.push_back ({ "/lib/" + k, k, k.endsWith (".sfz") });
            {
                const juce::ScopedLock sl (library().lock);
                library().entries = std::move (entries);
            }
            // Raised after the entries are in place, so whoever notices the new number also finds
            // the new list.
            ++library().generation;
            browser().rebuild();
        }

        void searchFor (const juce::String& text)
        {
            // The false keeps the text box from sending a change message; the rebuild below is
            // called directly, so the rows are ready on return.
            browser().search.setText (text, false);
            browser().rebuild();
        }

        // The names shown, joined by "|".
        juce::String rowNames()
        {
            juce::StringArray names;
            for (const auto& r : browser().rows)
                names.add (r.name);
            return names.joinIntoString ("|");
        }

        // The list's own component for row r, which takes the mouse events.
        juce::Component& rowComponent (int r)
        {
            // A list box keeps components only for rows in or near view, so each child is asked
            // which row it stands for at the moment.
            auto& list = browser().list;
            for (auto* c : list.getViewport()->getViewedComponent()->getChildren())
                if (list.getRowNumberOfComponent (c) == r)
                    return *c;

            // A reference has to be returned, so a missing row records a failure and hands back
            // the browser itself; the test runs on from there.
            ADD_FAILURE() << "no component for row " << r;
            return browser();
        }

        // Lies inside the star that the painting test looks for, 20 to 4 pixels from the right
        // edge: in a row 200 wide the star spans 180 to 196 and the click falls at 190.
        int starX() { return browser().list.getVisibleRowWidth() - 10; }

        // The editor on the desktop, for events that reach the mouse listeners too.
        DesktopMouse& mouse()
        {
            if (desktop == nullptr)
                desktop = std::make_unique<DesktopMouse> (*rig.editor);
            return *desktop;
        }

        // The default x is on the left part of the row, away from the star. The component is
        // looked up afresh on each call, since an earlier click may have changed what the list
        // shows.
        void clickRow (int r, int x = 40, ModifierKeys mods = left)
        {
            mouse().click (rowComponent (r), { (float) x, 10.0f }, mods);
        }

        void doubleClickRow (int r, int x = 40) { mouse().doubleClick (rowComponent (r), { (float) x, 10.0f }); }

        // A small library folder: two sub-folders, audio in both letter cases,
        // an instrument, a file of another kind and hidden entries.
        juce::File makeFolderFixture()
        {
            // Inside this folder the rows are 0 up, 1 bass, 2 Drums, 3 A snare.wav, 4 b kick.WAV,
            // 5 c.flac and 6 Pad.sfz. Many tests use these numbers, so another file or a new name
            // here shifts them.
            const auto lib = temp.dir.getChildFile ("Lib");
            for (auto name : { "Drums/one.wav", "bass/low.wav", ".hidden/x.wav", ".secret.wav", "b kick.WAV",
                               "A snare.wav", "Pad.sfz", "notes.txt", "c.flac" })
                temp.make ("Lib/" + juce::String (name));
            // Only this file and A snare.wav are given audio, so tests that add or map a sound use
            // one of these two.
            EXPECT_TRUE (morvin_test::writeWav (lib.getChildFile ("bass/low.wav"), morvin_test::makeAudio (1, 4000)));
            EXPECT_TRUE (morvin_test::writeWav (lib.getChildFile ("A snare.wav"), morvin_test::makeAudio (1, 4000)));
            return lib;
        }

        // Members are destroyed in reverse order: first the mouse, then the rig whose editor it
        // was made with, and last the folder whose files the rig may have used.
        morvin_test::TempFolder temp { "morvin-browser" };
        Rig rig { false, true };
        std::unique_ptr<DesktopMouse> desktop;
    };
}

TEST_F (BrowserTest, SearchTakesEveryTokenInAnyOrderAndCase)
{
    useEntries ({ "kicks/kick hard 01.wav", "hard/kick.wav", "kicks/kick soft.wav", "snares/hard snare.wav",
                  "kits/hard kick.sfz" });

    // Each word may match anywhere in the key, folder included, so hard/kick.wav is found through
    // its folder. The soft kick lacks "hard" and the snare lacks "kick", which leaves three of
    // five, in key order: hard, kicks, kits.
    searchFor ("kick hard");
    const auto first = rowNames();
    EXPECT_EQ (first, juce::String ("kick.wav|kick hard 01.wav|hard kick.sfz"));
    EXPECT_EQ (browser().header, "3 FOUND IN 5 SOUNDS");
    EXPECT_EQ (browser().rows[2].kind, Browser::instrument);
    EXPECT_EQ (browser().rows[0].path, "/lib/hard/kick.wav");

    // Extra blanks must not become empty words, and capitals must not matter, so the result is the
    // same as before.
    searchFor ("  HARD  kick ");
    EXPECT_EQ (rowNames(), first);

    searchFor ("kick   soft");
    EXPECT_EQ (rowNames(), juce::String ("kick soft.wav"));

    // Neighbouring keys do not run into one another.
    useEntries ({ "a/tic", "k/b.wav" });
    // Joined end to end, "a/tic" and "k/b.wav" would spell "tick" across the seam, which must not
    // count as a hit.
    searchFor ("tick");
    EXPECT_EQ (rowNames(), juce::String());
    EXPECT_EQ (browser().header, "0 FOUND IN 2 SOUNDS");
}

TEST_F (BrowserTest, SearchStopsAtFiveHundredHits)
{
    struct Case { int matching; int rows; const char* header; };
    // Reaching 500 hits is enough for the plus sign, so exactly 500 matches read the same as 501.
    // The second number counts all entries, not just the matching ones.
    const Case cases[] {
        { 499, 499, "499 FOUND IN 1000 SOUNDS" },
        { 500, 500, "500+ FOUND IN 1000 SOUNDS" },
        { 501, 500, "500+ FOUND IN 1000 SOUNDS" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray keys;
        // Four digits keep the names in number order when sorted, and the "pad" names never
        // contain "tom".
        for (int i = 0; i < 1000; ++i)
            keys.add ((i < c.matching ? "loops/tom " : "loops/pad ") + juce::String (i).paddedLeft ('0', 4) + ".wav");
        useEntries (keys);

        searchFor ("tom");
        EXPECT_EQ ((int) browser().rows.size(), c.rows) << c.matching;
        EXPECT_EQ (browser().header, c.header) << c.matching;
    }
}

TEST_F (BrowserTest, FavouritesFilterByTheWholeTextInTheFileName)
{
    // None of these files need exist: favourites are listed from their stored text, in stored
    // order and not sorted. The capital .SFZ still counts as an instrument.
    library().favs = { "/x/kick hard.wav", "/x/hard kick.wav", "/x/Pad.SFZ", "not a path.wav" };
    browser().favsOnly = true;
    browser().rebuild();

    EXPECT_EQ (rowNames(), juce::String ("kick hard.wav|hard kick.wav|Pad.SFZ|not a path.wav"));
    EXPECT_EQ (browser().rows[2].kind, Browser::instrument);
    EXPECT_EQ (browser().header, "4 FAVOURITES");

    // Here the text is matched as one phrase, ignoring case. "hard kick.wav" holds both words and
    // would pass the library search, but drops out.
    searchFor ("KICK HARD");
    EXPECT_EQ (rowNames(), juce::String ("kick hard.wav"));
    EXPECT_EQ (browser().header, "1 FAVOURITES");
}

TEST_F (BrowserTest, AFolderListsFoldersThenItsSoundsSortedIgnoringCase)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    // Setting the folder changes nothing on screen until the rebuild.
    browser().folder = lib.getFullPathName();
    browser().rebuild();

    // Ignoring case puts bass before Drums and c.flac before Pad.sfz; a case-sensitive sort would
    // reverse both pairs. The hidden entries and notes.txt are left out.
    EXPECT_EQ (rowNames(), juce::String (Browser::upName + "|bass|Drums|A snare.wav|b kick.WAV|c.flac|Pad.sfz"));
    const int kinds[] { Browser::upRow, Browser::folderRow, Browser::folderRow, Browser::audio, Browser::audio,
                        Browser::audio, Browser::instrument };
    for (size_t i = 0; i < browser().rows.size(); ++i)
        EXPECT_EQ (browser().rows[i].kind, kinds[i]) << i;
    EXPECT_EQ (browser().rows[1].path, lib.getChildFile ("bass").getFullPathName());
    EXPECT_EQ (browser().header, "LIB");
}

TEST_F (BrowserTest, AFolderShowsAtMostThreeThousandRows)
{
    const auto big = temp.dir.getChildFile ("Big");
    big.createDirectory();
    for (int i = 0; i < 3005; ++i)
        big.getChildFile ("s" + juce::String (i) + ".wav").create();

    browser().folder = big.getFullPathName();
    browser().rebuild();
    // The way up counts towards the limit, so 2999 of the 3005 sounds are listed.
    EXPECT_EQ ((int) browser().rows.size(), 3000);
    EXPECT_EQ (browser().rows[0].kind, Browser::upRow);

    browser().folder = temp.dir.getChildFile ("gone").getFullPathName();
    browser().rebuild();
    ASSERT_EQ ((int) browser().rows.size(), 1) << "a folder that is gone lists only the way back";
}

TEST_F (BrowserTest, TheUpRowStopsAtTheLibraryFolderHoweverItIsStored)
{
    const auto lib = makeFolderFixture();

    // With plain text comparison the path with a trailing slash would not equal the open folder,
    // and the way up would climb past the library folder into its parent.
    for (const auto& stored : { lib.getFullPathName(), lib.getFullPathName() + "/" })
    {
        useFolders ({ stored });
        browser().folder = {};
        browser().rebuild();
        ASSERT_EQ (rowNames(), juce::String ("Lib")) << stored;
        EXPECT_EQ (browser().rows[0].kind, Browser::libraryRoot);

        clickRow (0);   // into the library folder
        EXPECT_EQ (browser().rows[1].name, "bass") << stored;
        clickRow (1);   // into bass
        EXPECT_EQ (rowNames(), juce::String (Browser::upName + "|low.wav")) << stored;

        clickRow (0);   // up to the library folder
        // Compared as files, so a trailing slash in the browser's own path makes no difference.
        EXPECT_EQ (juce::File (browser().folder), lib) << stored;
        clickRow (0);   // up from the library folder: the root view
        EXPECT_TRUE (browser().folder.isEmpty()) << stored;
        EXPECT_EQ (rowNames(), juce::String ("Lib")) << stored;
    }
}

TEST_F (BrowserTest, DoubleClickingAFolderOnlyEntersIt)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    browser().folder = lib.getFullPathName();
    browser().rebuild();
    // Kept for comparison, so the checks below hold however many undo steps the rig starts with.
    const auto steps = rig.processor.undoStack.size();

    // After the first click, row 1 of bass is low.wav: the later clicks land there.
    doubleClickRow (1);
    EXPECT_EQ (juce::File (browser().folder), lib.getChildFile ("bass"));
    EXPECT_EQ (rowNames(), juce::String (Browser::upName + "|low.wav"));
    EXPECT_EQ (rig.processor.undoStack.size(), steps) << "a sample nobody chose was added";
    EXPECT_TRUE (rig.processor.current->zones.empty());

    // A double-click on the up row climbs once, not twice.
    doubleClickRow (0);
    // A second climb would have ended in the root view, where the folder is empty.
    EXPECT_EQ (juce::File (browser().folder), lib);

    // A double-click on a sound adds it to the current layer.
    rig.processor.currentLayer = 3;
    doubleClickRow (3);   // A snare.wav
    ASSERT_EQ (rig.processor.current->zones.size(), 1u);
    EXPECT_EQ (rig.processor.current->zones[0].layer, 3);
    // The two clicks together leave one undo step, not one each.
    EXPECT_EQ (rig.processor.undoStack.size(), steps + 1);
}

TEST_F (BrowserTest, AFolderRowDragsOntoTheKeyMapAndAClickEntersIt)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    auto& root = rig.root();
    const auto mapMiddle = root.map.getLocalBounds().getCentre().toFloat();

    // The library folder in the root view drags as itself and stays shut.
    mouse().drag (rowComponent (0), { 40.0f, 10.0f }, root.map, mapMiddle);
    // The mouse button is still down here, so the drag can be examined before the release decides
    // what is dropped.
    EXPECT_TRUE (root.isDragAndDropActive());
    EXPECT_EQ (root.getCurrentDragDescription().toString(), "file:" + lib.getFullPathName());
    mouse().release (root.map, mapMiddle.translated (0.0f, 300.0f));   // let go below the map: nothing to map
    // The drag may end some time after the release, so its end is waited for.
    EXPECT_TRUE (waitFor ([&] { return ! root.isDragAndDropActive(); }));
    EXPECT_TRUE (browser().folder.isEmpty());
    EXPECT_EQ (rowNames(), juce::String ("Lib"));

    // A click enters it, also after a press held still for a second.
    mouse().pause();
    mouse().press (rowComponent (0), { 40.0f, 10.0f });
    // Let go one pixel away and 1000 ms later: neither the small slip nor the long hold may turn
    // the click into a drag.
    mouse().release (rowComponent (0), { 41.0f, 11.0f }, 1000);
    ASSERT_EQ (juce::File (browser().folder), lib);

    // A sub-folder dropped on the key map maps its sounds onto the current layer.
    rig.processor.currentLayer = 2;
    mouse().drag (rowComponent (1), { 40.0f, 10.0f }, root.map, mapMiddle);
    EXPECT_EQ (root.getCurrentDragDescription().toString(), "file:" + lib.getChildFile ("bass").getFullPathName());
    mouse().release (root.map, mapMiddle);
    EXPECT_TRUE (waitFor ([&] { return ! root.isDragAndDropActive(); }));
    EXPECT_EQ (juce::File (browser().folder), lib) << "the drag entered the folder";
    // Mapping a folder may finish later than the drop. bass holds a single sound, so exactly one
    // zone is expected.
    ASSERT_TRUE (waitFor ([this] { return rig.processor.current->zones.size() == 1u; }));
    EXPECT_EQ (rig.processor.current->zones[0].sample->path, lib.getChildFile ("bass/low.wav").getFullPathName());
    EXPECT_EQ (rig.processor.current->zones[0].layer, 2);

    // The dragged row stays selected, and a click on a selected row is told at
    // its release: it enters all the same.
    ASSERT_TRUE (browser().list.isRowSelected (1));
    clickRow (1);
    EXPECT_EQ (rowNames(), juce::String (Browser::upName + "|low.wav"));

    // The up row drags nothing: a press moved off it stays, a click climbs.
    mouse().drag (rowComponent (0), { 40.0f, 10.0f }, rowComponent (0), { 40.0f, 60.0f });
    EXPECT_FALSE (root.isDragAndDropActive());
    mouse().release (rowComponent (0), { 40.0f, 60.0f });
    EXPECT_EQ (juce::File (browser().folder), lib.getChildFile ("bass"));
    clickRow (0);
    EXPECT_EQ (juce::File (browser().folder), lib);
}

TEST_F (BrowserTest, TheStarKeepsAFavouriteWithoutPlayingIt)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    browser().folder = lib.getFullPathName();
    browser().rebuild();
    const auto snare = lib.getChildFile ("A snare.wav").getFullPathName();
    auto& engine = rig.processor.engine;
    // Noted so that the star click can be shown to raise the counter by exactly one.
    const int generation = library().generation.load();

    clickRow (3, starX());
    EXPECT_TRUE (library().favs.contains (snare));
    EXPECT_EQ (library().generation.load(), generation + 1);
    EXPECT_FALSE (engine.previewReady) << "the star played the sound";

    // A double-click on the star toggles once and neither plays nor adds the sound.
    doubleClickRow (3, starX());
    // The snare is a favourite before this double-click, so one toggle takes it out while two
    // would leave it in.
    EXPECT_FALSE (library().favs.contains (snare));
    EXPECT_FALSE (engine.previewReady);
    EXPECT_TRUE (rig.processor.current->zones.empty());

    clickRow (3);
    // Must hold before the next lines follow the pending pointer.
    ASSERT_TRUE (engine.previewReady);
    ASSERT_NE (engine.pendingPreview, nullptr);
    EXPECT_EQ (engine.pendingPreview->path, snare);

    // AUTO-PLAY off stops the preview, and clicks only select.
    auto& autoPlay = *browser().autoPlayToggle;
    press (autoPlay, 10.0f, 10.0f);
    EXPECT_FALSE (browser().autoPlay);
    EXPECT_EQ (engine.pendingPreview, nullptr);
    // Cleared by hand, so that a preview set off by the next click would show.
    engine.previewReady = false;
    clickRow (4);
    EXPECT_FALSE (engine.previewReady);
    EXPECT_TRUE (browser().list.isRowSelected (4));
}

TEST_F (BrowserTest, DragsAndMenusFollowTheKindOfRow)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    // Layers count from 0 and are shown as letters, so 2 reads as layer C in the menus below.
    rig.processor.currentLayer = 2;
    const auto snare = lib.getChildFile ("A snare.wav").getFullPathName();
    library().favs = { snare };

    using Items = std::vector<juce::String>;
    struct Case { int row; bool inFolder; juce::String drag; Items items; };
    // The number before each text is the item's id, the same one menuChosen takes. Folders offer
    // no favourite, an instrument cannot be added to a layer, and only a library folder in the
    // root view can be taken out.
    const Case cases[] {
        { 0, false, "file:" + lib.getFullPathName(),
          { "1 Map this whole folder onto layer C", "2 Start a new instrument from this folder", "4 Show the file on disk",
            "5 Take this folder out of the library" } },
        { 0, true, {}, {} },
        { 1, true, "file:" + lib.getChildFile ("bass").getFullPathName(),
          { "1 Map this whole folder onto layer C", "2 Start a new instrument from this folder", "4 Show the file on disk" } },
        { 3, true, "file:" + snare,
          { "1 Add to layer C", "2 Start a new instrument from this", "3 Remove from favourites", "4 Show the file on disk" } },
        { 4, true, "file:" + lib.getChildFile ("b kick.WAV").getFullPathName(),
          { "1 Add to layer C", "2 Start a new instrument from this", "3 Add to favourites", "4 Show the file on disk" } },
        { 6, true, "file:" + lib.getChildFile ("Pad.sfz").getFullPathName(),
          { "2 Load this instrument", "3 Add to favourites", "4 Show the file on disk" } },
    };

    for (const auto& c : cases)
    {
        browser().folder = c.inFolder ? lib.getFullPathName() : juce::String();
        browser().rebuild();

        juce::SparseSet<int> selected;
        selected.addRange ({ c.row, c.row + 1 });
        const auto drag = browser().getDragSourceDescription (selected);
        EXPECT_EQ (drag.toString(), c.drag) << c.row << " " << c.inFolder;
        // A void value and an empty string both print as empty text, so this check makes sure that
        // the up row really gives void.
        EXPECT_EQ (drag.isVoid(), c.drag.isEmpty());

        Items texts;
        for (const auto& i : itemsOf (browser().buildMenu (browser().rows[(size_t) c.row])))
            texts.push_back (juce::String (i.id) + " " + i.text);
        EXPECT_EQ (texts, c.items) << c.row << " " << c.inFolder;
    }
}

TEST_F (BrowserTest, RowMenuActions)
{
    const auto lib = makeFolderFixture();
    const auto other = temp.dir.getChildFile ("Other");
    other.createDirectory();
    useFolders ({ lib.getFullPathName(), other.getFullPathName() });
    browser().folder = lib.getFullPathName();
    browser().rebuild();
    // A copy, because the actions below may rebuild the rows and leave a reference pointing at
    // nothing.
    const auto snare = browser().rows[3];

    browser().menuChosen (snare, 3);
    EXPECT_TRUE (library().favs.contains (snare.path));
    // The favourite is written to disk straight away, as a line of its own.
    EXPECT_TRUE (library().file.loadFileAsString().contains ("fav=" + snare.path + "\r\n"));

    rig.processor.currentLayer = 5;
    browser().menuChosen (snare, 1);
    ASSERT_EQ (rig.processor.current->zones.size(), 1u);
    EXPECT_EQ (rig.processor.current->zones[0].layer, 5);

    // Unlike id 1, this replaces the whole instrument, which takes its name from the file without
    // the ending.
    browser().menuChosen (snare, 2);
    EXPECT_EQ (rig.ctx().status, "Loaded A snare");
    EXPECT_EQ (rig.processor.current->name, "A snare");

    browser().menuChosen (browser().rows[6], 2);   // an empty Pad.sfz
    EXPECT_EQ (rig.ctx().status, "No regions found in Pad.sfz");

    browser().folder = {};
    browser().rebuild();
    ASSERT_EQ ((int) browser().rows.size(), 2);
    // Row 1 of the root view is the Other folder, and id 5 takes it out of both the list and the
    // saved file.
    browser().menuChosen (browser().rows[1], 5);
    EXPECT_EQ (rowNames(), juce::String ("Lib"));
    EXPECT_FALSE (library().file.loadFileAsString().contains ("Other"));
    // Lets any scan set off by the removal end before the fixture is torn down.
    EXPECT_TRUE (waitFor ([this] { return ! library().isThreadRunning(); }));

    // The up row's menu is empty and does nothing.
    EXPECT_EQ (browser().buildMenu ({ {}, Browser::upName, Browser::upRow }).getNumItems(), 0);
}

TEST_F (BrowserTest, AnAddedFolderJoinsTheLibraryOnce)
{
    const auto lib = makeFolderFixture();
    useFolders ({});
    // Starts inside a folder, so the later check shows that adding one returns to the root view.
    browser().folder = lib.getFullPathName();

    browser().addFolderChosen (lib.getChildFile ("notes.txt"));
    // The file appears with the first save, so its absence shows that nothing was stored.
    EXPECT_FALSE (library().file.existsAsFile()) << "a file is not a folder";

    browser().addFolderChosen (lib);
    browser().addFolderChosen (lib);
    EXPECT_EQ (library().folders, juce::StringArray (lib.getFullPathName()));
    EXPECT_EQ (rig.ctx().status, "Added Lib to the library");
    EXPECT_TRUE (browser().folder.isEmpty());
    // Compares the whole file, so a second line for the folder added twice would show up.
    EXPECT_EQ (library().file.loadFileAsString(), "folder=" + lib.getFullPathName() + "\r\n");

    // The restarted scan finds the folder's sounds.
    EXPECT_TRUE (waitFor ([this] { return browser().header == "LIBRARY: 8 SOUNDS"; })) << browser().header;
}

TEST_F (BrowserTest, TheHeaderFollowsTheEndOfAScanThatPublishedNothing)
{
    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    const int generation = library().generation.load();

    {
        // The scan waits for the lock, so it is seen running.
        const juce::ScopedLock sl (library().lock);
        library().restart();
        // The lock can be taken again by the thread that holds it, so the refresh may use the
        // library while the scan is kept waiting.
        rig.root().refreshAll();
        EXPECT_EQ (browser().header, "LIBRARY (scanning...)");
        // Has to be asked while the lock is still held; once it is free, the scan could finish and
        // publish.
        library().signalThreadShouldExit();   // abandoned: it publishes nothing
    }

    EXPECT_TRUE (waitFor ([this] { return ! library().isThreadRunning(); }));
    // The counter has not moved, so it cannot tell the browser that the scan is over.
    EXPECT_EQ (library().generation.load(), generation);
    // Nothing here calls for a refresh: the header has to notice the end of the scan by itself.
    EXPECT_TRUE (waitFor ([this] { return browser().header == "LIBRARY: 0 SOUNDS"; }))
        << "still " << browser().header;
}

TEST_F (BrowserTest, EscapeEmptiesTheSearch)
{
    useEntries ({ "a/kick.wav", "a/snare.wav" });
    searchFor ("kick");
    ASSERT_EQ ((int) browser().rows.size(), 1);

    browser().search.grabKeyboardFocus();
    // Calls the handler directly, so the check does not depend on a key press reaching the text
    // box.
    browser().textEditorEscapeKeyPressed (browser().search);
    EXPECT_TRUE (browser().search.isEmpty());
    EXPECT_EQ (rowNames(), juce::String ("Morvin Sampler"));
}

TEST_F (BrowserTest, PaintsStarsInAmberForFavouritesAndTheHintOverAnEmptyLibrary)
{
    auto& b = browser();
    const auto listArea = b.list.getBounds();
    // Starts 40 pixels below the top of the list and is inset by 14 at both sides, so the list's
    // edges are not counted.
    const juce::Rectangle<int> hintArea (listArea.getX() + 14, listArea.getY() + 40, listArea.getWidth() - 28, 200);
    keepPicture (b, "browser-empty-light");
    EXPECT_GT (countNear (snapshot (b), hintArea, rig.ctx().textDim), 50) << "no hint over an empty library";

    b.favsOnly = true;
    b.rebuild();
    // The favourites list is empty too, but an empty library's hint does not belong there.
    EXPECT_EQ (countNear (snapshot (b), hintArea, rig.ctx().textDim), 0) << "the hint shows in FAVS";
    b.favsOnly = false;

    const auto lib = makeFolderFixture();
    useFolders ({ lib.getFullPathName() });
    library().favs = { lib.getChildFile ("b kick.WAV").getFullPathName() };
    b.folder = lib.getFullPathName();
    b.rebuild();
    // What the entry is called does not matter; one is enough to make the library non-empty, while
    // the rows still come from the folder on disk.
    useEntries ({ "lib/a snare.wav" });   // no longer empty
    b.folder = lib.getFullPathName();
    b.rebuild();
    // Selects the plain snare in row 3; the favourite in row 4 stays unselected, so tint and amber
    // star are checked on different rows.
    b.list.selectRow (3);

    const auto shot = snapshot (b);
    keepPicture (b, "browser-folder-light");
    const auto star = [&] (int row)
    {
        return juce::Rectangle<int> (listArea.getX() + b.list.getVisibleRowWidth() - 20,
                                     listArea.getY() + row * Browser::rowHeight, 16, Browser::rowHeight);
    };
    EXPECT_GT (countNear (shot, star (4), rig.ctx().amber, 40), 4) << "a favourite's star";
    EXPECT_EQ (countNear (shot, star (3), rig.ctx().amber, 40), 0) << "a plain sound's star";
    // A plain star is still drawn, in the line colour, so the zero above does not just mean an
    // empty spot.
    EXPECT_GT (countNear (shot, star (3), rig.ctx().line, 12), 4);

    // The selected row's tint, between its name and its star, and a folder's icon.
    const auto tint = rig.ctx().panel.interpolatedWith (rig.ctx().accent, 0x38 / 255.0f);
    // Ten pixels left of the star's box; together with a height two pixels below the row's top,
    // this samples bare background.
    const int free = listArea.getX() + b.list.getVisibleRowWidth() - 30;
    EXPECT_TRUE (near (shot.getPixelAt (free, listArea.getY() + 3 * Browser::rowHeight + 2), tint, 6));
    // Row 2 is not selected and must show the plain panel, which proves that the tint belongs to
    // row 3 alone.
    EXPECT_TRUE (near (shot.getPixelAt (free, listArea.getY() + 2 * Browser::rowHeight + 2), rig.ctx().panel, 2));
    const auto a = rig.ctx().amber;
    // Each channel is divided by 1.15 and cut to a whole number, so 240 becomes 208; the tolerance
    // of 3 below takes up rounding.
    const juce::Colour folderIcon ((juce::uint8) (a.getRed() / 1.15f), (juce::uint8) (a.getGreen() / 1.15f),
                                   (juce::uint8) (a.getBlue() / 1.15f));
    EXPECT_TRUE (near (shot.getPixelAt (listArea.getX() + 10, listArea.getY() + Browser::rowHeight + 10), folderIcon, 3));
}
