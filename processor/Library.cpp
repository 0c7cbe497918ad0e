#include "processor/Library.h"

#include "model/FileKinds.h"
#include "model/FileReplace.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace smp
{

namespace
{
    // The folder's real place on disk, so that a link back to a folder already
    // walked (a link cycle) is recognised and not walked again.
    std::string realPlace (const juce::File& folder)
    {
        const std::string raw = folder.getFullPathName().toStdString();
        std::error_code error;
        const auto canonical = std::filesystem::canonical (std::filesystem::path (raw), error);
        return error ? raw : canonical.string();
    }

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
    juce::StringArray lines;
    lines.addLines (file.existsAsFile() ? file.loadFileAsString() : juce::String());

    for (const auto& line : lines)
    {
        if (line.startsWith ("folder="))
            addUnique (folders, line.substring (7).trim());
        else if (line.startsWith ("fav="))
            addUnique (favs, line.substring (4).trim());
    }

    if (folders.isEmpty())
        folders.add (file.getParentDirectory().getFullPathName());

    restart();
}

Library::~Library()
{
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

bool Library::isInstrumentFile (const juce::File& f) { return smp::isInstrumentFile (f); }
bool Library::isAudioFile (const juce::File& f) { return smp::isAudioFile (f); }

std::optional<std::vector<Library::Entry>> Library::scan (const juce::StringArray& roots, int limit,
                                                          const std::function<bool()>& shouldStop)
{
    std::vector<Entry> found;

    for (const auto& root : roots)
    {
        if (! juce::File::isAbsolutePath (root) || ! juce::File (root).isDirectory())
            continue;

        std::set<std::string> walked;
        std::vector<juce::File> pending { juce::File (root) };

        while (! pending.empty() && (int) found.size() < limit)
        {
            const auto folder = pending.back();
            pending.pop_back();

            if (! walked.insert (realPlace (folder)).second)
                continue;

            std::vector<juce::File> inside;

            for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                if (shouldStop())
                    return std::nullopt;

                const auto f = item.getFile();

                if (item.isDirectory())
                {
                    inside.push_back (f);
                    continue;
                }

                const bool instrument = isInstrumentFile (f);

                if (! instrument && ! isAudioFile (f))
                    continue;

                found.push_back ({ f.getFullPathName(),
                                   (f.getParentDirectory().getFileName() + "/" + f.getFileName()).toLowerCase(),
                                   instrument });

                if ((int) found.size() >= limit)
                    break;
            }

            // Walk the sub-folders in the order they were listed.
            pending.insert (pending.end(), inside.rbegin(), inside.rend());
        }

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
    ++generation;
}

} // namespace smp
