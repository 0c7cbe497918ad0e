/*
 * Writes small audio files into temporary folders, loads them through the processor's sample() or
 * loadAll(), and checks the audio, metadata and cache entries that come back. The helpers compare
 * buffers, look into the cache under its lock, and patch or cut files on disk so that headers
 * disagree with contents. A sample marked missing holds no audio, so tests assert on that flag
 * before they compare sound. Most tests use a processor and folder of their own, so cache counts
 * start from zero and file names cannot clash between tests. The cache purge runs on a timer, so
 * it can act just where a test dispatches the message loop.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using morvin_test::makeAudio;
using morvin_test::writeWav;

namespace
{
    // Gives the largest absolute difference over the first `channels` by `frames` samples. Both
    // buffers must be at least that large, since nothing here checks their sizes. Zero channels or
    // frames give 0, which would pass any tolerance, so callers check the counts themselves.
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int frames)
    {
        float worst = 0.0f;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return worst;
    }

    // Takes cacheLock for the read, because other threads may be inserting into the map. The count
    // is a snapshot that may be out of date once the lock is released.
    size_t cacheSize (SampleQuarnProcessor& p)
    {
        const juce::ScopedLock sl (p.cacheLock);
        return p.sampleCache.size();
    }

    // Looks for the exact path text without loading anything or taking a reference to the sample,
    // so polling with it does not keep an entry alive.
    bool cached (SampleQuarnProcessor& p, const juce::String& path)
    {
        const juce::ScopedLock sl (p.cacheLock);
        return p.sampleCache.count (path) > 0;
    }

    // Overwrites four bytes at offset `at`, lowest byte first, and leaves the file's length
    // unchanged: 0x7ffffff0 is stored as f0 ff ff 7f. The file must already hold at least `at` + 4
    // bytes.
    void setIntLE (juce::File f, juce::int64 at, juce::uint32 value)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        auto* p = static_cast<juce::uint8*> (data.getData()) + at;

        for (int k = 0; k < 4; ++k)
            p[k] = (juce::uint8) (value >> (8 * k));

        f.replaceWithData (data.getData(), data.getSize());
    }

    // Where the body of a WAV file's chunk starts.
    juce::int64 wavChunk (const juce::File& f, const char* id)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        const auto* b = static_cast<const char*> (data.getData());

        // The first 12 bytes are the RIFF tag, the total size and the WAVE tag. Each chunk then
        // has a 4-byte id and a 4-byte size before its body. With a 16-byte format chunk first,
        // the next header is at 12 + 8 + 16 = 36 and its body at 44.
        for (size_t pos = 12; pos + 8 <= data.getSize();)
        {
            const auto size = (juce::uint32) juce::ByteOrder::littleEndianInt (b + pos + 4);

            if (std::memcmp (b + pos, id, 4) == 0)
                return (juce::int64) pos + 8;

            // Chunk bodies are padded to an even length and the stored size leaves the pad byte
            // out. A body of 5 bytes moves the position by 8 + 5 + 1 = 14; without the last term
            // all later ids would be read one byte off.
            pos += 8 + size + (size & 1);
        }

        // No chunk has this id, or a claimed size led past the end of the data.
        return -1;
    }

    // Keeps the first `bytes` bytes and leaves the header fields as they were, which is what makes
    // the header claim too much. `bytes` must not exceed the file's size, because that many are
    // copied out of the loaded block.
    void truncateTo (juce::File f, juce::int64 bytes)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        f.replaceWithData (data.getData(), (size_t) bytes);
    }
}

TEST (SampleLoader, ReadsEveryListedFormat)
{
    morvin_test::TempFolder tmp { "loader-formats" };
    SampleQuarnProcessor p;
    const auto stereo = makeAudio (2, 6000);

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // `tolerance` is the largest error allowed per sample. One 16-bit step is 1/32768, about
    // 3.1e-5, so 1e-4 allows some three steps. Ogg Vorbis is lossy and needs a far wider limit.
    // The mixed-case extensions check that the format is found whatever the case.
    struct Case { const char* file; juce::AudioFormat* format; int bits; float tolerance; };
    const Case cases[] {
        { "a.wav", &wav, 16, 1.0e-4f },
        { "b.WAV", &wav, 24, 1.0e-6f },
        { "c.bwf", &wav, 32, 1.0e-7f },
        { "d.aif", &aiff, 16, 1.0e-4f },
        { "e.aiff", &aiff, 24, 1.0e-6f },
        { "f.flac", &flac, 16, 1.0e-4f },
        { "g.Flac", &flac, 24, 1.0e-6f },
        { "h.ogg", &ogg, 16, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = tmp.dir.getChildFile (c.file);
        // The last argument is the quality index, which is set for Ogg Vorbis alone. The lossless
        // formats are described by their bit depth and pass 0.
        ASSERT_TRUE (morvin_test::writeAudio (*c.format, file, stereo, 44100.0, c.bits, {}, c.format == &ogg ? 5 : 0));

        const auto s = p.sample (file.getFullPathName());
        // A placeholder has no frames, so going on to compare buffers would read outside its
        // audio.
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->channels(), 2);
        EXPECT_EQ (s->frames(), 6000);
        EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);
        EXPECT_EQ (s->name, file.getFileNameWithoutExtension());
        EXPECT_EQ (s->path, file.getFullPathName());
        EXPECT_LT (maxDifference (s->buffer, stereo, 2, 6000), c.tolerance);
        EXPECT_FALSE (s->peakMax.empty());  // analysed
    }

    // Wave64, integer and float, mono and stereo.
    for (const bool asFloat : { false, true })
    {
        // The two rounds differ in more than sample type: float is written mono and integer in
        // stereo, and the capital letters in the second extension test its case as well. Float
        // data should come back almost exactly, hence the tighter limit below.
        const auto file = tmp.dir.getChildFile (asFloat ? "w-float.w64" : "w-int.W64");
        const auto audio = makeAudio (asFloat ? 1 : 2, 5000);
        ASSERT_TRUE (morvin_test::writeW64 (file, audio, 48000, asFloat));

        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->channels(), audio.getNumChannels());
        EXPECT_EQ (s->frames(), 5000);
        EXPECT_DOUBLE_EQ (s->sampleRate, 48000.0);
        EXPECT_LT (maxDifference (s->buffer, audio, audio.getNumChannels(), 5000), asFloat ? 1.0e-7f : 1.0e-4f);
    }

    // MP3: a quarter second of 440 Hz.
    const auto mp3 = tmp.dir.getChildFile ("tone.mp3");
    ASSERT_TRUE (juce::File (MORVIN_TEST_DATA).getChildFile ("tone440.mp3").copyFileTo (mp3));
    const auto s = p.sample (mp3.getFullPathName());
    ASSERT_FALSE (s->missing);
    EXPECT_EQ (s->channels(), 1);
    EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);
    // A quarter second at 44100 Hz is 11025 frames. MP3 is coded in blocks of 1152 samples and
    // encoders add padding at the ends, so the decoded length can differ by a few blocks.
    EXPECT_NEAR (s->frames(), 11025, 2500);
    // Pitch is measured in MIDI note numbers, where 440 Hz is 69. The margin is three tenths of a
    // semitone.
    EXPECT_NEAR (s->pitch, 69.0f, 0.3f);
}

// Loads the same audio once as Wave64 and once as WAV, both written by sox, and expects identical
// samples. This catches a mistake that the test suite's own Wave64 writer and the loader might
// share.
TEST (SampleLoader, Wave64MatchesAnIndependentWriter)
{
    const auto sox = juce::File ("/usr/bin/sox");

    // scripts/setup.sh installs it, so that this test always runs.
    ASSERT_TRUE (sox.existsAsFile()) << "sox is not installed: run scripts/setup.sh";

    morvin_test::TempFolder tmp { "loader-w64" };
    SampleQuarnProcessor p;

    for (const char* bits : { "16", "24", "32" })
    {
        SCOPED_TRACE (bits);
        const auto w64 = tmp.dir.getChildFile (juce::String ("t") + bits + ".w64");
        const auto wav = tmp.dir.getChildFile (juce::String ("t") + bits + ".wav");

        // A WAV file from sox, then the same data moved into a Wave64 file.
        for (const auto& args : { juce::StringArray { "-n", "-r", "48000", "-c", "2", "-b", bits, wav.getFullPathName(),
                                                      "synth", "0.1", "sine", "440", "sine", "660" },
                                  juce::StringArray { wav.getFullPathName(), w64.getFullPathName() } })
        {
            // The -D option turns off sox's dither. Dither adds random low-level noise, and the
            // exact comparison at the end needs the second command to carry the samples over
            // unchanged.
            juce::StringArray command { sox.getFullPathName(), "-D" };
            command.addArray (args);
            juce::ChildProcess proc;
            ASSERT_TRUE (proc.start (command));
            // Waits up to ten seconds. The exit code has to be checked as well, because a process
            // that starts can still fail to write its file.
            proc.waitForProcessToFinish (10000);
            ASSERT_EQ (proc.getExitCode(), 0u);
        }

        const auto a = p.sample (w64.getFullPathName());
        const auto b = p.sample (wav.getFullPathName());
        ASSERT_FALSE (a->missing);
        ASSERT_FALSE (b->missing);
        // 0.1 s at 48000 Hz is 4800 frames. Both lengths are asserted since maxDifference reads
        // that many from each buffer.
        ASSERT_EQ (a->frames(), 4800);
        ASSERT_EQ (b->frames(), 4800);
        EXPECT_EQ (a->channels(), 2);
        EXPECT_DOUBLE_EQ (a->sampleRate, 48000.0);
        // Both files hold the same integers, so no tolerance is needed: any difference means the
        // two formats are decoded or scaled differently.
        EXPECT_EQ (maxDifference (a->buffer, b->buffer, 2, 4800), 0.0f);
    }
}

TEST (SampleLoader, Wave64FramesWiderThanTheReadScratch)
{
    // 9000 channels of 16 bits: one frame holds more bytes than a usual read.
    morvin_test::TempFolder tmp { "loader-w64-wide" };
    // One frame takes 9000 x 2 = 18000 bytes, so a reader that fills a fixed buffer with whole
    // frames has to cope with a frame that does not fit.
    juce::AudioBuffer<float> audio (9000, 6);
    audio.clear();

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // These fractions need few bits, so 16-bit storage holds them without rounding: 1/16 is
        // 2048 of 32768. The first two channels get different signs and sizes so that a swap would
        // show.
        audio.setSample (0, i, (float) (i + 1) / 16.0f);
        audio.setSample (1, i, -(float) (i + 1) / 32.0f);
        // A loud value in the last channel. If the reader stepped by the wrong frame width, it
        // could turn up in the channels that are kept.
        audio.setSample (8999, i, 0.75f);
    }

    const auto file = tmp.dir.getChildFile ("wide.w64");
    ASSERT_TRUE (morvin_test::writeW64 (file, audio, 44100, false));

    SampleQuarnProcessor p;
    const auto s = p.sample (file.getFullPathName());
    ASSERT_FALSE (s->missing);
    // All but the first two of the 9000 channels are dropped.
    ASSERT_EQ (s->channels(), 2);
    ASSERT_EQ (s->frames(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (s->buffer.getSample (0, i), (float) (i + 1) / 16.0f) << i;
        EXPECT_FLOAT_EQ (s->buffer.getSample (1, i), -(float) (i + 1) / 32.0f) << i;
    }
}

TEST (SampleLoader, RootNoteAndLoopFromTheSamplerChunk)
{
    morvin_test::TempFolder tmp { "loader-meta" };
    SampleQuarnProcessor p;
    const auto audio = makeAudio (1, 5000);

    // `ls` and `le` are written to the file and `le` names the loop's last frame. The wanted end
    // is one past it, so 1000 to 1016 becomes 1000 to 1017. -1 stands for no root or no loop. A
    // length of 17 frames is accepted and 16 is refused, and an end of 4999 is the last that fits
    // 5000 frames. A refused loop leaves the root note in place, and a root above 127 is clamped.
    struct Case { const char* what; bool withChunk; int root, ls, le; int wantRoot, wantStart, wantEnd; };
    const Case cases[] {
        { "no chunk", false, 0, -1, -1, -1, -1, -1 },
        { "root only", true, 64, -1, -1, 64, -1, -1 },
        { "root above 127", true, 200, -1, -1, 127, -1, -1 },
        { "loop one frame too short", true, 60, 1000, 1015, 60, -1, -1 },
        { "shortest loop", true, 60, 1000, 1016, 60, 1000, 1017 },
        { "loop to the last frame", true, 61, 0, 4999, 61, 0, 5000 },
        { "loop ending past the audio", true, 62, 100, 5000, 62, -1, -1 },
        { "loop end before start", true, 63, 3000, 2000, 63, -1, -1 },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case gets a new file name, so that none can be answered from the cache entry of an
        // earlier one.
        const auto file = tmp.dir.getChildFile ("m" + juce::String (n++) + ".wav");
        ASSERT_TRUE (writeWav (file, audio, 44100.0, 16, c.withChunk ? morvin_test::samplerChunk (c.root, c.ls, c.le)
                                                                     : juce::StringPairArray()));
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->rootNote, c.wantRoot);
        EXPECT_EQ (s->loopStart, c.wantStart);
        EXPECT_EQ (s->loopEnd, c.wantEnd);
    }
}

TEST (SampleLoader, KeepsTheFirstTwoOfThreeChannels)
{
    morvin_test::TempFolder tmp { "loader-channels" };
    SampleQuarnProcessor p;
    const auto audio = makeAudio (3, 3000);
    const auto file = tmp.dir.getChildFile ("three.wav");
    ASSERT_TRUE (writeWav (file, audio, 44100.0, 24));

    const auto s = p.sample (file.getFullPathName());
    ASSERT_FALSE (s->missing);
    ASSERT_EQ (s->channels(), 2);
    // Compares just the two channels that were kept. Their agreement shows that the third was left
    // out and not mixed into them.
    EXPECT_LT (maxDifference (s->buffer, audio, 2, 3000), 1.0e-6f);
}

TEST (SampleLoader, CutsLongFilesAt1200Seconds)
{
    // 1300 s at a low rate keeps the test small; the cut is rate x 1200 frames.
    morvin_test::TempFolder tmp { "loader-long" };
    SampleQuarnProcessor p;
    const auto file = tmp.dir.getChildFile ("long.wav");
    // 1300 x 1000 = 1.3 million mono frames of one byte each, about 1.3 MB. The loader should keep
    // 1200 x 1000 of them and drop the last 100000.
    ASSERT_TRUE (writeWav (file, makeAudio (1, 1300 * 1000, [] (int, int i) { return (i % 100) / 200.0f; }), 1000.0, 8));

    const auto s = p.sample (file.getFullPathName());
    ASSERT_FALSE (s->missing);
    EXPECT_EQ (s->frames(), 1200 * 1000);
}

TEST (SampleLoader, HeadersClaimingMoreThanTheFileHoldsGiveWhatItHolds)
{
    morvin_test::TempFolder tmp { "loader-lies" };
    SampleQuarnProcessor p;
    const auto audio = makeAudio (1, 10000);

    {
        // A download cut short: the data chunk still claims 10000 frames.
        const auto file = tmp.dir.getChildFile ("cut.wav");
        ASSERT_TRUE (writeWav (file, audio));
        // Mono 16-bit audio takes two bytes a frame, so this leaves 6000 of the 10000 frames
        // behind the header.
        truncateTo (file, wavChunk (file, "data") + 2 * 6000);
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->frames(), 6000);
        EXPECT_LT (maxDifference (s->buffer, audio, 1, 6000), 1.0e-4f);
    }
    {
        // A data size of nearly 2 GB in a 20 kB file.
        const auto file = tmp.dir.getChildFile ("huge-claim.wav");
        ASSERT_TRUE (writeWav (file, audio));
        const auto data = wavChunk (file, "data");
        ASSERT_GT (data, 0);
        // The chunk's size field is the four bytes just before its body, hence `data` - 4.
        setIntLE (file, data - 4, 0x7ffffff0u);
        // The RIFF size at byte 4 counts everything after the first 8 bytes: the headers up to the
        // body, less 8, plus the claimed body. Raising both fields keeps them consistent with each
        // other, so just the file's real length contradicts them.
        setIntLE (file, 4, 0x7ffffff0u + (juce::uint32) data - 8);
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->frames(), 10000);
    }
    {
        const auto file = tmp.dir.getChildFile ("cut.aiff");
        juce::AiffAudioFormat aiff;
        ASSERT_TRUE (morvin_test::writeAudio (aiff, file, audio));
        // Cuts 4000 two-byte frames off the end and leaves 10000 - 4000 = 6000, which relies on
        // the audio being the last thing in the file.
        truncateTo (file, file.getSize() - 2 * 4000);
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->frames(), 6000);
        EXPECT_LT (maxDifference (s->buffer, audio, 1, 6000), 1.0e-4f);
    }
    {
        const auto file = tmp.dir.getChildFile ("cut.w64");
        ASSERT_TRUE (morvin_test::writeW64 (file, audio, 44100, false));
        // Takes away 3000 frames of two bytes each, leaving 7000.
        truncateTo (file, file.getSize() - 2 * 3000);
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->frames(), 7000);
    }

    juce::FlacAudioFormat flac;
    const auto second = makeAudio (1, 44100);
    {
        // The stream header says 50 million frames (36 bits from byte 21 on).
        const auto file = tmp.dir.getChildFile ("claim.flac");
        ASSERT_TRUE (morvin_test::writeAudio (flac, file, second));
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        auto* b = static_cast<juce::uint8*> (data.getData());
        const juce::uint64 claimed = 50000000;
        const juce::uint64 stored = ((juce::uint64) (b[21] & 0x0f) << 32) | ((juce::uint64) b[22] << 24)
                                  | ((juce::uint64) b[23] << 16) | ((juce::uint64) b[24] << 8) | b[25];
        // Confirms that these bits really are the frame count before they are overwritten. If the
        // writer laid out its header differently, the patch would damage some other field and the
        // test would prove nothing.
        ASSERT_EQ (stored, 44100u);
        // The upper four bits of byte 21 belong to the neighbouring field and must survive.
        // 50000000 is 0x02faf080, so the lower four bits become 0 and the next four bytes 02, fa,
        // f0 and 80.
        b[21] = (juce::uint8) ((b[21] & 0xf0) | (claimed >> 32));
        b[22] = (juce::uint8) (claimed >> 24);
        b[23] = (juce::uint8) (claimed >> 16);
        b[24] = (juce::uint8) (claimed >> 8);
        b[25] = (juce::uint8) claimed;
        file.replaceWithData (data.getData(), data.getSize());

        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->frames(), 44100);
        EXPECT_LT (maxDifference (s->buffer, second, 1, 44100), 1.0e-4f);
    }
    {
        // So small that the decoder takes it all in with the header, so that
        // it is never seen to run dry: the silence it pads with ends the read.
        const auto file = tmp.dir.getChildFile ("tiny-claim.flac");
        const auto tiny = makeAudio (1, 1000);
        ASSERT_TRUE (morvin_test::writeAudio (flac, file, tiny));
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // Guards the premise of this block: a larger file would not be taken in together with its
        // header and would test the same path as the one above.
        ASSERT_LT (data.getSize(), 4096u);
        auto* b = static_cast<juce::uint8*> (data.getData());
        const juce::uint64 claimed = 50000000;
        b[21] = (juce::uint8) ((b[21] & 0xf0) | (claimed >> 32));
        b[22] = (juce::uint8) (claimed >> 24);
        b[23] = (juce::uint8) (claimed >> 16);
        b[24] = (juce::uint8) (claimed >> 8);
        b[25] = (juce::uint8) claimed;
        file.replaceWithData (data.getData(), data.getSize());

        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        // Exactly the real frames are expected, so the padding must not be counted as audio.
        EXPECT_EQ (s->frames(), 1000);
        EXPECT_LT (maxDifference (s->buffer, tiny, 1, 1000), 1.0e-4f);
    }
    {
        const auto file = tmp.dir.getChildFile ("cut.flac");
        ASSERT_TRUE (morvin_test::writeAudio (flac, file, second));
        truncateTo (file, file.getSize() / 2);
        const auto s = p.sample (file.getFullPathName());
        ASSERT_FALSE (s->missing);
        // FLAC frames vary in size, so half the bytes do not give a predictable number of frames.
        // The test asks for a good part of the audio and no more than was written.
        EXPECT_GT (s->frames(), 10000);
        EXPECT_LE (s->frames(), 44100);
    }
}

TEST (SampleLoader, PlaceholdersForWhatCannotBeRead)
{
    morvin_test::TempFolder tmp { "loader-bad" };
    SampleQuarnProcessor p;

    tmp.dir.getChildFile ("text.wav").replaceWithText ("not audio at all");
    tmp.dir.getChildFile ("text.mp3").replaceWithText ("not audio either");
    // Starts with the right four-byte tag and then turns to junk, so a check of the tag alone
    // would accept it. The next two files also repeat the start of their format's tag.
    tmp.dir.getChildFile ("noise.flac").replaceWithText (juce::String::repeatedString ("fLaC?", 300));
    tmp.dir.getChildFile ("noise.ogg").replaceWithText (juce::String::repeatedString ("OggS", 300));
    tmp.dir.getChildFile ("noise.w64").replaceWithText (juce::String::repeatedString ("riff", 300));
    tmp.dir.getChildFile ("notes.txt").replaceWithText ("hello");
    tmp.make ("empty.wav");
    // Makes "folder.wav" a folder, to check that a name with an audio extension is not enough.
    tmp.make ("folder.wav/inside.wav");
    // A well-formed file without a single frame is treated like an unreadable one.
    ASSERT_TRUE (writeWav (tmp.dir.getChildFile ("no-frames.wav"), juce::AudioBuffer<float> (1, 0)));

    struct Case { juce::String path; juce::String name; };
    const auto at = [&tmp] (const char* f) { return tmp.dir.getChildFile (f).getFullPathName(); };
    // Absolute paths and those starting with "~/" give a name without folder and extension. Other
    // texts, such as relative paths or "Factory:pluck", are kept whole as the name.
    const Case cases[] {
        { at ("missing.wav"), "missing" },
        { at ("text.wav"), "text" },
        { at ("text.mp3"), "text" },
        { at ("noise.flac"), "noise" },
        { at ("noise.ogg"), "noise" },
        { at ("noise.w64"), "noise" },
        { at ("notes.txt"), "notes" },
        { at ("empty.wav"), "empty" },
        { at ("folder.wav"), "folder" },
        { at ("no-frames.wav"), "no-frames" },
        { "~/no such file.wav", "no such file" },
        { "relative/kick.wav", "relative/kick.wav" },
        { "kick.wav", "kick.wav" },
        { "", "" },
        { "Factory:pluck", "Factory:pluck" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto s = p.sample (c.path);
        ASSERT_NE (s, nullptr);
        EXPECT_TRUE (s->missing);
        // The path stays as it was asked for, even with "~/" in front. A successful load replaces
        // that form by the full path, as the cache key test shows.
        EXPECT_EQ (s->path, c.path);
        EXPECT_EQ (s->name, c.name);
        // A placeholder still has one channel and a usual sample rate, and -1 or 0 in the fields
        // that analysis would otherwise fill.
        EXPECT_EQ (s->channels(), 1);
        EXPECT_EQ (s->frames(), 0);
        EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);
        EXPECT_EQ (s->pitch, -1.0f);
        EXPECT_EQ (s->pitchConf, 0.0f);
        EXPECT_EQ (s->rootNote, -1);
        EXPECT_EQ (s->loopStart, -1);
        EXPECT_EQ (s->loopEnd, -1);
        EXPECT_EQ (s->bpm, 0.0f);
        EXPECT_TRUE (s->hits.empty());
        EXPECT_TRUE (s->peakMin.empty());
        EXPECT_TRUE (s->peakMax.empty());
    }

    EXPECT_EQ (cacheSize (p), 0u);

    // Not cached: a file that turns up is read at the next request.
    const auto later = tmp.dir.getChildFile ("missing.wav");
    ASSERT_TRUE (writeWav (later, makeAudio (1, 500)));
    EXPECT_FALSE (p.sample (later.getFullPathName())->missing);
}

// Asks for one file under two spellings. Each text is a key of its own, so the file is read twice
// and held as two samples with equal audio.
TEST (SampleLoader, CacheKeysArePathTextsAsAsked)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The file has to sit in the user's real home folder for "~/" to reach it, so its name is made
    // unique to avoid touching a file already there.
    const auto name = "loader-" + juce::Uuid().toString() + ".wav";
    const auto file = home.getChildFile (name);
    ASSERT_TRUE (writeWav (file, makeAudio (1, 800)));

    {
        SampleQuarnProcessor p;
        const auto full = p.sample (file.getFullPathName());
        const auto again = p.sample (file.getFullPathName());
        const auto viaHome = p.sample ("~/" + name);

        ASSERT_FALSE (full->missing);
        EXPECT_EQ (full.get(), again.get());
        ASSERT_FALSE (viaHome->missing);
        EXPECT_NE (viaHome.get(), full.get());
        EXPECT_EQ (viaHome->path, file.getFullPathName());
        EXPECT_LT (maxDifference (viaHome->buffer, full->buffer, 1, 800), 1.0e-9f);
        // One entry for the full path, asked for twice, and one for the "~/" form.
        EXPECT_EQ (cacheSize (p), 2u);

        // Built-in sounds asked for by path are cached like files.
        const auto pluck = p.sample ("factory:pluck:48");
        EXPECT_EQ (pluck.get(), p.sample ("factory:pluck:48").get());
        EXPECT_FALSE (pluck->missing);
        EXPECT_EQ (pluck->rootNote, 48);
        // Note 48 is called C2, which is the naming in which middle C, note 60, is C3.
        EXPECT_EQ (pluck->name, "Pluck C2");
    }

    // No temporary folder cleans up here, so the file is removed by hand once the processor in the
    // inner scope is gone.
    file.deleteFile();
}

TEST (SampleLoader, AFileRewrittenOnDiskIsReadAgain)
{
    // A sound re-exported under the same name, longer or of the same length
    // (then only its modification time tells), while zones still hold the
    // first one. One file alone goes through sample(), six through the list
    // loader's shared path.
    morvin_test::TempFolder tmp { "loader-rewritten" };
    // Makes a sine generator of the given level. The inner function holds its own copy of `level`,
    // because it is used after the outer call has returned.
    const auto tone = [] (float level) { return [level] (int, int i) { return level * std::sin ((float) i * 0.05f); }; };

    struct Case { const char* name; int files; int framesAfter; };
    const Case cases[] { { "longer", 1, 1500 }, { "same-length", 1, 1000 }, { "list", 6, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SampleQuarnProcessor p;
        juce::StringArray paths;

        for (int i = 0; i < c.files; ++i)
        {
            const auto f = tmp.dir.getChildFile (juce::String (c.name) + juce::String (i) + ".wav");
            ASSERT_TRUE (writeWav (f, makeAudio (1, 1000, tone (0.25f))));
            paths.add (f.getFullPathName());
        }

        // Reads through one of the two entry points and returns a list either way, so the checks
        // below serve both.
        const auto read = [&] { return c.files == 1 ? std::vector<smp::SamplePtr> { p.sample (paths[0]) }
                                                    : p.loadAll (paths, nullptr); };
        // This list is held to the end of the round. It keeps the old samples alive, so a new
        // sample cannot reuse an old address and the pointer comparisons stay meaningful.
        const auto first = read();
        ASSERT_EQ ((int) first.size(), c.files);
        EXPECT_EQ (read()[0].get(), first[0].get()) << "an unchanged file is shared";

        for (const auto& path : paths)
        {
            const juce::File f (path);
            const auto before = f.getLastModificationTime();
            ASSERT_TRUE (writeWav (f, makeAudio (1, c.framesAfter, tone (0.5f))));
            // As a re-export a while later: the file's time moves on even
            // where the clock that stamps files has not ticked yet.
            f.setLastModificationTime (before + juce::RelativeTime::seconds (2.0));
        }

        const auto second = read();
        ASSERT_EQ ((int) second.size(), c.files);

        for (int i = 0; i < c.files; ++i)
        {
            EXPECT_NE (second[(size_t) i].get(), first[(size_t) i].get()) << i;
            EXPECT_EQ (second[(size_t) i]->frames(), c.framesAfter) << i;
            // At frame 31 the sine's argument is 1.55, close to its peak, so the value is near 0.5
            // after the rewrite and near 0.25 before it. The two are far apart compared with the
            // tolerance.
            EXPECT_NEAR (second[(size_t) i]->buffer.getSample (0, 31), 0.5f * std::sin (31 * 0.05f), 1.0e-3f) << i;
            // What held the old sample still has the old sound.
            EXPECT_NEAR (first[(size_t) i]->buffer.getSample (0, 31), 0.25f * std::sin (31 * 0.05f), 1.0e-3f) << i;
        }

        // The new reading replaced the entry and is shared from now on.
        EXPECT_EQ (cacheSize (p), (size_t) c.files);
        EXPECT_EQ (read()[0].get(), second[0].get());
    }
}

TEST (SampleLoader, TimerPurgesEntriesNothingElseHolds)
{
    morvin_test::TempFolder tmp { "loader-purge" };
    SampleQuarnProcessor p;
    const auto kept = tmp.dir.getChildFile ("kept.wav");
    const auto dropped = tmp.dir.getChildFile ("dropped.wav");
    ASSERT_TRUE (writeWav (kept, makeAudio (1, 300)));
    ASSERT_TRUE (writeWav (dropped, makeAudio (1, 300)));

    // Holding the returned pointer is what protects this entry. The next call drops its result,
    // which leaves the cache as the sole owner of the other sample.
    const auto held = p.sample (kept.getFullPathName());
    p.sample (dropped.getFullPathName());
    ASSERT_EQ (cacheSize (p), 2u);

    // The one-second timer purges; the cap only guards against a hang.
    for (int i = 0; i < 6000 && cached (p, dropped.getFullPathName()); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (cached (p, kept.getFullPathName()));
    EXPECT_FALSE (cached (p, dropped.getFullPathName()));
    // The same address shows that the entry stayed throughout and was not purged and read again.
    EXPECT_EQ (p.sample (kept.getFullPathName()).get(), held.get());
}

TEST (SampleLoader, TwoThreadsShareTheCache)
{
    morvin_test::TempFolder tmp { "loader-threads" };
    SampleQuarnProcessor p;
    juce::StringArray paths;

    for (int i = 0; i < 24; ++i)
    {
        const auto f = tmp.dir.getChildFile ("s" + juce::String (i) + ".wav");
        // Lengths run from 2000 to 2023 frames, so each file is a different size and 2000 is a
        // lower bound for all of them.
        ASSERT_TRUE (writeWav (f, makeAudio (1, 2000 + i)));
        paths.add (f.getFullPathName());
    }

    // The workers count failures in an atomic and leave the assertion to the main thread after
    // both have ended.
    std::atomic<int> bad { 0 };
    auto work = [&]
    {
        for (const auto& path : paths)
        {
            const auto s = p.sample (path);
            if (s->missing || s->frames() < 2000)
                ++bad;
        }
    };

    // Both threads walk the same list in the same order, so they tend to ask for the same path at
    // nearly the same moment, when neither may have stored it yet.
    std::thread a (work), b (work);
    a.join();
    b.join();

    EXPECT_EQ (bad.load(), 0);
    // One entry per file, although each was asked for twice. The main thread does not dispatch
    // messages in this test, so the purge timer cannot remove these unheld samples before the
    // count.
    EXPECT_EQ (cacheSize (p), 24u);
}
