/*
 * Picks notes, velocities and other numbers out of a name in one pass. A token can start only
 * where the character before it is no letter, and the forms are tried in a fixed order: digits,
 * "rr", "vel", "v", note name, dynamics word. A later match replaces an earlier one in the same
 * field, so "v40_v90" leaves a velocity of 90.
 */
#include "model/NameScan.h"

#include "model/NoteNames.h"

#include <algorithm>
#include <string>

namespace smp
{

namespace
{
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
    bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isAlnum (char c) noexcept { return isDigit (c) || isLetter (c); }
    char lower (char c) noexcept { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }

    // `word` (lower case) at pos, in either case, followed by a digit.
    bool prefixedNumber (const std::string& s, size_t pos, const char* word)
    {
        size_t i = pos;

        for (; *word != 0; ++word, ++i)
            if (i >= s.size() || lower (s[i]) != *word)
                return false;

        return i < s.size() && isDigit (s[i]);
    }

    // Up to four digits from pos: at most 9999, so nothing can overflow.
    int readDigits (const std::string& s, size_t pos)
    {
        int value = 0;

        for (size_t i = pos; i < s.size() && i < pos + 4 && isDigit (s[i]); ++i)
            value = value * 10 + (s[i] - '0');

        return value;
    }

    int dynamicsLevel (const std::string& s, size_t pos)
    {
        size_t end = pos;

        while (end < s.size() && isLetter (s[end]))
            ++end;

        const size_t length = end - pos;

        // The letters must form the whole word with no digit after them: "mf" counts, "mfx" and
        // "p1" do not.
        if (length == 0 || length > 5 || (end < s.size() && isDigit (s[end])))
            return -1;

        std::string word;

        for (size_t i = pos; i < end; ++i)
            word += lower (s[i]);

        static const char* const words[] { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };

        // The place in the list gives the level, from 1 for "ppp" to 8 for "fff".
        for (int i = 0; i < 8; ++i)
            if (word == words[i])
                return i + 1;

        return -1;
    }
} // namespace

NameTokens scanName (const juce::String& name)
{
    NameTokens t;
    // The text is UTF-8, and bytes outside ASCII count as neither letter nor digit, so they
    // separate tokens.
    const auto s = name.toStdString();

    for (size_t pos = 0; pos < s.size(); ++pos)
    {
        const char c = s[pos];
        const char before = pos > 0 ? s[pos - 1] : 0;

        // This also skips the rest of a matched word, since `continue` moves on by just one
        // character.
        if (isLetter (before))
            continue;

        if (isDigit (c))
        {
            if (isDigit (before))
                continue;

            size_t end = pos;

            while (end < s.size() && isDigit (s[end]))
                ++end;

            // Exactly three digits standing alone count: "060" gives 60, while "0060", "100ms" and
            // "128" give nothing.
            if (end - pos == 3 && (end == s.size() || ! isAlnum (s[end])))
            {
                const int value = (s[pos] - '0') * 100 + (s[pos + 1] - '0') * 10 + (s[pos + 2] - '0');

                if (value < 128)
                    t.number = value;
            }

            continue;
        }

        if (prefixedNumber (s, pos, "rr"))
        {
            // "rr0" gives 1 and "rr100" gives 64.
            t.rr = std::clamp (readDigits (s, pos + 2), 1, 64);
            continue;
        }

        // Velocities beyond the MIDI range would make zones nothing can reach.
        if (prefixedNumber (s, pos, "vel"))
        {
            t.vel = std::min (readDigits (s, pos + 3), 127);
            continue;
        }

        if (prefixedNumber (s, pos, "v"))
        {
            t.vel = std::min (readDigits (s, pos + 1), 127);
            continue;
        }

        int length = 0;
        const int note = noteAt (s, (int) pos, length, 60);

        if (note >= 0)
        {
            t.note = note;
            continue;
        }

        const int level = dynamicsLevel (s, pos);

        // Levels share the field with velocities, so "mf" and "v5" both leave 5.
        if (level > 0)
            t.vel = level;
    }

    return t;
}

} // namespace smp
