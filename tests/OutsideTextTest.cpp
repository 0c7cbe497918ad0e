#include "model/OutsideText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Text from outside bytes, as a file or a host block gives them.

TEST (OutsideText, EveryCharacterInItsShortestForm)
{
    struct Case { const char* bytes; const char* text; };
    const Case cases[] {
        { "plain /home/a.wav", "plain /home/a.wav" },
        { "folder=/x/\xd1\x87.wav", "folder=/x/\xd1\x87.wav" },          // two-byte letters stay
        { "ab\xc1\x96" "cd", "abVcd" },                                  // 'V' in two bytes
        { "\xe0\x81\x96" "x", "Vx" },                                    // 'V' in three
        { "\xf0\x80\x81\x96", "V" },                                     // and in four
        { "\xe0\x83\x87" "!", "\xc3\x87!" },                             // a two-byte letter in three
        { "ab\xc0\x80" "cd", "ab" },                                     // a character 0 ends the text
        { "\xef\xbb\xbf" "bom", "bom" },                                 // the byte-order mark is no text
        { "caf\xe9", "caf\xc3\xa9" },                                    // not UTF-8: Windows-1252
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto text = smp::textFromBytes (c.bytes, std::strlen (c.bytes));
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text));
        EXPECT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (text.getCharPointer()) + 1,
                   text.getCharPointer().sizeInBytes());

        // The copies that size by characters are now exact.
        for (int i = 0; i <= text.length(); ++i)
            EXPECT_EQ (text.substring (i), text.substring (i, text.length()));
    }

    // Text that needs nothing is given back as it is.
    const auto plain = juce::String::fromUTF8 ("nothing to do \xd1\x87");
    EXPECT_EQ (smp::canonicalText (plain).getCharPointer().getAddress(), plain.getCharPointer().getAddress());
}

TEST (OutsideText, NothingIsReadPastTheBytes)
{
    // Each alone in a block of its own size, so a read past it is one past the
    // allocation (found under the address sanitizer).
    const std::vector<std::vector<unsigned char>> inputs { { 0xef, 0xbb, 0xbf }, { 'a' }, { 0xc1 }, { 0xff, 0xfe }, {} };

    for (const auto& bytes : inputs)
    {
        const std::vector<unsigned char> exact (bytes);
        const auto text = smp::textFromBytes (exact.data(), exact.size());
        EXPECT_LE (text.length(), 1);
    }
}
