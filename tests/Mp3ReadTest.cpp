#include "AudioFixtures.h"
#include "TempFolder.h"
#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// MPEG audio made by an independent encoder (lame), read back through the
// sample loader and compared with the same program's own decoding.

namespace
{
    const juce::File lame ("/usr/bin/lame");

    bool runLame (const juce::File& from, const juce::File& to, const juce::StringArray& options)
    {
        juce::StringArray command { lame.getFullPathName(), "--quiet" };
        command.addArray (options);
        command.add (from.getFullPathName());
        command.add (to.getFullPathName());

        juce::ChildProcess proc;
        return proc.start (command) && proc.waitForProcessToFinish (30000) && proc.getExitCode() == 0;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, int ca, const juce::AudioBuffer<float>& b, int cb)
    {
        float worst = 0.0f;
        const int n = std::min (a.getNumSamples(), b.getNumSamples());

        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (a.getSample (ca, i) - b.getSample (cb, i)));

        return worst;
    }
}

TEST (Mp3Read, DecodesWhatAnIndependentEncoderWrote)
{
    if (! lame.existsAsFile())
        GTEST_SKIP() << "lame is not installed";

    morvin_test::TempFolder tmp { "mp3" };
    SampleQuarnProcessor p;

    // Left 220 Hz, right 440 Hz, one second.
    const auto source = morvin_test::makeAudio (2, 44100);
    const auto wav = tmp.dir.getChildFile ("source.wav");
    ASSERT_TRUE (morvin_test::writeWav (wav, source));

    struct Case { const char* name; juce::StringArray options; int channels; };
    const Case cases[] {
        { "cbr.mp3", { "-b", "192" }, 2 },
        { "vbr.mp3", { "-V", "2" }, 2 },
        { "mono.mp3", { "-m", "m", "-b", "128" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto mp3 = tmp.dir.getChildFile (c.name);
        ASSERT_TRUE (runLame (wav, mp3, c.options));

        const auto s = p.sample (mp3.getFullPathName());
        ASSERT_FALSE (s->missing);
        EXPECT_EQ (s->channels(), c.channels);
        EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);

        // The encoder's delay and padding are left out: exactly the source's length.
        EXPECT_EQ (s->frames(), 44100);

        // Sample for sample what the encoder's own decoder makes of the file
        // (16-bit, so within a few steps of 1/32768).
        const auto decoded = tmp.dir.getChildFile (juce::String (c.name) + ".wav");
        ASSERT_TRUE (runLame (mp3, decoded, { "--decode" }));
        const auto reference = p.sample (decoded.getFullPathName());
        ASSERT_FALSE (reference->missing);
        ASSERT_EQ (reference->frames(), 44100);

        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_LT (maxDifference (s->buffer, ch, reference->buffer, ch), 4.0f / 32768.0f) << ch;

        // Stereo stays two channels: each follows its own source channel.
        if (c.channels == 2)
        {
            EXPECT_LT (maxDifference (s->buffer, 0, source, 0), 0.1f);
            EXPECT_GT (maxDifference (s->buffer, 0, source, 1), 0.5f);
        }
    }
}

TEST (Mp3Read, CutAndStapledFilesGiveTheirFirstWholeStream)
{
    if (! lame.existsAsFile())
        GTEST_SKIP() << "lame is not installed";

    morvin_test::TempFolder tmp { "mp3-cut" };
    SampleQuarnProcessor p;

    const auto wav = tmp.dir.getChildFile ("source.wav");
    ASSERT_TRUE (morvin_test::writeWav (wav, morvin_test::makeAudio (1, 44100)));
    const auto whole = tmp.dir.getChildFile ("whole.mp3");
    ASSERT_TRUE (runLame (wav, whole, { "-b", "128" }));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));

    // A download cut in half gives about half, without a silent tail.
    const auto cut = tmp.dir.getChildFile ("cut.mp3");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto half = p.sample (cut.getFullPathName());
    ASSERT_FALSE (half->missing);
    EXPECT_NEAR (half->frames(), 22050, 2000);
    EXPECT_NE (half->buffer.getSample (0, half->frames() - 1), 0.0f);

    // A second stream at another rate stapled on: decoding ends where it starts.
    const auto lowWav = tmp.dir.getChildFile ("low.wav");
    ASSERT_TRUE (morvin_test::writeWav (lowWav, morvin_test::makeAudio (1, 22050), 22050.0));
    const auto low = tmp.dir.getChildFile ("low.mp3");
    ASSERT_TRUE (runLame (lowWav, low, { "-b", "64" }));

    juce::MemoryBlock stapled (bytes);
    juce::MemoryBlock lowBytes;
    ASSERT_TRUE (low.loadFileAsData (lowBytes));
    stapled.append (lowBytes.getData(), lowBytes.getSize());
    const auto both = tmp.dir.getChildFile ("both.mp3");
    ASSERT_TRUE (both.replaceWithData (stapled.getData(), stapled.getSize()));

    const auto s = p.sample (both.getFullPathName());
    ASSERT_FALSE (s->missing);
    EXPECT_DOUBLE_EQ (s->sampleRate, 44100.0);
    EXPECT_EQ (s->frames(), 44100);
}
