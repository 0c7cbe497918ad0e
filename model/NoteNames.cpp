#include "model/NoteNames.h"

namespace smp
{

namespace
{
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
    bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    char lower (char c) noexcept { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }
} // namespace

int noteAt (std::string_view text, int pos, int& length, int octaveBase)
{
    const int size = (int) text.size();

    if (pos < 0 || pos >= size)
        return -1;

    const char letter = lower (text[(size_t) pos]);

    if (letter < 'a' || letter > 'g')
        return -1;

    int pitchClass = letterPitchClasses[letter - 'a'];
    int i = pos + 1;

    // Only a lower-case b is a flat: "AB3" is no A flat.
    if (i < size && (text[(size_t) i] == '#' || lower (text[(size_t) i]) == 's'))
    {
        ++pitchClass;
        ++i;
    }
    else if (i < size && text[(size_t) i] == 'b')
    {
        --pitchClass;
        ++i;
    }

    bool negative = false;

    if (i < size && text[(size_t) i] == '-')
    {
        negative = true;
        ++i;
    }

    if (i >= size || ! isDigit (text[(size_t) i]))
        return -1;

    const int octave = text[(size_t) i] - '0';

    // A name glued to more digits or letters is part of another word.
    if (i + 1 < size && (isDigit (text[(size_t) i + 1]) || isLetter (text[(size_t) i + 1])))
        return -1;

    const int note = (negative ? -octave : octave) * 12 + pitchClass + octaveBase - 36;

    if (note < 0 || note > 127)
        return -1;

    length = i + 1 - pos;
    return note;
}

int noteFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return -1;

    if (trimmed.containsOnly ("0123456789"))
    {
        // Read digit by digit and give up early, so that a long run of digits
        // cannot wrap round into a valid note.
        int value = 0;

        for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
        {
            value = value * 10 + (int) (*p - '0');

            if (value > 127)
                return -1;
        }

        return value;
    }

    const auto bytes = trimmed.toStdString();
    int length = 0;
    const int note = noteAt (bytes, 0, length, 48);

    return (note >= 0 && length == (int) bytes.size()) ? note : -1;
}

} // namespace smp
