/*
 * Asks the system for a file's size and modification time; a path or call that fails gives the
 * empty stamp.
 */
#include "processor/FileStamp.h"

#include "model/PathText.h"

#include <sys/stat.h>

namespace smp
{

FileStamp stampOf (const juce::String& path)
{
    if (! isFullPathText (path))
        return {};

    struct stat info {};

    if (::stat (juce::File (path).getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    // 2 s and 5 ns become 2000000005.
    return { (juce::int64) info.st_size, (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec };
}

} // namespace smp
