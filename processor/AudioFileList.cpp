#include "processor/AudioFileList.h"

#include "model/FileKinds.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace smp
{

namespace
{
    // The folder's real place on disk, the same for every link that leads there.
    std::string realPlace (const juce::File& folder)
    {
        const std::string raw = folder.getFullPathName().toStdString();
        std::error_code error;
        const auto canonical = std::filesystem::canonical (std::filesystem::path (raw), error);
        return error ? raw : canonical.string();
    }

    std::vector<juce::String> audioFilesBelow (const juce::File& root)
    {
        std::vector<juce::String> found;
        std::set<std::string> walked;
        std::vector<juce::File> pending { root };

        while (! pending.empty())
        {
            const auto folder = pending.back();
            pending.pop_back();

            if (! walked.insert (realPlace (folder)).second)
                continue;

            // Hidden entries are taken too; the iterator's own look at each
            // entry tells folders from files.
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto& child = entry.getFile();

                if (entry.isDirectory())
                    pending.push_back (child);
                else if (isAudioFile (child))
                    found.push_back (child.getFullPathName());
            }
        }

        std::stable_sort (found.begin(), found.end(), [] (const juce::String& a, const juce::String& b) {
            return a.compareIgnoreCase (b) < 0;
        });

        return found;
    }
} // namespace

juce::File fileForPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::StringArray listAudioFiles (const juce::StringArray& paths, int limit)
{
    juce::StringArray result;

    for (const auto& path : paths)
    {
        if (result.size() >= limit)
            break;

        const auto file = fileForPath (path);

        if (file == juce::File())
            continue;

        if (file.isDirectory())
        {
            for (const auto& found : audioFilesBelow (file))
            {
                if (result.size() >= limit)
                    break;

                result.add (found);
            }
        }
        else if (isAudioFile (file))
        {
            result.add (file.getFullPathName());
        }
    }

    return result;
}

} // namespace smp
