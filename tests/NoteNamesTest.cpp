/*
 * Table-driven checks of three text readers: one finds a note name at a given position, one turns
 * a whole text into a MIDI note, and one pulls note, number, velocity and round-robin out of a
 * file name. Each test walks a table of inputs and streams the offending text into the failure
 * message. Refusals are pinned beside the accepted spellings.
 */
#include "model/NameScan.h"
#include "model/NoteNames.h"

#include <gtest/gtest.h>

TEST (NoteNames, NoteAt)
{
    struct Case { const char* text; int pos; int base; int note; int length; };
    // The base is the note number that C3 stands for, and each octave adds 12: with 60, C-1 is 60
    // - 4 * 12 = 12, while with 48 it is 0. G9 at base 48 gives 127, the top of the range, so G#9
    // is refused.
    const Case cases[] {
        { "C3", 0, 60, 60, 2 },      { "A3", 0, 60, 69, 2 },     { "Bb2", 0, 60, 58, 3 },
        { "C1", 0, 60, 36, 2 },      { "C-1", 0, 60, 12, 3 },    { "c#3", 0, 60, 61, 3 },
        { "Cs3", 0, 60, 61, 3 },     { "dS3", 0, 60, 63, 3 },    { "Cb3", 0, 60, 59, 3 },
        { "B#3", 0, 60, 72, 3 },     { "C4", 0, 48, 60, 2 },     { "C-1", 0, 48, 0, 3 },
        { "G9", 0, 48, 127, 2 },     { "Piano_C3_v2", 6, 60, 60, 2 },
        { "C3.wav", 0, 60, 60, 2 },  { "E3 ", 0, 60, 64, 2 },
        { "G#9", 0, 48, -1, 0 },     // 128
        { "C-3", 0, 48, -1, 0 },     // below 0
        { "CB3", 0, 60, -1, 0 },     // an upper-case B is no flat
        { "C3x", 0, 60, -1, 0 },     { "C33", 0, 60, -1, 0 },    { "H3", 0, 60, -1, 0 },
        { "C", 0, 60, -1, 0 },       { "C#", 0, 60, -1, 0 },     { "C-", 0, 60, -1, 0 },
        { "C3", 2, 60, -1, 0 },      { "C3", -1, 60, -1, 0 },    { "", 0, 60, -1, 0 },
    };

    for (const auto& c : cases)
    {
        int length = 0;
        EXPECT_EQ (smp::noteAt (c.text, c.pos, length, c.base), c.note) << c.text << " at " << c.pos;

        // The length is compared on a match only; the zeros in the refused rows are filler and
        // promise nothing about the output argument.
        if (c.note >= 0)
        {
            EXPECT_EQ (length, c.length) << c.text;
        }
    }
}

TEST (NoteNames, NoteFromText)
{
    struct Case { const char* text; int note; };
    // No base is passed here, and C4 reads as 60, so C3 is 48. File names below read C3 as 60
    // instead.
    const Case cases[] {
        { "60", 60 },        { "0", 0 },         { "127", 127 },      { "128", -1 },
        { "0060", 60 },      { " 64\t", 64 },    { "c4", 60 },        { "C4", 60 },
        { "F#4", 66 },       { "Gb4", 66 },      { "C-1", 0 },        { " a4 ", 69 },
        { "C4x", -1 },       { "C4 x", -1 },     { "", -1 },          { "   ", -1 },
        { "-1", -1 },        { "x", -1 },        { "4294967356", -1 },   // wraps to 60 in 32 bits
        { "99999999999999999999999", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (smp::noteFromText (c.text), c.note) << '"' << c.text << '"';
}

TEST (NameScan, FileNames)
{
    // For note, number and vel, -1 means not found, but rr uses 0 for that, since a found rr is
    // clamped to 1..64. A plain number counts with exactly three digits and a value up to 127: 036
    // gives 36, while 36, 0360 and 128 give nothing.
    struct Case { const char* name; int note; int number; int vel; int rr; };
    const Case cases[] {
        { "Piano_C3_v2", 60, -1, 2, 0 },
        { "Piano_C3v2", -1, -1, 2, 0 },         // a letter follows the octave digit
        { "Kick 036", -1, 36, -1, 0 },
        { "Kick 36", -1, -1, -1, 0 },
        { "Kick0360", -1, -1, -1, 0 },
        { "Kick 0360", -1, -1, -1, 0 },
        { "Kick 128", -1, -1, -1, 0 },
        { "Kick 036x", -1, -1, -1, 0 },
        { "060_072", -1, 72, -1, 0 },           // the last number wins
        { "Snare_rr2", -1, -1, -1, 2 },
        { "Snare_rr99", -1, -1, -1, 64 },
        { "Snare_RR0", -1, -1, -1, 1 },
        { "Str_mf", -1, -1, 5, 0 },
        { "forte", -1, -1, -1, 0 },
        { "Str_ppp", -1, -1, 1, 0 },
        { "Str-FFF", -1, -1, 8, 0 },
        { "Str_ffff", -1, -1, -1, 0 },          // no such dynamics
        { "Str_p2", -1, -1, -1, 0 },            // a word followed by a digit
        { "Str_C3_vel40", 60, -1, 40, 0 },
        { "Str_C3_Vel127_rr3", 60, -1, 127, 3 },
        { "Str_C3_v300", 60, -1, 127, 0 },      // velocities stay MIDI velocities
        { "Str_C3_vel123456", 60, -1, 127, 0 }, // four digits are read, no overflow
        { "Str_C3_v12_f", 60, -1, 6, 0 },       // a later velocity word overrides
        { "Pad F#2 E3", 64, -1, -1, 0 },        // the last note name wins
        { "Bass A-1 045", 21, 45, -1, 0 },
        { "Lead_Bb2_rr1_rr2", 58, -1, -1, 2 },
        { "", -1, -1, -1, 0 },
        { "12345678901234567890", -1, -1, -1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto t = smp::scanName (c.name);
        EXPECT_EQ (t.note, c.note) << c.name;
        EXPECT_EQ (t.number, c.number) << c.name;
        EXPECT_EQ (t.vel, c.vel) << c.name;
        EXPECT_EQ (t.rr, c.rr) << c.name;
    }
}
