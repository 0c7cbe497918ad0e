/*
 * Loads folders and favourites from a text file, then walks the folders on the library's own
 * thread and publishes the sorted result. The walk uses a private copy of the folder list and
 * fills a private result, so run holds the lock just to copy and to swap. A finished scan and a
 * toggled favourite both raise generation. A changed folder list reaches the entries through
 * restart, which ends the running walk before it starts another.
 */
#include "processor/Library.h"

#include "model/FileKinds.h"
#include "model/OutsideText.h"
#include "model/FileReplace.h"
#include "processor/FolderWalk.h"

#include <algorithm>

namespace smp
{

namespace
{
    void addUnique (juce::StringArray& list, const juce::String& value)
    {
        if (value.isNotEmpty())
            list.addIfNotAlreadyThere (value, false);
    }
}

Library::Library (juce::File libraryFile)
    : juce::Thread ("Morvin Sampler library"),
      file (std::move (libraryFile))
{
    juce::MemoryBlock bytes;

    if (file.existsAsFile())
        file.loadFileAsData (bytes);

    readLists (textFromBytes (bytes.getData(), bytes.getSize()), folders, favs);

    // Also reached when the file holds favourites but no folder.
    if (folders.isEmpty())
        folders.add (file.getParentDirectory().getFullPathName());

    restart();
}

void Library::readLists (const juce::String& text, juce::StringArray& folderList, juce::StringArray& favList)
{
    juce::StringArray lines;
    lines.addLines (text);

    for (const auto& line : lines)
    {
        // Only the prefix is cut, so a later equals sign stays: "fav=/a=b.wav" gives "/a=b.wav".
        if (line.startsWith ("folder="))
            addUnique (folderList, line.substring (7).trim());
        else if (line.startsWith ("fav="))
            addUnique (favList, line.substring (4).trim());
    }
}

Library::~Library()
{
    // Must come before the members go, as run uses the folder list, the entries and the lock; a
    // walk notices the request at its next file.
    stopThread (stopTimeoutMs);
}

void Library::restart()
{
    stopThread (stopTimeoutMs);
    startThread();
}

void Library::save() const
{
    juce::String text;

    for (const auto& f : folders)
        text << "folder=" << f << "\r\n";

    for (const auto& f : favs)
        text << "fav=" << f << "\r\n";

    file.getParentDirectory().createDirectory();
    replaceFileWithText (file, text);
}

void Library::toggleFav (const juce::String& path)
{
    if (favs.contains (path, false))
        favs.removeString (path, false);
    else
        favs.add (path);

    save();
    ++generation;
}

std::optional<std::vector<Library::Entry>> Library::scan (const juce::StringArray& roots, int limit,
                                                          const std::function<bool()>& shouldStop)
{
    std::vector<Entry> found;

    for (const auto& root : roots)
    {
        if (! juce::File::isAbsolutePath (root) || ! juce::File (root).isDirectory())
            continue;

        bool stopped = false;

        walkFiles (juce::File (root), [&] (const juce::File& f)
        {
            if (shouldStop())
            {
                stopped = true;
                return false;
            }

            const bool instrument = isInstrumentFile (f);

            if (instrument || isAudioFile (f))
                found.push_back ({ f.getFullPathName(),
                                   (f.getParentDirectory().getFileName() + "/" + f.getFileName()).toLowerCase(),
                                   instrument });

            // A full list ends the walk without setting stopped, so it is still sorted and
            // returned, while an abandoned one is dropped. Which files fit depends on the order of
            // the walk, not on the key.
            return (int) found.size() < limit;
        });

        if (stopped)
            return std::nullopt;

        if ((int) found.size() >= limit)
            break;
    }

    std::sort (found.begin(), found.end(), [] (const Entry& a, const Entry& b) { return a.key.compare (b.key) < 0; });
    return found;
}

void Library::run()
{
    juce::StringArray roots;

    {
        const juce::ScopedLock sl (lock);
        roots = folders;
    }

    auto found = scan (roots, maxEntries, [this] { return threadShouldExit(); });

    if (! found.has_value())
        return;

    {
        const juce::ScopedLock sl (lock);
        std::swap (entries, *found);
    }

    found.reset();   // the old list is freed outside the lock
    // Raised after the swap, so whoever sees the new number finds the new list.
    ++generation;
}

} // namespace smp
