#include "model/OutsideText.h"

#include <cstring>
#include <limits>
#include <vector>

namespace smp
{

juce::String canonicalText (const juce::String& text)
{
    const auto chars = text.getCharPointer();

    // Re-encoding never takes more bytes than decoding used: equal sizes mean
    // every character already has its shortest form.
    if (juce::CharPointer_UTF8::getBytesRequiredFor (chars) + 1 == chars.sizeInBytes())
        return text;

    std::vector<juce::juce_wchar> decoded;

    for (auto p = chars;;)
    {
        const auto c = p.getAndAdvance();
        decoded.push_back (c);

        if (c == 0)
            break;
    }

    // Written from UTF-32, every character is encoded afresh.
    return juce::String (juce::CharPointer_UTF32 (decoded.data()));
}

juce::String textFromBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max() - 8)
        return {};

    // Zeros after the bytes, so that the framework's look past them finds an end.
    std::vector<char> padded (size + 4, 0);
    std::memcpy (padded.data(), data, size);
    return canonicalText (juce::String::createStringFromData (padded.data(), (int) size));
}

} // namespace smp
