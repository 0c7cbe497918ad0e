/*
 * Drives smp::Library from a settings text file written into a temporary folder. Constructing the
 * library reads the folders and favourites at once and starts a background scan, which raises the
 * generation counter when its entries are ready. The tests therefore wait on that counter before
 * reading entries, and take the library's lock while they do. The last two tests cover file kinds
 * by extension and the choice between a current and a legacy settings file.
 */
#include "model/FileKinds.h"
#include "processor/Brand.h"
#include "processor/Library.h"
#include "processor/SampProcessor.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    using morvin_test::TempFolder;


    // Polls every 5 ms for at most 4000 rounds, about 20 seconds, so a stuck scan fails the test
    // instead of hanging it. The comparison is "at least", because the counter may already have
    // moved past the wanted value.
    bool waitForGeneration (const smp::Library& lib, int wanted)
    {
        for (int i = 0; i < 4000 && lib.generation.load() < wanted; ++i)
            juce::Thread::sleep (5);

        return lib.generation.load() >= wanted;
    }

    std::vector<juce::String> keysOf (const std::vector<smp::Library::Entry>& entries)
    {
        std::vector<juce::String> keys;

        for (const auto& e : entries)
            keys.push_back (e.key);

        return keys;
    }

    // Takes the raw bytes so that the line endings take part in the comparison.
    juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return mb.toString();
    }

    // Stop callback for scan: false means carry on.
    auto never = [] { return false; };
}

TEST (Library, ReadsFoldersAndFavouritesLeniently)
{
    TempFolder tmp { "morvin-library" };
    const auto file = tmp.dir.getChildFile ("Library.txt");
    // Lines may end in CR, LF or both. The padded first path is trimmed, and the repeated folder
    // and favourite collapse to one. Kick.wav stays beside kick.wav because paths compare by case.
    // "Folder=", "favourite=", the # line and the blank folder add nothing.
    file.replaceWithText ("folder=  /nowhere/one  \r\n"
                          "Folder=/nowhere/capital\n"
                          "fav=/a/kick.wav\r"
                          "fav=/a/kick.wav\n"
                          "fav=/a/Kick.wav\r\n"
                          "# folder=/nowhere/comment\n"
                          "folder=/nowhere/two\r\n"
                          "folder=/nowhere/one\n"
                          "folder=   \n"
                          "favourite=/a/x.wav");

    smp::Library lib (file);
    EXPECT_EQ (lib.folders, juce::StringArray ("/nowhere/one", "/nowhere/two"));
    EXPECT_EQ (lib.favs, juce::StringArray ("/a/kick.wav", "/a/Kick.wav"));

    // Folders that are not there stay listed; the scan still completes.
    ASSERT_TRUE (waitForGeneration (lib, 1));
    // Declared after lib, so the lock is released before lib is destroyed.
    const juce::ScopedLock sl (lib.lock);
    EXPECT_TRUE (lib.entries.empty());
    EXPECT_EQ (lib.folders.size(), 2);
}

TEST (Library, WithoutAFileTheUserFolderIsTheLibrary)
{
    TempFolder tmp { "morvin-library" };

    for (const bool empty : { false, true })
    {
        const auto file = tmp.dir.getChildFile (empty ? "Empty.txt" : "Missing.txt");

        if (empty)
            file.create();

        smp::Library lib (file);
        // With no folder listed, the folder holding the settings file becomes the single root.
        EXPECT_EQ (lib.folders, juce::StringArray (tmp.dir.getFullPathName()));
        EXPECT_TRUE (lib.favs.isEmpty());
        // Ends the scan thread first, so the checks below look at a file that it can no longer
        // touch.
        lib.stopThread (smp::Library::stopTimeoutMs);

        // Nothing is written until the first save.
        EXPECT_EQ (file.existsAsFile(), empty);
        EXPECT_EQ (file.getSize(), 0);
    }
}

TEST (Library, ScanFindsSortedAudioAndInstrumentsAndSurvivesLinkCycles)
{
    TempFolder tmp { "morvin-library" };
    tmp.make ("Kicks/Kick 01.WAV");
    tmp.make ("Kicks/deep/Snare.aif");
    tmp.make ("Pads/Warm.SFZ");
    tmp.make ("Pads/readme.txt");
    tmp.make ("Pads/noext");
    tmp.make ("Pads/Bell.DsPreset");
    tmp.make (".hidden/hat.ogg");
    tmp.make ("top.morvinsampler");
    tmp.dir.getChildFile ("Folder.wav").createDirectory();   // a folder, not a file

    // A link back to the top and a link to itself must not be walked forever.
    ASSERT_TRUE (tmp.dir.createSymbolicLink (tmp.dir.getChildFile ("Pads/loop"), true));
    ASSERT_TRUE (tmp.dir.getChildFile ("Kicks/deep").createSymbolicLink (tmp.dir.getChildFile ("Kicks/deep/self"), true));

    const auto file = tmp.dir.getChildFile ("Library.txt");
    // The second root does not exist and must not spoil the results of the first.
    file.replaceWithText ("folder=" + tmp.dir.getFullPathName() + "\r\nfolder=/nowhere\r\n");

    smp::Library lib (file);
    ASSERT_TRUE (waitForGeneration (lib, 1));

    const juce::ScopedLock sl (lib.lock);
    const auto rootName = tmp.dir.getFileName().toLowerCase();
    // A key is the parent folder's name plus the file name, in lower case: Kicks/deep/Snare.aif
    // becomes deep/snare.aif, and a file directly in the root takes the root's own name. The .txt
    // file, the one without an extension and the folder named like a sample are left out.
    const std::vector<juce::String> expected { ".hidden/hat.ogg", "deep/snare.aif", "kicks/kick 01.wav",
                                               "pads/bell.dspreset", "pads/warm.sfz", rootName + "/top.morvinsampler" };
    auto sortedExpected = expected;
    // Where the rootName key falls depends on the temporary folder's name, so the order is
    // computed here.
    std::sort (sortedExpected.begin(), sortedExpected.end(), [] (auto& a, auto& b) { return a.compare (b) < 0; });
    EXPECT_EQ (keysOf (lib.entries), sortedExpected);

    for (const auto& e : lib.entries)
    {
        EXPECT_EQ (e.isInstrument, e.key.endsWith ("sfz") || e.key.endsWith ("dspreset") || e.key.endsWith ("morvinsampler")) << e.key;
        EXPECT_TRUE (juce::File (e.path).existsAsFile()) << e.path;
    }

    const auto kick = std::find_if (lib.entries.begin(), lib.entries.end(), [] (auto& e) { return e.key == "kicks/kick 01.wav"; });
    ASSERT_NE (kick, lib.entries.end());
    // Only the key is lowered; the path keeps the case on disk, which a case-sensitive file system
    // needs to open it.
    EXPECT_EQ (kick->path, tmp.dir.getChildFile ("Kicks/Kick 01.WAV").getFullPathName());
}

TEST (Library, ScanStopsAtTheLimitAndWhenAskedTo)
{
    TempFolder tmp { "morvin-library" };

    for (int i = 0; i < 6; ++i)
        tmp.make ("one/s" + juce::String (i) + ".wav");

    tmp.make ("two/aaa.wav");   // would sort first, but the limit ends the scan before it
    const juce::StringArray roots (tmp.dir.getChildFile ("one").getFullPathName(),
                                   tmp.dir.getChildFile ("two").getFullPathName());

    // The first root holds six files, so a limit of four is used up there. Reaching the limit
    // still returns a list, sorted like a full one.
    const auto capped = smp::Library::scan (roots, 4, never);
    ASSERT_TRUE (capped.has_value());
    ASSERT_EQ (capped->size(), 4u);
    EXPECT_TRUE (std::is_sorted (capped->begin(), capped->end(), [] (auto& a, auto& b) { return a.key.compare (b.key) < 0; }));

    for (const auto& e : *capped)
        EXPECT_TRUE (e.key.startsWith ("one/"));

    EXPECT_EQ (smp::Library::scan (roots, smp::Library::maxEntries, never)->size(), 7u);

    int visits = 0;
    // The callback answers false three times and true on the fourth call. A stopped scan returns
    // no value, not a partial list.
    EXPECT_FALSE (smp::Library::scan (roots, smp::Library::maxEntries, [&visits] { return ++visits > 3; }).has_value());
}

TEST (Library, RestartPublishesANewScan)
{
    TempFolder tmp { "morvin-library" };
    tmp.make ("a.wav");
    // Library.txt does not exist here, so the temporary folder itself is scanned.
    smp::Library lib (tmp.dir.getChildFile ("Library.txt"));
    ASSERT_TRUE (waitForGeneration (lib, 1));

    tmp.make ("b.flac");
    {
        // The inner block frees the lock before restart; holding it through the wait below would
        // block a scan that needs it to publish.
        const juce::ScopedLock sl (lib.lock);
        EXPECT_EQ (lib.entries.size(), 1u);   // not seen until the next scan
    }

    lib.restart();
    ASSERT_TRUE (waitForGeneration (lib, 2));
    const juce::ScopedLock sl (lib.lock);
    EXPECT_EQ (lib.entries.size(), 2u);
}

TEST (Library, ToggleFavRewritesTheFileEachTime)
{
    TempFolder tmp { "morvin-library" };
    const auto file = tmp.dir.getChildFile ("sub/Library.txt");
    file.getParentDirectory().createDirectory();
    // The favourite comes first and lines end in LF, while the saved text puts folders first and
    // ends lines in CR LF, which shows the file is rewritten whole.
    file.replaceWithText ("fav=/s/a.wav\nfolder=/nowhere\n");

    smp::Library lib (file);
    // Lets the first scan finish, so its step of the counter is not mistaken for one of the two
    // toggles counted below.
    ASSERT_TRUE (waitForGeneration (lib, 1));
    const int before = lib.generation.load();

    lib.toggleFav ("/s/b.wav");
    EXPECT_EQ (bytesOf (file), "folder=/nowhere\r\nfav=/s/a.wav\r\nfav=/s/b.wav\r\n");

    // Toggling a path that is already a favourite removes it.
    lib.toggleFav ("/s/b.wav");
    EXPECT_EQ (bytesOf (file), "folder=/nowhere\r\nfav=/s/a.wav\r\n");
    EXPECT_EQ (lib.favs, juce::StringArray ("/s/a.wav"));
    EXPECT_EQ (lib.generation.load(), before + 2);

    // A missing folder is made again; the text is read back the same.
    file.getParentDirectory().deleteRecursively();
    lib.save();
    smp::Library again (file);
    EXPECT_EQ (again.folders, lib.folders);
    EXPECT_EQ (again.favs, lib.favs);
}

TEST (Library, ExtensionsIgnoreCase)
{
    EXPECT_TRUE (smp::isInstrumentFile (juce::File ("/x/A.SQUARN")));
    EXPECT_TRUE (smp::isAudioFile (juce::File ("/x/b.Bwf")));
    EXPECT_TRUE (smp::isAudioFile (juce::File ("/x/c.w64")));
    EXPECT_FALSE (smp::isAudioFile (juce::File ("/x/d.wave")));
    // Here "sfz" is the whole file name, not an extension.
    EXPECT_FALSE (smp::isInstrumentFile (juce::File ("/x/sfz")));
}

TEST (UserFolders, MusicFolderAndSettingsFiles)
{
    const auto user = SampleQuarnProcessor::userFolder();
    EXPECT_EQ (user, juce::File ("~/Music/Morvin Sampler"));
    EXPECT_TRUE (user.isDirectory());

    const auto config = qw::brand::appDataFolder();
    EXPECT_EQ (config, juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})));

    // A random name keeps the test clear of files already in the real settings folder.
    const auto name = "Look-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".txt";
    const auto primary = config.getChildFile ("Halden").getChildFile (name);
    const auto legacy = config.getChildFile ("Pellmark").getChildFile ("Old" + name);

    // With neither file present, the primary path is the answer.
    EXPECT_EQ (qw::brand::appDataFile (name, "Old" + name), primary);
    EXPECT_FALSE (primary.getParentDirectory().getChildFile (name).exists());   // nothing created

    legacy.create();
    EXPECT_EQ (qw::brand::appDataFile (name, "Old" + name), legacy);

    primary.createDirectory();   // a folder in the primary's place does not count
    EXPECT_EQ (qw::brand::appDataFile (name, "Old" + name), legacy);

    // The folder has to go first, since create() leaves an existing path as it is. With both files
    // present, the primary then wins.
    primary.deleteRecursively();
    primary.create();
    EXPECT_EQ (qw::brand::appDataFile (name, "Old" + name), primary);

    // These files lie outside any TempFolder, so they are removed by hand.
    primary.deleteFile();
    legacy.deleteFile();
}
