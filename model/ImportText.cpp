#include "model/ImportText.h"

#include "model/OutsideText.h"
#include "model/NumberText.h"
#include "model/PathText.h"

#include <cmath>
#include <limits>

namespace smp
{

bool readImportText (const juce::File& file, juce::String& text, juce::String& error)
{
    text.clear();

    // Read with a limit rather than trusting the reported size: a device or
    // pipe reports none and may never end.
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return true;

    juce::MemoryBlock bytes;

    if (in.readIntoMemoryBlock (bytes, (ssize_t) maxImportBytes + 1) > (size_t) maxImportBytes)
    {
        error = "Can't import " + file.getFileName() + ": the file is larger than 16 MB";
        return false;
    }

    // The same decoding as reading a whole file as text: byte-order marks are
    // honoured, and bytes that are not UTF-8 read as Windows-1252.
    text = textFromBytes (bytes.getData(), bytes.getSize());
    return true;
}

std::optional<double> finiteNumber (const juce::String& text)
{
    if (text.trim().isEmpty())
        return std::nullopt;

    const double value = numberFromText (text);

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String resolvedSamplePath (const juce::String& path, const juce::File& folder)
{
    const auto slashed = path.replaceCharacter ('\\', '/');

    if (slashed.isEmpty() || isFullPathText (slashed))
        return slashed;

    return folder.getChildFile (slashed).getFullPathName();
}

} // namespace smp
