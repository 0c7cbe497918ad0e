// Renders the editor offscreen into PNG files: both looks, two window sizes,
// every page, with the start-up built-in instrument and with an empty one.
//   morvin_render <folder>

#include "editor/SampEditor.h"
#include "processor/SampProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // The snapshot covers the component's whole local bounds at scale 1, so a 1280 by 800 editor
    // gives a PNG of exactly that size. A failed write is reported on stderr and the run goes on
    // with the next picture.
    void write (juce::Component& c, const juce::File& file)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        // FileOutputStream opens an existing file at its end, so without this a second run would
        // append the new PNG after the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            std::cerr << "could not write " << file.getFullPathName() << "\n";
        else
            std::cout << file.getFullPathName() << "\n";
    }

    // Each call builds its own processor and editor, so no state leaks between looks, sizes or
    // instruments.
    void render (const juce::File& folder, bool dark, bool empty, int width)
    {
        SampleQuarnProcessor processor;
        processor.dark = dark;

        if (empty)
            processor.commit (std::make_shared<smp::Instrument>(), 0);

        // Zone index 0 exists only when the instrument has zones; the empty one keeps its
        // selection untouched.
        if (! processor.current->zones.empty())
            processor.selection = { 0 };

        SampleQuarnEditor editor (processor);
        // Multiplying before dividing keeps the 16:10 height exact: 1280 gives 800 and 1600 gives
        // 1000.
        editor.setSize (width, width * 10 / 16);

        const juce::String stem = juce::String (dark ? "dark" : "light") + "-" + juce::String (width)
                                + (empty ? "-empty" : "");
        for (int page = 0; page < 4; ++page)
        {
            editor.root->selectPage (page);
            editor.root->refreshAll();
            write (editor, folder.getChildFile (stem + "-page" + juce::String (page) + ".png"));
            // The empty instrument is drawn on page 0 alone, as in dark-1280-empty-page0.png.
            if (empty)
                break;
        }
    }

    // A small library in the user folder, for the browser's folder and search views.
    void makeLibrary()
    {
        const auto folder = SampleQuarnProcessor::userFolder();
        // The files are created with no content, so just their names and places matter: nested
        // folders, an upper-case extension, a hidden file, a text file and an overlong name.
        for (auto name : { "Drums/Kick 01.wav", "Drums/Kick 02 hard.wav", "Drums/Snare Tight.wav", "Drums/Hat Open.aif",
                           "Keys/Rhodes C3.wav", "Keys/Rhodes C4.wav", "Keys/A very long sample name that will not fit.flac",
                           "Loops/Break 94 BPM.wav", "Loops/Sub/deep.wav", "Warm Pad.morvinsampler", "Strings.sfz",
                           "Vox.WAV", ".hidden.wav", "read me.txt" })
        {
            const auto f = folder.getChildFile (name);
            f.getParentDirectory().createDirectory();
            f.create();
        }
    }

    // One editor is taken through five browser states in turn, so each step inherits what the
    // previous one set. Needs the files from makeLibrary.
    void renderBrowser (const juce::File& folder, bool dark)
    {
        SampleQuarnProcessor processor;
        processor.dark = dark;
        // The library's thread must have finished before favs is replaced below.
        while (processor.library.isThreadRunning())
            juce::Thread::sleep (10);

        SampleQuarnEditor editor (processor);
        auto& root = *editor.root;
        auto& browser = root.browser;
        const auto user = SampleQuarnProcessor::userFolder();
        processor.library.favs = { user.getChildFile ("Drums/Kick 02 hard.wav").getFullPathName(),
                                   user.getChildFile ("Warm Pad.morvinsampler").getFullPathName() };
        const juce::String stem = juce::String (dark ? "dark" : "light") + "-1280-browser-";

        root.refreshAll();
        write (editor, folder.getChildFile (stem + "root.png"));

        browser.folder = user.getFullPathName();
        browser.rebuild();
        browser.list.selectRow (3);
        root.refreshAll();
        write (editor, folder.getChildFile (stem + "folder.png"));

        browser.folder = user.getChildFile ("Keys").getFullPathName();
        browser.rebuild();
        root.refreshAll();
        write (editor, folder.getChildFile (stem + "keys.png"));
        // Leaves Keys again, so the search and favourites pictures start from the user folder.
        browser.folder = user.getFullPathName();

        // The false suppresses the text change message, so rebuild is called by hand.
        browser.search.setText ("kick", false);
        browser.rebuild();
        root.refreshAll();
        write (editor, folder.getChildFile (stem + "search.png"));

        // Clears "kick" first, or it would still be in the search box beside the favourites
        // filter.
        browser.search.setText ({}, false);
        browser.favsOnly = true;
        browser.rebuild();
        root.refreshAll();
        write (editor, folder.getChildFile (stem + "favs.png"));
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: morvin_render <folder>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute one is used as it
    // is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    // A private home, so the user's library and settings are neither read nor changed.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("morvin-render-" + juce::Uuid().toString());
    home.createDirectory();
    // Both variables are set before JUCE starts and before the first processor exists, so later
    // lookups see the private home.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    {
        // This scope ends before the home is deleted, so JUCE is shut down by then.
        juce::ScopedJuceInitialiser_GUI gui;
        // Each look gives four pages at two widths plus one empty page, nine pictures.
        for (bool dark : { false, true })
        {
            for (int width : { 1280, 1600 })
                render (folder, dark, false, width);
            render (folder, dark, true, 1280);
        }

        // Runs after the page pictures, so those are taken without these files in the home.
        makeLibrary();
        for (bool dark : { false, true })
            renderBrowser (folder, dark);
    }

    home.deleteRecursively();
    return 0;
}
