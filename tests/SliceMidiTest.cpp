/*
 * Checks the MIDI file made from one layer's slices: a tempo event, then one note for each usable
 * zone, in key order and end to end. Note lengths follow from frames, sample rate and tempo, at
 * 960 ticks a beat. sliceMidiBytes builds the data in memory; exportSliceMidi writes it to disk,
 * or returns false and leaves an existing file as it was.
 */
#include "model/SliceMidi.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using morvin_test::TempFolder;

    smp::SamplePtr makeSample (int frames, double rate = 44100.0, bool missing = false)
    {
        auto s = std::make_shared<smp::SampleData>();
        s->buffer.setSize (1, frames);
        s->buffer.clear();
        s->sampleRate = rate;
        s->path = "/slices/s.wav";
        s->missing = missing;
        return s;
    }

    smp::Zone slice (smp::SamplePtr s, int lo, int layer = 0)
    {
        smp::Zone z;
        z.sample = std::move (s);
        z.layer = layer;
        z.lo = z.hi = z.root = lo;
        return z;
    }

    std::vector<int> bytesOf (const juce::MemoryBlock& mb)
    {
        // Unsigned bytes keep 0x90 at 144. Through a signed char it would turn negative and never
        // equal the expected int.
        const auto* p = static_cast<const juce::uint8*> (mb.getData());
        return std::vector<int> (p, p + mb.getSize());
    }

    std::vector<int> fileBytes (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return bytesOf (mb);
    }

    std::vector<int> header (int trackLength)
    {
        return { 0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0,
                 0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, trackLength };
    }

    // The tempo event's three value bytes.
    std::vector<int> tempoBytes (const juce::MemoryBlock& mb)
    {
        const auto b = bytesOf (mb);
        // header() accounts for the first 22 bytes. A one-byte delta time and the event's own
        // three leading bytes follow, so the value starts at 26, and the data must hold at least
        // 29 bytes.
        return { b[26], b[27], b[28] };
    }

}

TEST (SliceMidi, ExactBytesPlaySlicesInKeyOrder)
{
    smp::Instrument inst;

    // Three ways to last half a second at 44.1 kHz.
    auto whole = slice (makeSample (22050), 38);                 // end 0: to the sample's end
    auto part = slice (makeSample (88200), 36);
    part.start = 22050;
    part.end = 44100;
    auto beyond = slice (makeSample (22050), 37);
    beyond.end = 99999;                                          // past the end: to the sample's end

    // Keys 38, 36 and 37 must come out in rising order. The three zones that do not count have
    // lower keys, so one that slipped through would come first.
    inst.zones = { whole, part, beyond,
                   slice (makeSample (44100), 20, 1),            // another layer
                   slice (makeSample (44100, 44100.0, true), 10),// missing placeholder
                   slice (nullptr, 11) };

    auto expected = header (38);
    // Half a second at 120 is one beat, or 960 ticks. Each note is held for 959 of them, stored as
    // 0x87 0x3F (7 * 128 + 63), and the next starts one tick later. The rows add up to 7 + 3 * 9 +
    // 4 = 38 bytes, the length passed to header().
    const std::vector<int> track {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0x90, 36, 0x64,   0x87, 0x3F, 0x80, 36, 0x00,
        0x01, 0x90, 37, 0x64,   0x87, 0x3F, 0x80, 37, 0x00,
        0x01, 0x90, 38, 0x64,   0x87, 0x3F, 0x80, 38, 0x00,
        0x00, 0xFF, 0x2F, 0x00,
    };
    expected.insert (expected.end(), track.begin(), track.end());

    EXPECT_EQ (bytesOf (smp::sliceMidiBytes (inst, 0, 120.0)), expected);

    TempFolder tmp { "morvin-midi" };
    const auto file = tmp.dir.getChildFile ("Loop slices.mid");
    ASSERT_TRUE (smp::exportSliceMidi (inst, 0, 120.0, file));
    EXPECT_EQ (fileBytes (file), expected);
}

TEST (SliceMidi, TempoEvent)
{
    smp::Instrument inst;
    inst.zones = { slice (makeSample (44100), 60) };

    // The value is microseconds per beat: 60000000 / 90 is 666666.67, cut to 666666 or 0x0A2C2A.
    EXPECT_EQ (tempoBytes (smp::sliceMidiBytes (inst, 0, 90.0)), (std::vector<int> { 0x0A, 0x2C, 0x2A }));
    EXPECT_EQ (tempoBytes (smp::sliceMidiBytes (inst, 0, 120.0)), (std::vector<int> { 0x07, 0xA1, 0x20 }));

    // Tempos that would divide by zero or overflow the event still give a valid file.
    const double odd[] = { 0.0, -90.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1.0e-300 };

    for (const auto bpm : odd)
    {
        const auto mb = smp::sliceMidiBytes (inst, 0, bpm);
        ASSERT_FALSE (mb.isEmpty()) << bpm;

        // With false the stream reads `mb` in place instead of copying it, so `mb` has to outlive
        // the stream.
        juce::MemoryInputStream in (mb, false);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in)) << bpm;

        const auto t = tempoBytes (mb);
        // The most significant byte comes first. Tempos from 400 down to 20 give 150000 to
        // 3000000, which fits in three bytes.
        const int micros = (t[0] << 16) | (t[1] << 8) | t[2];
        EXPECT_GE (micros, 60000000 / 400) << bpm;
        EXPECT_LE (micros, 60000000 / 20) << bpm;

        const auto* track = midi.getTrack (0);
        ASSERT_NE (track, nullptr);
        ASSERT_GE (track->getNumEvents(), 3) << bpm;
        EXPECT_TRUE (track->getEventPointer (1)->message.isNoteOn()) << bpm;
        EXPECT_TRUE (track->getEventPointer (2)->message.isNoteOff()) << bpm;
    }
}

TEST (SliceMidi, ShortAndEmptySlicesStillEndAfterTheyStart)
{
    smp::Instrument inst;
    auto empty = slice (makeSample (44100), 40);
    empty.start = 50000;                 // beyond the sample: no length
    // Ten frames at 44.1 kHz are about 0.44 ticks at 120, less than the smallest step the file can
    // store. The next slice has a sample rate of 0, which gives no usable duration. Both must
    // still produce a note of at least one tick.
    auto tiny = slice (makeSample (10), 41);
    auto rateless = slice (makeSample (100, 0.0), 42);
    inst.zones = { empty, tiny, rateless, slice (makeSample (44100), 43) };

    const auto mb = smp::sliceMidiBytes (inst, 0, 120.0);
    juce::MemoryInputStream in (mb, false);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));

    const auto& seq = *midi.getTrack (0);
    double lastTime = 0.0;
    int notes = 0;

    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto& m = seq.getEventPointer (i)->message;
        EXPECT_GE (m.getTimeStamp(), lastTime);
        lastTime = m.getTimeStamp();

        if (m.isNoteOn())
        {
            ++notes;
            const auto off = seq.getIndexOfMatchingKeyUp (i);
            // The index is -1 when no note-off matches, so this has to stop the test before the
            // index is used.
            ASSERT_GT (off, i);
            EXPECT_GT (seq.getEventTime (off), m.getTimeStamp());
        }
    }

    EXPECT_EQ (notes, 4);
    EXPECT_EQ (lastTime, 1919.0);   // the last slice lasts just over a second: 1920.4 ticks, less one
}

TEST (SliceMidi, NothingUsableWritesNothing)
{
    TempFolder tmp { "morvin-midi" };
    const auto file = tmp.dir.getChildFile ("old.mid");
    ASSERT_TRUE (file.replaceWithText ("old"));

    smp::Instrument inst;
    inst.zones = { slice (makeSample (100, 44100.0, true), 36), slice (nullptr, 37), slice (makeSample (100), 38, 3) };

    EXPECT_FALSE (smp::exportSliceMidi (inst, 0, 120.0, file));
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_FALSE (smp::exportSliceMidi (smp::Instrument(), 0, 120.0, file));
    EXPECT_EQ (file.loadFileAsString(), "old");
}

TEST (SliceMidi, AFailedWriteKeepsTheOldFile)
{
    TempFolder tmp { "morvin-midi" };
    // The target's name is legal, but the temporary file beside it would be too long.
    const auto file = tmp.dir.getChildFile (juce::String::repeatedString ("m", 246) + ".mid");
    ASSERT_TRUE (file.appendText ("old"));

    smp::Instrument inst;
    // With one usable slice, a false result can only come from the write, not from having nothing
    // to export.
    inst.zones = { slice (makeSample (100), 36) };

    EXPECT_FALSE (smp::exportSliceMidi (inst, 0, 120.0, file));
    EXPECT_EQ (file.loadFileAsString(), "old");
}
