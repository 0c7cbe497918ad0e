#pragma once

// The sample browser: the left-hand column that walks the library's folders,
// searches its index and lists the favourites. A press plays a sound, a click
// (a press let go without a drag) enters a folder, a double-click uses the row,
// a row drags onto the key map as "file:" and its path, and a pop-up click
// offers the row menu.

#include "editor/Ctx.h"
#include "editor/SearchIndex.h"
#include "editor/Tog.h"

#include <memory>
#include <vector>

namespace smpui
{

class Browser : public juce::Component,
                public juce::ListBoxModel,
                public juce::TextEditor::Listener
{
public:
    enum Kind { audio = 0, instrument = 1, folderRow = 2, upRow = 3, libraryRoot = 4 };

    struct Row
    {
        juce::String path;   // full path; empty for the up row
        juce::String name;   // the text shown
        int kind = audio;
    };

    static constexpr int rowHeight = 20;
    static constexpr int maxHits = 500;
    static constexpr int maxFolderRows = 3000;
    static constexpr int starWidth = 22;
    static const juce::String upName;
    static const juce::String hint;

    explicit Browser (Ctx& c);
    ~Browser() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDrag) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    // Rebuilds the rows from the library and the browser's state.
    void rebuild();
    // True when the library published, changed a favourite, or started or
    // ended a scan since the last rebuild.
    bool needsRebuild() const;
    // Re-reads the four switches.
    void refreshSwitches();
    // Applies the current look's colours to the search field and the list.
    void applyTheme();

    // The row menu: built for a row, shown at the pointer, acted on by id.
    juce::PopupMenu buildMenu (const Row& row) const;
    void menu (const Row& row);
    void menuChosen (const Row& row, int id);

    // The folder dialog, and what it does with the folder chosen.
    void addFolder();
    void addFolderChosen (const juce::File& chosen);

    // True when x (within a row) lies on the favourite star.
    bool onStar (int x) const;

    juce::TextEditor search;
    Ctx& ctx;
    juce::ListBox list;
    std::unique_ptr<Tog> allToggle, favsToggle, autoPlayToggle, addFolderToggle;
    std::vector<Row> rows;
    juce::String folder;
    juce::String header;
    bool favsOnly = false;
    bool autoPlay = true;
    int seenGeneration = -1;

private:
    bool isFav (const juce::String& path) const;
    bool showsHint() const;
    void buildFavourites (const juce::String& text);
    void buildSearch (const juce::String& text);
    void buildFolder();
    void buildRoots (const juce::StringArray& folders);
    void restartScan();
    void enter (const Row& row);
    void released (const juce::MouseEvent& e);
    void openAndSay (const juce::String& path);
    void addToLayer (const juce::String& path);
    bool rowsMovedSinceFirstClick() const;

    SearchIndex index;
    bool seenScanning = false;
    // Counts rebuilds, so a repeat click can tell that the rows moved under it.
    int rowsVersion = 0;
    int firstClickVersion = -1;
    juce::String shownView;

    // A plain press on a folder, the up row or a library folder: entered on
    // its release, so that a press and a move drags the folder instead.
    struct Press
    {
        int row = -1;
        int version = -1;
        juce::Time time;
    };
    Press pressed;

    // Hears the releases on the list's rows, after the rows themselves.
    struct Releases : juce::MouseListener
    {
        explicit Releases (Browser& b) : owner (b) {}
        void mouseUp (const juce::MouseEvent& e) override { owner.released (e); }
        Browser& owner;
    };
    Releases releases { *this };

    JUCE_DECLARE_NON_COPYABLE (Browser)
};

} // namespace smpui
