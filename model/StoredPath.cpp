#include "model/StoredPath.h"

#include "model/PathText.h"
#include "model/Renames.h"

namespace smp
{

juce::String pathFor (const SampleData& sample, const juce::File& target, const juce::StringPairArray* renames)
{
    auto path = sample.path;

    if (renames != nullptr)
    {
        const auto copy = renamedPath (*renames, path);

        if (copy.isNotEmpty())
            path = copy;
    }

    if (isFactoryPath (path) || target == juce::File() || ! isFullPathText (path))
        return path;

    const juce::File file (path);
    const auto folder = target.getParentDirectory();

    if (! file.isAChildOf (folder))
        return path;

    // Only the platform's separator: on Linux a backslash is part of a file name.
    return file.getRelativePathFrom (folder).replaceCharacter (juce::File::getSeparatorChar(), '/');
}

} // namespace smp
