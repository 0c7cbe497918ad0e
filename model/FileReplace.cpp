#include "model/FileReplace.h"

namespace smp
{

bool replaceFileWith (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream's own write calls can succeed into its buffer, so the size on
    // disk is the final word on whether everything arrived.
    if (temp.getFile().getSize() != (juce::int64) size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replaceFileWith (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

} // namespace smp
