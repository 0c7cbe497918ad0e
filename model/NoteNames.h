#pragma once

// Note names such as C3, F#2, Bb-1 or gs4, read from file names and texts.

#include <juce_core/juce_core.h>

#include <string_view>

namespace smp
{

// Pitch classes of the note letters a to g.
inline constexpr int letterPitchClasses[7] { 9, 11, 0, 2, 4, 5, 7 };

// The MIDI note of the note name that begins at byte `pos` of `text`, or -1.
// On success `length` is set to the bytes the name takes. octaveBase is the
// note of octave 3: 60 when C3 is middle C (file names), 48 when C4 is (SFZ).
int noteAt (std::string_view text, int pos, int& length, int octaveBase);

// The note a whole text names: a number 0..127 or a note name with C4 = 60;
// -1 for anything else.
int noteFromText (const juce::String& text);

} // namespace smp
