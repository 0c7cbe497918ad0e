/*
 * Shows the sample library as a list of rows in one of four views: favourites, search hits, the
 * contents of one folder, or the library's own folders. User actions such as typing, switching,
 * entering a folder or starring a sound change a little state and then call rebuild(), which picks
 * the view from that state and makes the rows anew. Since that replaces the rows under the
 * pointer, presses and double-clicks are checked against a version number, and handlers work on
 * copies of a row. The library's folders and entries are read and changed under its lock, held
 * just long enough to copy, search or edit them.
 */
#include "editor/Browser.h"

#include "editor/Fonts.h"
#include "editor/PopupClick.h"
#include "model/FileKinds.h"
#include "processor/SampProcessor.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace smpui
{

const juce::String Browser::upName { "..  (back)" };

const juce::String Browser::hint {
    "Your sample folders go here.\n\n"
    "Click + ADD FOLDER below and pick any folder of sounds. Nothing is copied or installed.\n\n"
    "Then type in the search box to find a sound in any of them, click to hear it, and drag it onto the keys.\n\n"
    "Or just drop files from your desktop anywhere on this window."
};

namespace
{
    // Favourites and library folders are texts from a file: a full path is
    // taken as a file (a trailing slash dropped); any other text still gets a
    // row, kept as it is.
    juce::File fileOf (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::createFileWithoutCheckingPath (path);
    }

    juce::Colour darker (juce::Colour c, float factor)
    {
        // Each channel is divided and cut to a whole number: 100 with a factor of 1.15 gives 86.
        // The factor must be at least 1, or a bright channel would no longer fit its byte. Alpha
        // stays as it is.
        return juce::Colour ((juce::uint8) (c.getRed() / factor), (juce::uint8) (c.getGreen() / factor),
                             (juce::uint8) (c.getBlue() / factor), c.getAlpha());
    }
}

Browser::Browser (Ctx& c)
    : ctx (c)
{
    search.setFont (fnt (13.0f, false));
    search.setTextToShowWhenEmpty ("Search your samples...", juce::Colour (0xFF6B717C));
    search.setIndents (6, 4);
    search.addListener (this);
    search.getProperties().set ("help", "SEARCH: type a few letters to search every folder in your library at once. "
                                        "Clear it to walk through the folders.");
    addAndMakeVisible (search);

    list.setModel (this);
    // The list keeps no keyboard focus, so Delete, Ctrl+Z and the other
    // editor keys still reach the editor after a click on a row.
    list.setWantsKeyboardFocus (false);
    list.setRowHeight (rowHeight);
    list.getViewport()->setSingleStepSizes (rowHeight, rowHeight);
    // The presses land on components nested inside the list, not on the list itself, so the
    // listener must ask for the children's events too.
    list.addMouseListener (&releases, true);
    list.getProperties().set ("help", "Click a sound to hear it. Double-click or drag it onto the key map to use it. "
                                      "Click the star to keep it in FAVS.");
    addAndMakeVisible (list);

    allToggle = std::make_unique<Tog> (ctx, "ALL", "Everything in your library folders.");
    // The switches hold no state of their own but read the browser's fields. ALL and FAVS read the
    // same flag in opposite senses, so exactly one of them is on.
    allToggle->isOn = [this] { return ! favsOnly; };
    allToggle->onClick = [this] (const juce::MouseEvent&) { favsOnly = false; rebuild(); };

    favsToggle = std::make_unique<Tog> (ctx, "FAVS", "Only the sounds you starred.");
    favsToggle->isOn = [this] { return favsOnly; };
    favsToggle->onClick = [this] (const juce::MouseEvent&) { favsOnly = true; rebuild(); };

    autoPlayToggle = std::make_unique<Tog> (ctx, "AUTO-PLAY", "On = clicking a sound plays it.");
    autoPlayToggle->isOn = [this] { return autoPlay; };
    autoPlayToggle->onClick = [this] (const juce::MouseEvent&)
    {
        autoPlay = ! autoPlay;
        // Only switching off reaches the engine, with an empty sample; switching on waits for the
        // next click on a sound.
        if (! autoPlay)
            ctx.processor.engine.audition ({});
    };

    addFolderToggle = std::make_unique<Tog> (ctx, "+ ADD FOLDER",
                                             "Add any folder of samples to the library. Nothing is copied or "
                                             "installed: the browser just remembers where it is.");
    addFolderToggle->onClick = [this] (const juce::MouseEvent&) { addFolder(); };

    for (auto* t : { allToggle.get(), favsToggle.get(), autoPlayToggle.get(), addFolderToggle.get() })
        addAndMakeVisible (t);

    applyTheme();
}

Browser::~Browser()
{
    // The list and the search field hold plain pointers to this object and to the release
    // listener. The listener is declared after the list and so destroyed before it, which is why
    // it is detached here first.
    list.removeMouseListener (&releases);
    list.setModel (nullptr);
    search.removeListener (this);
}

void Browser::resized()
{
    // From the top: search field 0 to 26, switches 30 to 52, the header text that paint() draws at
    // 55 to 69, then the list from 72. The 102 is those 72 pixels plus 30 for the button at the
    // bottom: with a height of 400 the list ends at 370 and the button starts at 374. Below 102
    // the list gets no height rather than a negative one.
    const int w = getWidth(), h = getHeight();
    search.setBounds (0, 0, w, 26);
    allToggle->setBounds (0, 30, 54, 22);
    favsToggle->setBounds (56, 30, 54, 22);
    autoPlayToggle->setBounds (w - 92, 30, 92, 22);
    list.setBounds (0, 72, w, juce::jmax (0, h - 102));
    addFolderToggle->setBounds (0, h - 26, w, 26);
}

void Browser::applyTheme()
{
    search.setColour (juce::TextEditor::backgroundColourId, ctx.control);
    search.setColour (juce::TextEditor::textColourId, ctx.text);
    search.setColour (juce::CaretComponent::caretColourId, ctx.text);
    search.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    search.setColour (juce::TextEditor::focusedOutlineColourId, ctx.accent);
    search.setColour (juce::TextEditor::highlightColourId, ctx.accent.withAlpha ((juce::uint8) 0x4C));
    // The text colour set above applies to text typed from now on; what is already in the field
    // has to be recoloured separately.
    search.applyColourToAllText (ctx.text);

    list.setColour (juce::ListBox::backgroundColourId, ctx.panel);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, ctx.line);
    list.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, ctx.line);

    list.repaint();
    repaint();
}

void Browser::refreshSwitches()
{
    for (auto* t : { allToggle.get(), favsToggle.get(), autoPlayToggle.get(), addFolderToggle.get() })
        t->refresh();
}

//==============================================================================
bool Browser::needsRebuild() const
{
    // Compares with the two values that rebuild() noted. The scan state counts as well as the
    // generation because the header of the root view shows whether a scan is running.
    const auto& lib = ctx.processor.library;
    return lib.generation.load() != seenGeneration || lib.isThreadRunning() != seenScanning;
}

bool Browser::isFav (const juce::String& path) const
{
    // The comparison respects case, so two paths that differ only in case are separate favourites.
    return ctx.processor.library.favs.contains (path, false);
}

void Browser::rebuild()
{
    auto& lib = ctx.processor.library;
    // Noted before any row is built. If the library publishes while the rows are being made, the
    // noted number is already old and needsRebuild() asks for another round; noted afterwards,
    // that change would be missed.
    seenGeneration = lib.generation.load();
    seenScanning = lib.isThreadRunning();
    // From here on row numbers may mean other rows, so a press or first click noted under the old
    // version no longer counts.
    ++rowsVersion;
    rows.clear();

    const auto text = search.getText().trim();
    juce::StringArray folders;
    {
        const juce::ScopedLock sl (lib.lock);
        // A copy, so that the rows for the roots can be made without holding the lock.
        folders = lib.folders;
    }

    juce::String view;
    // The order decides which state wins: FAVS over the search text, the text over the open
    // folder. The folder is kept during a search, so clearing the field returns to it. Within FAVS
    // the text narrows the favourites instead of searching the library.
    if (favsOnly)
    {
        buildFavourites (text);
        view = "favs\n" + text;
    }
    else if (text.isNotEmpty())
    {
        buildSearch (text);
        view = "search\n" + text;
    }
    else if (folder.isNotEmpty())
    {
        buildFolder();
        view = "folder\n" + folder;
    }
    else
    {
        buildRoots (folders);
        view = "root";
    }

    // The list asks for the number of rows here, so this must come after the rows are complete.
    // Selection goes by row number, and an old number may now stand for another sound.
    list.updateContent();
    list.deselectAllRows();

    // A new view starts at its top; a refresh of the same one stays where it was.
    if (view != shownView)
        list.setVerticalPosition (0.0);
    shownView = view;

    list.repaint();
    repaint();
}

void Browser::buildFavourites (const juce::String& text)
{
    // Favourites keep their stored order. The text is matched as one piece, against the file name
    // alone: "kick 1" needs that space in the name, whereas buildSearch() takes it as two words.
    // The row keeps the path exactly as stored, which is what the star compares.
    for (const auto& path : ctx.processor.library.favs)
    {
        const auto f = fileOf (path);
        if (text.isNotEmpty() && ! f.getFileName().containsIgnoreCase (text))
            continue;

        rows.push_back ({ path, f.getFileName(), smp::isInstrumentFile (f) ? instrument : audio });
    }

    header = juce::String ((int) rows.size()) + " FAVOURITES";
}

void Browser::buildSearch (const juce::String& text)
{
    // Repeated spaces leave empty tokens, which are dropped: "Kick  808" becomes "kick" and "808".
    std::vector<juce::String> tokens;
    for (const auto& t : juce::StringArray::fromTokens (text.toLowerCase(), " ", {}))
        if (t.isNotEmpty())
            tokens.push_back (t);

    struct Hit { juce::String path; bool isInstrument; };
    // The index answers with positions in the library's entries, which hold only while the lock
    // keeps those entries in place. The hits are therefore copied out under it, and the slower
    // work of making rows happens after its release.
    std::vector<Hit> hits;
    int total = 0;
    {
        auto& lib = ctx.processor.library;
        const juce::ScopedLock sl (lib.lock);
        total = (int) lib.entries.size();

        // Built again only after a scan has published new entries.
        if (! index.isFor (lib.entries))
            index.build (lib.entries);

        for (const int i : index.find (tokens, maxHits))
            hits.push_back ({ lib.entries[(size_t) i].path, lib.entries[(size_t) i].isInstrument });
    }

    rows.reserve (hits.size());
    for (const auto& h : hits)
        rows.push_back ({ h.path, fileOf (h.path).getFileName(), h.isInstrument ? instrument : audio });

    // The search stops at maxHits, so a count equal to it gets a plus sign, as in "500+ FOUND IN
    // 12000 SOUNDS".
    header = juce::String ((int) rows.size()) + ((int) rows.size() == maxHits ? "+" : "") + " FOUND IN "
           + juce::String (total) + " SOUNDS";
}

void Browser::buildFolder()
{
    // This row comes first and is made before the disk is read, so a folder that is gone or cannot
    // be read still offers a way back.
    rows.push_back ({ {}, upName, upRow });

    const auto dir = fileOf (folder);
    struct Child
    {
        juce::String name;
        std::string folded;   // the name in upper case, as the framework compares without case
        bool isFolder;
    };
    std::vector<Child> children;

    // The listing's own entry types tell folders from files, so a folder of
    // thousands of sounds costs no look at each file. A folder text from the
    // library file that is no full path lists nothing.
    std::error_code error;
    // An empty path makes the iterator report an error, so the loop below ends before its first
    // round. With the error code passed in, a failure to open or advance ends the listing instead
    // of throwing.
    const auto where = juce::File::isAbsolutePath (folder) ? dir.getFullPathName().toStdString() : std::string();
    for (std::filesystem::directory_iterator it (where, error), end; ! error && it != end; it.increment (error))
    {
        const auto fileName = it->path().filename().string();
        if (fileName.empty() || fileName[0] == '.')   // hidden
            continue;

        // Kept apart from the loop's error, so one entry whose type cannot be told does not end
        // the listing; it counts as a file.
        std::error_code typeError;
        auto name = juce::String::fromUTF8 (fileName.c_str());
        // Has to be made before the name is moved away in the next statement.
        auto folded = name.toUpperCase().toStdString();
        children.push_back ({ std::move (name), std::move (folded), it->is_directory (typeError) });
    }

    // All children share the folder's path, so their names decide the order.
    std::sort (children.begin(), children.end(), [] (const Child& a, const Child& b)
    {
        // Names equal but for case, such as "Kick.wav" and "kick.wav", fall through to the exact
        // comparison. Without it their order could change between rebuilds, as std::sort does not
        // keep equal elements in place.
        if (a.folded != b.folded)
            return a.folded < b.folded;
        return a.name.compare (b.name) < 0;
    });

    // Trimming first gives one slash in every case: "/music" becomes "/music/", and the root "/"
    // stays "/" rather than becoming "//".
    const auto base = dir.getFullPathName().trimCharactersAtEnd ("/") + "/";

    // Folders go in before sounds, and the limit counts the up row too: with maxFolderRows at
    // 3000, 2999 folders leave no room for a sound.
    for (const auto& c : children)
        if (c.isFolder && (int) rows.size() < maxFolderRows)
            rows.push_back ({ base + c.name, c.name, folderRow });

    // A folder holds few kinds of extension: each is looked up once.
    std::map<std::string, int> kindOfExtension;
    // Gives the row kind for a name, or -1 for a file that gets no row. It takes the folded name,
    // so "kick.wav" and "Kick.WAV" share the entry "WAV".
    const auto kindOf = [&kindOfExtension] (const std::string& folded)
    {
        const auto dot = folded.rfind ('.');
        if (dot == std::string::npos)
            return -1;

        // The entry starts as -1 and is worked out only when new. A kind that is not wanted stays
        // at -1 and is remembered too, so a folder full of text files is tested once.
        auto [known, isNew] = kindOfExtension.try_emplace (folded.substr (dot + 1), -1);
        if (isNew)
        {
            // A made-up path that carries nothing but the extension, so the answer holds for every
            // file that shares it.
            const auto probe = juce::File::createFileWithoutCheckingPath ("/x." + juce::String::fromUTF8 (known->first.c_str()));
            known->second = smp::isInstrumentFile (probe) ? instrument : smp::isAudioFile (probe) ? audio : -1;
        }
        return known->second;
    };

    for (const auto& c : children)
    {
        if (c.isFolder || (int) rows.size() >= maxFolderRows)
            continue;

        const int kind = kindOf (c.folded);
        if (kind >= 0)
            rows.push_back ({ base + c.name, c.name, kind });
    }

    header = dir.getFileName().toUpperCase();
}

void Browser::buildRoots (const juce::StringArray& folders)
{
    for (const auto& f : folders)
        rows.push_back ({ f, fileOf (f).getFileName(), libraryRoot });

    auto& lib = ctx.processor.library;
    // No count is shown during a scan. When it ends, needsRebuild() turns true and the next
    // rebuild puts the total here.
    if (lib.isThreadRunning())
    {
        header = "LIBRARY (scanning...)";
        return;
    }

    int total = 0;
    {
        const juce::ScopedLock sl (lib.lock);
        total = (int) lib.entries.size();
    }
    header = "LIBRARY: " + juce::String (total) + " SOUNDS";
}

//==============================================================================
void Browser::textEditorTextChanged (juce::TextEditor&)
{
    rebuild();
}

void Browser::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The rebuild is called directly rather than left to a change message from clear().
    search.clear();   // its undo history too
    rebuild();
}

bool Browser::onStar (int x) const
{
    // Measured from the visible row width, which leaves out the scroll bar. In a row 200 wide the
    // star begins at x = 179, a little before its drawing at 180, which makes it easier to hit.
    return x > list.getVisibleRowWidth() - starWidth;
}

bool Browser::rowsMovedSinceFirstClick() const
{
    // Also true before any first click was noted, as -1 matches no version. It limits a
    // double-click on a folder to one level: the first release enters and rebuilds, and the second
    // click is dropped.
    return firstClickVersion != rowsVersion;
}

void Browser::listBoxItemClicked (int r, const juce::MouseEvent& e)
{
    // The later clicks of a double-click land on whatever row a rebuild put
    // under the pointer; the user never chose that row.
    if (e.getNumberOfClicks() <= 1)
        firstClickVersion = rowsVersion;
    else if (rowsMovedSinceFirstClick())
        return;

    if (r < 0 || r >= (int) rows.size())
        return;

    // A copy, because toggling the star rebuilds the rows and the menu outlives this call.
    const auto row = rows[(size_t) r];

    // Tested before the kinds below, so a pop-up click on a folder or a star opens the menu and
    // neither enters nor toggles.
    if (isPopupClick (e))
    {
        menu (row);
        return;
    }

    // The framework tells of a press on a row that was not selected at once,
    // and of one on a selected row at its release; either way the release
    // that follows decides.
    if (row.kind == upRow || row.kind == folderRow || row.kind == libraryRoot)
    {
        // The time identifies this one press, so that released() cannot take another press's
        // release for it.
        pressed = { r, rowsVersion, e.mouseDownTime };
        return;
    }

    if (onStar (e.x))
    {
        ctx.processor.library.toggleFav (row.path);
        // In the FAVS view a sound whose star was just taken away leaves the list here.
        rebuild();
        return;
    }

    // Instruments make no sound on a click; they wait for the double-click that loads them.
    if (row.kind == audio && autoPlay)
        ctx.processor.engine.audition (ctx.processor.sample (row.path));
}

void Browser::released (const juce::MouseEvent& e)
{
    // Taken and cleared in one step, so a press is used up by the first release whether or not the
    // checks below accept it.
    const auto press = std::exchange (pressed, {});

    // A press held still for a while is still a click; one that moved is a drag.
    if (press.row < 0 || press.time != e.mouseDownTime || press.version != rowsVersion
        || e.source.hasMovedSignificantlySincePressed() || press.row >= (int) rows.size())
        return;

    const auto row = rows[(size_t) press.row];   // a copy: entering rebuilds the rows
    enter (row);
}

void Browser::enter (const Row& row)
{
    if (row.kind != upRow)
    {
        folder = row.path;
        rebuild();
        return;
    }

    // Climbs one level, but stops at a library folder: with "/music/drums" in the library,
    // "/music/drums/kicks" leads to "/music/drums", and the next step leads to the root view.
    const auto here = fileOf (folder);
    juce::StringArray folders;
    {
        const juce::ScopedLock sl (ctx.processor.library.lock);
        folders = ctx.processor.library.folders;
    }

    // As files, so a library folder stored with a trailing slash still
    // stops the climb.
    bool atRoot = false;
    for (const auto& f : folders)
        atRoot = atRoot || fileOf (f) == here;

    // An empty text is what rebuild() takes as the root view.
    folder = atRoot ? juce::String() : here.getParentDirectory().getFullPathName();
    rebuild();
}

void Browser::listBoxItemDoubleClicked (int r, const juce::MouseEvent& e)
{
    // The row is checked again here, since this call comes apart from listBoxItemClicked() and
    // gets its own row number.
    if (rowsMovedSinceFirstClick() || r < 0 || r >= (int) rows.size() || isPopupClick (e))
        return;

    const auto row = rows[(size_t) r];

    if (row.kind == instrument && ! onStar (e.x))
        openAndSay (row.path);
    else if (row.kind == audio && ! onStar (e.x))
        addToLayer (row.path);
}

juce::var Browser::getDragSourceDescription (const juce::SparseSet<int>& rowsToDrag)
{
    // An empty value tells the list not to start a drag. The up row has no path and so cannot be
    // dragged, while folders can.
    if (rowsToDrag.isEmpty())
        return {};

    const int r = rowsToDrag[0];
    if (r < 0 || r >= (int) rows.size() || rows[(size_t) r].kind == upRow)
        return {};

    return "file:" + rows[(size_t) r].path;
}

void Browser::openAndSay (const juce::String& path)
{
    const auto error = ctx.processor.openFile (fileOf (path));
    ctx.pull();
    // An empty error means success, and only then is the current instrument's name read.
    ctx.say (error.isNotEmpty() ? error : "Loaded " + ctx.processor.current->name);
}

void Browser::addToLayer (const juce::String& path)
{
    ctx.processor.addFilesAsync (juce::StringArray (path), ctx.layer(), -1);
}

//==============================================================================
juce::PopupMenu Browser::buildMenu (const Row& row) const
{
    // Layers count from 0, so layer 2 is shown as "C".
    const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + ctx.layer()));
    juce::PopupMenu m;

    switch (row.kind)
    {
        case audio:
            m.addItem (1, "Add to layer " + letter);
            m.addItem (2, "Start a new instrument from this");
            break;
        case instrument:
            m.addItem (2, "Load this instrument");
            break;
        case folderRow:
        case libraryRoot:
            m.addItem (1, "Map this whole folder onto layer " + letter);
            m.addItem (2, "Start a new instrument from this folder");
            break;
        default:
            break;
    }

    // The item numbers are a contract with menuChosen(), which acts on the number alone: 1 and 2
    // are worded differently for sounds and folders but do the same thing. 0 must stay unused, as
    // the framework returns it for a dismissed menu.
    if (row.kind == audio || row.kind == instrument)
        m.addItem (3, isFav (row.path) ? "Remove from favourites" : "Add to favourites");

    if (row.kind != upRow)
        m.addItem (4, "Show the file on disk");

    if (row.kind == libraryRoot)
        m.addItem (5, "Take this folder out of the library");

    return m;
}

void Browser::menu (const Row& row)
{
    auto m = buildMenu (row);
    // The up row gets no items, so nothing is shown for it.
    if (m.getNumItems() == 0)
        return;

    // The menu is answered after this function has returned. By then the browser may be gone,
    // which the safe pointer tells, and the rows may be others, so the row is captured by value.
    juce::Component::SafePointer<Browser> safe (this);
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&list).withMousePosition(),
                     [safe, row] (int id)
                     {
                         if (safe != nullptr && id != 0)
                             safe->menuChosen (row, id);
                     });
}

void Browser::menuChosen (const Row& row, int id)
{
    if (row.kind == upRow)
        return;

    auto& lib = ctx.processor.library;

    switch (id)
    {
        case 1:
            addToLayer (row.path);
            break;
        case 2:
            openAndSay (row.path);
            break;
        case 3:
            lib.toggleFav (row.path);
            rebuild();
            break;
        case 4:
            fileOf (row.path).revealToUser();
            break;
        case 5:
        {
            {
                // The inner braces release the lock before the library is saved and scanned again.
                const juce::ScopedLock sl (lib.lock);
                lib.folders.removeString (row.path, false);
            }
            lib.save();
            restartScan();
            rebuild();
            break;
        }
        default:
            break;
    }
}

void Browser::restartScan()
{
    ctx.processor.library.restart();
}

//==============================================================================
void Browser::addFolder()
{
    // The framework's own dialog, which needs no desktop helper program.
    ctx.chooser = std::make_unique<juce::FileChooser> ("Add a folder of samples to the library",
                                                       juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                       juce::String(), false);

    // The dialog outlives this call, so its chooser is kept in ctx, and the safe pointer covers a
    // browser deleted while it is open.
    juce::Component::SafePointer<Browser> safe (this);
    ctx.chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [safe] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->addFolderChosen (chooser.getResult());
                              });
}

void Browser::addFolderChosen (const juce::File& chosen)
{
    // A cancelled dialog gives an empty file. A path that is no existing folder is dropped as
    // well.
    if (chosen == juce::File() || ! chosen.isDirectory())
        return;

    auto& lib = ctx.processor.library;
    {
        const juce::ScopedLock sl (lib.lock);
        // A folder already listed is not added twice, but the library is still scanned again.
        lib.folders.addIfNotAlreadyThere (chosen.getFullPathName(), false);
    }
    lib.save();
    restartScan();

    // Back to the root view, where the new folder has its row, unless FAVS or a search text is
    // still in force.
    folder = {};
    ctx.say ("Added " + chosen.getFileName() + " to the library");
    rebuild();
}

//==============================================================================
void Browser::paint (juce::Graphics& g)
{
    g.setColour (ctx.textDim);
    g.setFont (fnt (10.0f, true));
    g.drawText (header, juce::Rectangle<int> (2, 55, getWidth() - 4, 14), juce::Justification::centredLeft, true);
}

void Browser::paintListBoxItem (int r, juce::Graphics& g, int w, int h, bool selected)
{
    // The list may ask for rows past the last one to fill its height.
    if (r < 0 || r >= (int) rows.size())
        return;

    const auto& row = rows[(size_t) r];

    if (selected)
    {
        g.setColour (ctx.accent.withAlpha ((juce::uint8) 0x38));
        g.fillRect (0, 0, w, h);
    }

    if (row.kind == audio)
    {
        // Four bars as a small waveform, each centred on y = 10, the middle of a 20-pixel row;
        // they do not follow a change of rowHeight.
        g.setColour (ctx.textDim);
        g.fillRect (5.0f, 8.0f, 2.0f, 4.0f);
        g.fillRect (8.0f, 5.5f, 2.0f, 9.0f);
        g.fillRect (11.0f, 7.0f, 2.0f, 6.0f);
        g.fillRect (14.0f, 8.5f, 2.0f, 3.0f);
    }
    else if (row.kind == instrument)
    {
        g.setColour (ctx.accent);
        g.fillRoundedRectangle (6.0f, 5.0f, 9.0f, 10.0f, 2.0f);
    }
    else
    {
        g.setColour (darker (ctx.amber, 1.15f));
        g.fillRoundedRectangle (5.0f, 6.0f, 11.0f, 9.0f, 2.0f);
    }

    g.setColour (ctx.text);
    g.setFont (fnt (12.0f, row.kind != audio));
    // Leaves 22 pixels on the left for the symbol and 22 on the right for the star, so a long name
    // ends where onStar() begins to answer.
    g.drawText (row.name, juce::Rectangle<int> (22, 0, juce::jmax (0, w - 44), h), juce::Justification::centredLeft, true);

    if (row.kind == audio || row.kind == instrument)
    {
        // Sounds without a star show a faint one, so there is something to click.
        g.setColour (isFav (row.path) ? ctx.amber : ctx.line);
        g.setFont (fnt (13.0f, true));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85")), juce::Rectangle<int> (w - 20, 0, 16, h),
                    juce::Justification::centred, false);
    }
}

int Browser::getNumRows()
{
    return (int) rows.size();
}

bool Browser::showsHint() const
{
    auto& lib = ctx.processor.library;
    // An empty list of entries means little while a scan is still filling it, so the hint waits
    // for the end. It also appears when the library has folders but no sounds were found in them.
    if (favsOnly || lib.isThreadRunning())
        return false;

    const juce::ScopedLock sl (lib.lock);
    return lib.entries.empty();
}

void Browser::paintOverChildren (juce::Graphics& g)
{
    if (! showsHint())
        return;

    // Drawn after the children because the list would cover anything painted beneath it.
    const auto b = list.getBounds();
    g.setColour (ctx.textDim);
    g.setFont (fnt (11.5f, false));
    g.drawFittedText (hint, juce::Rectangle<int> (b.getX() + 14, b.getY() + 40, juce::jmax (b.getWidth() - 28, 0), 230),
                      juce::Justification::topLeft, 14);
}

} // namespace smpui
