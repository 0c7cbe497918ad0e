#include "model/StoredPath.h"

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

    if (path.startsWith ("factory:") || target == juce::File())
        return path;

    if (path.startsWithChar ('/') || path.startsWithChar ('~'))
    {
        const juce::File file (path);
        const auto folder = target.getParentDirectory();

        if (file.isAChildOf (folder))
            return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
    }

    return path;
}

} // namespace smp
