#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/AudioChunks.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

// WAV and AIFF files put together chunk by chunk, each with the size it
// claims, read through the sample loader.

namespace
{
    using Bytes = std::vector<juce::uint8>;

    struct Chunk
    {
        const char* id;
        Bytes body;
        juce::int64 claimed = -1;   // the size written in the header; -1 the body's
        bool padded = true;         // false: an odd body with no pad byte after it
    };

    void le16 (Bytes& b, int v) { for (int k = 0; k < 2; ++k) b.push_back ((juce::uint8) (v >> (8 * k))); }
    void le32 (Bytes& b, juce::uint32 v) { for (int k = 0; k < 4; ++k) b.push_back ((juce::uint8) (v >> (8 * k))); }
    void le64 (Bytes& b, juce::uint64 v) { for (int k = 0; k < 8; ++k) b.push_back ((juce::uint8) (v >> (8 * k))); }
    void be16 (Bytes& b, int v) { for (int k = 1; k >= 0; --k) b.push_back ((juce::uint8) (v >> (8 * k))); }
    void be32 (Bytes& b, juce::uint32 v) { for (int k = 3; k >= 0; --k) b.push_back ((juce::uint8) (v >> (8 * k))); }
    void text (Bytes& b, const char* s) { for (; *s != 0; ++s) b.push_back ((juce::uint8) *s); }

    Bytes fmt (int channels, juce::uint32 rate = 44100, int bits = 16, juce::uint32 bytesPerSecond = 0)
    {
        Bytes b;
        le16 (b, 1);
        le16 (b, channels);
        le32 (b, rate);
        le32 (b, bytesPerSecond != 0 ? bytesPerSecond : rate * (juce::uint32) (channels * bits / 8));
        le16 (b, channels * bits / 8);
        le16 (b, bits);
        return b;
    }

    Bytes extensibleFmt (int channels, juce::uint32 mask, int bits = 16)
    {
        Bytes b;
        le16 (b, 0xfffe);
        le16 (b, channels);
        le32 (b, 44100);
        le32 (b, 44100u * (juce::uint32) (channels * bits / 8));
        le16 (b, channels * bits / 8);
        le16 (b, bits);
        le16 (b, 22);
        le16 (b, bits);
        le32 (b, mask);
        const juce::uint8 pcm[16] { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        b.insert (b.end(), pcm, pcm + 16);
        return b;
    }

    // 16-bit frames that are never silent.
    Bytes pcm (int channels, int frames)
    {
        Bytes b;

        for (int i = 0; i < frames * channels; ++i)
            le16 (b, 1000 + (i % 500));

        return b;
    }

    // 24-bit mono frames of the same values as pcm() gives.
    Bytes pcm24 (int frames)
    {
        Bytes b;

        for (int i = 0; i < frames; ++i)
            for (int k = 0; k < 3; ++k)
                b.push_back ((juce::uint8) (((1000 + i % 500) << 8) >> (8 * k)));

        return b;
    }

    // The value the reader gives for mono frame i of pcm(), pcm24() or ssnd().
    float frameValue (int i) { return (float) (1000 + i % 500) / 32768.0f; }

    // A sampler chunk with root `root` that claims `claimedLoops` and holds `heldLoops`.
    Bytes smpl (int root, juce::uint32 claimedLoops, int heldLoops)
    {
        Bytes b;

        for (juce::uint32 v : { 0u, 0u, 22675u, (juce::uint32) root, 0u, 0u, 0u, claimedLoops, 0u })
            le32 (b, v);

        for (int i = 0; i < heldLoops; ++i)
            for (juce::uint32 v : { (juce::uint32) i, 0u, 100u, 400u, 0u, 0u })
                le32 (b, v);

        return b;
    }

    Bytes riff (const std::vector<Chunk>& chunks)
    {
        Bytes b;

        for (const auto& c : chunks)
        {
            text (b, c.id);
            le32 (b, (juce::uint32) (c.claimed >= 0 ? c.claimed : (juce::int64) c.body.size()));
            b.insert (b.end(), c.body.begin(), c.body.end());

            if ((c.body.size() & 1) != 0 && &c != &chunks.back() && c.padded)
                b.push_back (0);
        }

        Bytes file;
        text (file, "RIFF");
        le32 (file, (juce::uint32) b.size() + 4);
        text (file, "WAVE");
        file.insert (file.end(), b.begin(), b.end());
        return file;
    }

    // An RF64 file whose "ds64" chunk gives `dataSize` for 1000 mono frames.
    Bytes rf64 (juce::uint64 dataSize)
    {
        const auto audio = pcm (1, 1000);
        const auto format = fmt (1);
        Bytes b;
        text (b, "RF64");
        le32 (b, 0xffffffffu);
        text (b, "WAVE");
        text (b, "ds64");
        le32 (b, 28);
        le64 (b, 4 + 36 + 8 + format.size() + 8 + audio.size());
        le64 (b, dataSize);
        le64 (b, 1000);
        le32 (b, 0);
        text (b, "fmt ");
        le32 (b, (juce::uint32) format.size());
        b.insert (b.end(), format.begin(), format.end());
        text (b, "data");
        le32 (b, 0xffffffffu);
        b.insert (b.end(), audio.begin(), audio.end());
        return b;
    }

    // 44100 as the 80-bit extended float of an AIFF "COMM" chunk.
    Bytes comm (int channels, juce::uint32 frames, int bits = 16)
    {
        Bytes b;
        be16 (b, channels);
        be32 (b, frames);
        be16 (b, bits);
        const juce::uint8 rate[10] { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        b.insert (b.end(), rate, rate + 10);
        return b;
    }

    // The data's offset as written, with that many bytes before the frames
    // when it is small.
    Bytes ssnd (juce::uint32 offset, int frames)
    {
        Bytes b;
        be32 (b, offset);
        be32 (b, 0);
        b.insert (b.end(), offset < 64 ? offset : 0, 0);

        for (int i = 0; i < frames; ++i)
            be16 (b, 1000 + (i % 500));

        return b;
    }

    // AIFF markers: identifier, position and name each.
    struct Marker { int id; juce::uint32 position; const char* name; };

    Bytes mark (const std::vector<Marker>& markers)
    {
        Bytes b;
        be16 (b, (int) markers.size());

        for (const auto& m : markers)
        {
            be16 (b, m.id);
            be32 (b, m.position);
            const auto length = std::strlen (m.name);
            b.push_back ((juce::uint8) length);
            text (b, m.name);

            if ((length & 1) == 0)
                b.push_back (0);   // the name's count byte and text take an even number
        }

        return b;
    }

    // An AIFF instrument chunk with a sustain loop of `loopType` between two
    // markers, and no release loop.
    Bytes inst (int root, int loopType, int startMarker, int endMarker)
    {
        Bytes b { (juce::uint8) root, 0, 0, 127, 1, 127 };
        be16 (b, 0);

        for (int v : { loopType, startMarker, endMarker, 0, 0, 0 })
            be16 (b, v);

        return b;
    }

    // A marker or comment chunk's count of 65535 with no room for any: the
    // framework's AIFF reader once read on past the chunk for each.
    const Bytes countsAll { 0xff, 0xff };

    Bytes aiff (const std::vector<Chunk>& chunks)
    {
        Bytes b;

        for (const auto& c : chunks)
        {
            text (b, c.id);
            be32 (b, (juce::uint32) (c.claimed >= 0 ? c.claimed : (juce::int64) c.body.size()));
            b.insert (b.end(), c.body.begin(), c.body.end());

            if ((b.size() & 1) != 0 && &c != &chunks.back())
                b.push_back (0);
        }

        Bytes file;
        text (file, "FORM");
        be32 (file, (juce::uint32) b.size() + 4);
        text (file, "AIFF");
        file.insert (file.end(), b.begin(), b.end());
        return file;
    }

    Bytes xmlChunkText (const char* xml)
    {
        Bytes b;
        text (b, xml);
        return b;
    }

    // A list of cue labels: one well formed, then `empty` whose length
    // leaves no room for the cue number they must hold.
    Bytes cueLabels (int empty)
    {
        Bytes b;
        text (b, "adtl");
        text (b, "labl");
        le32 (b, 8);
        le32 (b, 1);
        text (b, "ab");
        le16 (b, 0);

        for (int i = 0; i < empty; ++i)
        {
            text (b, "labl");
            le32 (b, 0);
        }

        return b;
    }
}

TEST (AudioChunks, FilesWhoseChunksDoNotAddUpAreRefused)
{
    morvin_test::TempFolder tmp { "chunks" };
    SampleQuarnProcessor p;
    const auto audio = pcm (1, 1000);

    struct Case { const char* name; Bytes file; int frames; int root; };
    const Case cases[] {
        { "plain.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio } }), 1000, -1 },
        { "sampler.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "smpl", smpl (64, 1, 1) } }), 1000, 64 },
        { "sampler-first.wav", riff ({ { "fmt ", fmt (1) }, { "smpl", smpl (62, 0, 0) }, { "data", audio } }), 1000, 62 },
        // More loops claimed than the chunk holds, by one or by a billion.
        { "loops-short.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "smpl", smpl (64, 2, 1) } }), 0, -1 },
        { "loops-huge.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "smpl", smpl (64, 50000000, 1) } }), 0, -1 },
        // Chunks that claim more than the file holds: after the sound they are
        // left out, before it the file is refused.
        { "smpl-past-end.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "smpl", smpl (64, 1, 1), 1200000000 } }), 1000, -1 },
        { "list-past-end.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "LIST", xmlChunkText ("INFO"), 5000 } }), 1000, -1 },
        { "fmt-past-end.wav", riff ({ { "fmt ", fmt (1), 0xf6000010 } }), 0, -1 },
        // A last chunk of odd size may lack only its pad byte.
        { "odd-last.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "note", xmlChunkText ("abc") } }), 1000, -1 },
        // Sample data cut short still gives what the file holds.
        { "data-cut.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio, 100000 } }), 1000, -1 },
        // A rate of -1 with more than 64 bits would make the framework divide
        // the smallest int by -1.
        { "rate-minus-one.wav", riff ({ { "fmt ", fmt (1, 0xffffffffu, 72, 0x80000000u) }, { "data", audio } }), 0, -1 },
        { "rate-zero.wav", riff ({ { "fmt ", fmt (1, 0) }, { "data", audio } }), 0, -1 },
        // Extensible formats: the channel count decides, not the mask.
        { "extensible.wav", riff ({ { "fmt ", extensibleFmt (2, 3) }, { "data", pcm (2, 1000) } }), 1000, -1 },
        { "mask-every-bit.wav", riff ({ { "fmt ", extensibleFmt (2, 0xffffffffu) }, { "data", pcm (2, 1000) } }), 1000, -1 },
        { "mask-top-bit.wav", riff ({ { "fmt ", extensibleFmt (2, 0x80000000u) }, { "data", pcm (2, 1000) } }), 1000, -1 },
        { "mask-six-of-two.wav", riff ({ { "fmt ", extensibleFmt (2, 0x3f) }, { "data", pcm (2, 1000) } }), 1000, -1 },
        { "channels-200.wav", riff ({ { "fmt ", extensibleFmt (200, 0) }, { "data", pcm (200, 10) } }), 0, -1 },
        // Frames the readers cannot take: samples of 12 bits come back
        // unwritten, and a frame wider than the readers' buffer never moves
        // them on.
        { "bits-12.wav", riff ({ { "fmt ", fmt (1, 44100, 12) }, { "data", audio } }), 0, -1 },
        { "bits-0.wav", riff ({ { "fmt ", fmt (1, 44100, 0, 88200) }, { "data", audio } }), 0, -1 },
        { "channels-0.wav", riff ({ { "fmt ", fmt (0) }, { "data", audio } }), 0, -1 },
        { "frame-6000-bytes.wav", riff ({ { "fmt ", fmt (2000, 44100, 24) }, { "data", pcm (3000, 2) } }), 0, -1 },
        { "frame-5760-bytes.wav", riff ({ { "fmt ", fmt (1440, 44100, 32) }, { "data", pcm (2880, 2) } }), 2, -1 },
        // Cue labels are skipped, and what follows them is still read.
        { "cue-labels.wav", riff ({ { "fmt ", fmt (1) }, { "data", audio }, { "LIST", cueLabels (3000) },
                                    { "smpl", smpl (67, 0, 0) } }), 1000, 67 },
        // XML chunks never reach the framework's parser, so a hostile one costs nothing.
        { "axml.wav", riff ({ { "fmt ", fmt (1) }, { "axml", xmlChunkText ("<r>a<?x?>b</r>") }, { "data", audio },
                              { "iXML", xmlChunkText ("<BWFXML>a<?x?>b</BWFXML>") }, { "smpl", smpl (66, 0, 0) } }), 1000, 66 },
        // RF64: the 64-bit data size must be one a position can be added to.
        { "rf64.wav", rf64 (2000), 1000, -1 },
        { "rf64-huge.wav", rf64 (0x7fffffffffffffffull), 0, -1 },
        // AIFF.
        { "plain.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0, 1000) } }), 1000, -1 },
        { "offset.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (6, 1000) } }), 1000, -1 },
        { "offset-negative.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0x80000000u, 0) } }), 0, -1 },
        { "mark-past-end.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "MARK", xmlChunkText ("\xff\xff"), 90000 },
                                        { "SSND", ssnd (0, 1000) } }), 0, -1 },
        // An empty marker chunk, whose count the reader takes from the next chunk's name.
        { "mark-empty.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "MARK", {} }, { "SSND", ssnd (0, 1000) } }), 0, -1 },
        { "ssnd-cut.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0, 600), 1000 * 2 + 8 } }), 600, -1 },
        // Four-bit samples make frames of no bytes, which the reader divides
        // by; the format may come after the data.
        { "bits-4-after-data.aiff", aiff ({ { "SSND", ssnd (0, 1000) }, { "COMM", comm (1, 1000, 4) } }), 0, -1 },
        { "bits-12.aiff", aiff ({ { "COMM", comm (1, 1000, 12) }, { "SSND", ssnd (0, 1000) } }), 0, -1 },
        { "channels-negative.aiff", aiff ({ { "COMM", comm (-1, 1000) }, { "SSND", ssnd (0, 1000) } }), 0, -1 },
        { "frame-5764-bytes.aiff", aiff ({ { "COMM", comm (1441, 1, 32) }, { "SSND", ssnd (0, 2882) } }), 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.file.data(), c.file.size()));

        const auto s = p.sample (file.getFullPathName());
        EXPECT_EQ (s->missing, c.frames == 0);
        EXPECT_EQ (s->frames(), c.frames);
        EXPECT_EQ (s->rootNote, c.root);

        if (c.frames > 0)
        {
            EXPECT_NE (s->buffer.getSample (0, c.frames - 1), 0.0f);
        }
    }
}

TEST (AudioChunks, SoundRootAndLoopAreReadPastOddOrHostileChunks)
{
    morvin_test::TempFolder tmp { "chunks-read" };
    SampleQuarnProcessor p;
    const auto odd = pcm24 (1001);
    Bytes id3;
    text (id3, "ID3");
    id3.insert (id3.end(), 17, 0);

    // The framework's own AIFF writer, markers and instrument chunk included.
    juce::StringPairArray written;

    for (const auto& [key, value] : { std::pair { "MidiUnityNote", "59" }, { "NumCuePoints", "2" },
                                      { "Cue0Identifier", "1" }, { "Cue0Offset", "200" },
                                      { "Cue1Identifier", "2" }, { "Cue1Offset", "800" },
                                      { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" } })
        written.set (key, value);

    const auto writtenFile = tmp.dir.getChildFile ("written.aiff");
    juce::AiffAudioFormat aiffFormat;
    ASSERT_TRUE (morvin_test::writeAudio (aiffFormat, writtenFile, morvin_test::makeAudio (1, 1000, [] (int, int i) { return frameValue (i); }),
                                          44100.0, 16, written));
    juce::MemoryBlock writtenBytes;
    ASSERT_TRUE (writtenFile.loadFileAsData (writtenBytes));

    struct Case { const char* name; Bytes file; int frames; int root; int loopStart; int loopEnd; };
    const Case cases[] {
        // Odd sample data with no pad byte after it, as a common writer leaves
        // it: what follows is read where it starts.
        { "odd-unpadded.wav", riff ({ { "fmt ", extensibleFmt (1, 4, 24) }, { "fact", { 0xe9, 3, 0, 0 } },
                                      { "prv1", Bytes (24, 7) }, { "prv2", Bytes (300, 9) }, { "data", odd, -1, false },
                                      { "id3 ", id3 } }), 1001, -1, -1, -1 },
        { "odd-unpadded-smpl.wav", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd, -1, false }, { "smpl", smpl (61, 1, 1) } }),
          1001, 61, 100, 401 },
        { "odd-padded-smpl.wav", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd }, { "smpl", smpl (61, 1, 1) } }),
          1001, 61, 100, 401 },
        // What the reader is shown in place of the file's stays on its chunk.
        { "odd-unpadded-cue-labels.wav", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd, -1, false }, { "LIST", cueLabels (3000) },
                                                 { "smpl", smpl (67, 0, 0) } }), 1001, 67, -1, -1 },
        { "odd-unpadded-smpl-past-end.wav", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd, -1, false },
                                                    { "smpl", smpl (64, 1, 1), 1200000000 } }), 1001, -1, -1, -1 },
        { "odd-padded-smpl-past-end.wav", riff ({ { "fmt ", extensibleFmt (1, 4, 24) }, { "data", odd }, { "smpl", smpl (64, 1, 1), 5000 } }),
          1001, -1, -1, -1 },
        // Marker and comment chunks that count more than they hold are read
        // as holding none; the rest is still read.
        { "counts-all.aiff", aiff ({ { "MARK", countsAll }, { "COMM", comm (1, 1000) }, { "COMT", countsAll }, { "SSND", ssnd (0, 1000) },
                                     { "MARK", countsAll }, { "INST", inst (65, 1, 1, 2) } }), 1000, 65, -1, -1 },
        { "counts-all-short.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0, 1000) }, { "MARK", { 0x80 } },
                                           { "INST", inst (66, 0, 0, 0) } }), 1000, 66, -1, -1 },
        // Loops: the instrument chunk's sustain loop between two markers, the
        // end marker one past the loop's last frame.
        { "loop.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0, 1000) },
                               { "MARK", mark ({ { 1, 100, "loop start" }, { 2, 500, "end" } }) }, { "INST", inst (57, 1, 1, 2) } }),
          1000, 57, 100, 500 },
        { "loop-marks-after.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "INST", inst (58, 2, 7, 3) }, { "SSND", ssnd (0, 1000) },
                                           { "MARK", mark ({ { 3, 1000, "" }, { 7, 0, "a" } }) } }), 1000, 58, 0, 1000 },
        { "no-loop.aiff", aiff ({ { "COMM", comm (1, 1000) }, { "SSND", ssnd (0, 1000) },
                                  { "MARK", mark ({ { 1, 100, "a" }, { 2, 500, "b" } }) }, { "INST", inst (57, 0, 1, 2) } }),
          1000, 57, -1, -1 },
        { "written.aiff", Bytes (static_cast<const juce::uint8*> (writtenBytes.getData()),
                                 static_cast<const juce::uint8*> (writtenBytes.getData()) + writtenBytes.getSize()),
          1000, 59, 200, 800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.file.data(), c.file.size()));

        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        ASSERT_EQ (s->frames(), c.frames);
        EXPECT_EQ (s->buffer.getSample (0, c.frames - 1), frameValue (c.frames - 1));
        EXPECT_EQ (s->rootNote, c.root);
        EXPECT_EQ (s->loopStart, c.loopStart);
        EXPECT_EQ (s->loopEnd, c.loopEnd);
    }
}

TEST (AudioChunks, TheWavReaderIsShownTheChunksTheCheckWalked)
{
    // The file as the reader is shown it: a zero where the pad byte is
    // missing, the patches over that.
    const auto shown = [] (const Bytes& file, const smp::ChunkCheck& check)
    {
        auto b = file;

        if (check.padAt >= 0)
            b.insert (b.begin() + check.padAt, 0);

        for (const auto& patch : check.patches)
            for (int k = 0; k < 4; ++k)
                if (patch.at + k < (juce::int64) b.size())
                    b[(size_t) (patch.at + k)] = (juce::uint8) patch.bytes[k];

        return b;
    };

    // The chunk names the framework's WAV reader steps through, always over a pad.
    const auto names = [] (const Bytes& b)
    {
        std::string list;

        for (size_t pos = 12; pos + 8 <= b.size();)
        {
            const auto size = juce::ByteOrder::littleEndianInt (b.data() + pos + 4);
            list += std::string (reinterpret_cast<const char*> (b.data() + pos), 4) + "|";
            pos += 8 + (size_t) size + (size & 1);
        }

        return list;
    };

    const auto odd = pcm24 (1001);

    struct Case { const char* name; Bytes file; const char* names; };
    const Case cases[] {
        { "unpadded", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd, -1, false }, { "LIST", cueLabels (2) },
                              { "axml", xmlChunkText ("<a/>") }, { "smpl", smpl (60, 0, 0) } }),
          "fmt |data|JUNK|JUNK|smpl|" },
        { "padded", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd }, { "LIST", cueLabels (2) }, { "smpl", smpl (60, 0, 0) } }),
          "fmt |data|JUNK|smpl|" },
        { "unpadded-past-end", riff ({ { "fmt ", fmt (1, 44100, 24) }, { "data", odd, -1, false }, { "LIST", cueLabels (2) },
                                       { "smpl", smpl (60, 0, 0), 5000 } }),
          "fmt |data|JUNK|JUNK|" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream in (c.file.data(), c.file.size(), false);
        const auto check = smp::checkChunks (in, smp::AudioContainer::wav);
        ASSERT_TRUE (check.sound);
        EXPECT_EQ (names (shown (c.file, check)), c.names);
    }
}

TEST (AudioChunks, AFileNamedForAnotherFormatIsReadByWhatItHolds)
{
    morvin_test::TempFolder tmp { "chunks-named" };
    SampleQuarnProcessor p;
    const auto audio = morvin_test::makeAudio (2, 3000);

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiffFormat;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case { const char* name; juce::AudioFormat* format; };
    const Case cases[] {
        { "aiff-named.wav", &aiffFormat },
        { "wav-named.aiff", &wav },
        { "flac-named.wav", &flac },
        { "ogg-named.flac", &ogg },
        { "w64-named.wav", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);

        if (c.format != nullptr)
            ASSERT_TRUE (morvin_test::writeAudio (*c.format, file, audio, 44100.0, 16, {}, c.format == &ogg ? 5 : 0));
        else
            ASSERT_TRUE (morvin_test::writeW64 (file, audio, 44100, false));

        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->channels(), 2);
        EXPECT_EQ (s->frames(), 3000);
        EXPECT_EQ (s->name, file.getFileNameWithoutExtension());
    }

    // MPEG audio under another name.
    const auto mp3 = tmp.dir.getChildFile ("mp3-named.wav");
    ASSERT_TRUE (juce::File (MORVIN_TEST_DATA).getChildFile ("tone440.mp3").copyFileTo (mp3));
    EXPECT_FALSE (p.sample (mp3.getFullPathName())->missing);

    // Bytes that announce nothing stay unread, whatever their name.
    const auto junk = tmp.dir.getChildFile ("junk.aiff");
    junk.replaceWithText (juce::String::repeatedString ("no audio ", 400));
    EXPECT_TRUE (p.sample (junk.getFullPathName())->missing);
}

TEST (AudioChunks, OnlyRegularFilesAreRead)
{
    // A named pipe blocks the first open or read until something writes to it.
    SampleQuarnProcessor p;
    morvin_test::TempFolder tmp { "chunks-fifo" };
    const auto fifo = tmp.dir.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (p.sample (fifo.getFullPathName())->missing);
}
