#include "processor/FolderWalk.h"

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
}

void walkFiles (const juce::File& root, const std::function<bool (const juce::File&)>& visit)
{
    std::set<std::string> walked;
    std::vector<juce::File> pending { root };

    while (! pending.empty())
    {
        const auto folder = pending.back();
        pending.pop_back();

        if (! walked.insert (realPlace (folder)).second)
            continue;

        std::vector<juce::File> inside;

        // The iterator's own look at each entry tells folders from files.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (entry.isDirectory())
                inside.push_back (entry.getFile());
            else if (! visit (entry.getFile()))
                return;
        }

        pending.insert (pending.end(), inside.rbegin(), inside.rend());
    }
}

} // namespace smp
