/*
 * Resolves each path text to a file or folder, gathers the audio files in input order and stops
 * once the result holds the limit.
 */
#include "processor/AudioFileList.h"

#include "model/FileKinds.h"
#include "processor/FolderWalk.h"

#include <algorithm>
#include <vector>

namespace smp
{

namespace
{
    std::vector<juce::String> audioFilesBelow (const juce::File& root)
    {
        std::vector<juce::String> found;

        walkFiles (root, [&found] (const juce::File& f)
        {
            if (isAudioFile (f))
                found.push_back (f.getFullPathName());

            return true;
        });

        // Names that differ only in case compare equal here, so the stable sort leaves them in the
        // order the walk found them.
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

        // An empty text comes back from fileForPath as a default File and adds nothing.
        if (file == juce::File())
            continue;

        if (file.isDirectory())
        {
            // The folder is walked and sorted in full before the limit cuts it: with limit 3 and
            // two entries held, a folder of b.wav and A.wav adds only A.wav.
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
