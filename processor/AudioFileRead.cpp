#include "processor/AudioFileRead.h"

#include "processor/AiffLoop.h"
#include "processor/AudioChunks.h"
#include "processor/Mp3AudioFormat.h"
#include "processor/Wave64AudioFormat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace smp
{

namespace
{
    // The framework's buffer takes an int frame count and rounds it up a little.
    constexpr juce::int64 maxBufferFrames = std::numeric_limits<int>::max() - 64;

    // Tells when a decoder ran out of data: a read that gave nothing, or the
    // question whether the end was reached answered yes. Shows the reader the
    // patched bytes in place of the file's, and a zero byte at `padAt` where
    // the file lacks one (each later byte of the file one further on).
    class WatchedStream : public juce::InputStream
    {
    public:
        WatchedStream (std::unique_ptr<juce::InputStream> source, std::vector<BytePatch> bytePatches, juce::int64 padAt)
            : inner (std::move (source)), patches (std::move (bytePatches)), pad (padAt)
        {
            std::sort (patches.begin(), patches.end(), [] (const BytePatch& a, const BytePatch& b) { return a.at < b.at; });
        }

        juce::int64 getTotalLength() override
        {
            const auto length = inner->getTotalLength();
            return pad >= 0 && length > pad ? length + 1 : length;
        }

        juce::int64 getPosition() override { return inner->getPosition() + (pastPad ? 1 : 0); }

        bool setPosition (juce::int64 pos) override
        {
            pastPad = pad >= 0 && pos > pad;
            return inner->setPosition (pastPad ? pos - 1 : pos);
        }

        bool isExhausted() override
        {
            const bool end = getPosition() >= getTotalLength();
            dry = dry || end;
            return end;
        }

        int read (void* dest, int bytes) override
        {
            auto* out = static_cast<char*> (dest);
            const auto from = getPosition();
            int got = 0;

            if (! pastPad && pad >= from && pad < from + bytes)
            {
                const int before = (int) (pad - from);
                got = std::max (0, inner->read (out, before));

                if (got == before)
                {
                    out[got++] = 0;
                    pastPad = true;
                    got += std::max (0, inner->read (out + got, bytes - got));
                }
            }
            else
            {
                got = inner->read (dest, bytes);
            }

            if (bytes > 0 && got <= 0)
                dry = true;

            // Only the patches this read covers: a file may hold many thousands.
            auto patch = std::lower_bound (patches.begin(), patches.end(), from - 3,
                                           [] (const BytePatch& p, juce::int64 at) { return p.at < at; });

            for (; patch != patches.end() && patch->at < from + got; ++patch)
            {
                for (int k = 0; k < 4; ++k)
                {
                    const auto i = patch->at + k - from;

                    if (i >= 0 && i < got)
                        out[i] = patch->bytes[k];
                }
            }

            return got;
        }

        bool dry = false;

    private:
        std::unique_ptr<juce::InputStream> inner;
        std::vector<BytePatch> patches;
        juce::int64 pad;
        bool pastPad = false;
    };

    struct Opened
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        WatchedStream* stream = nullptr;    // owned by the reader
        bool compressed = false;
        bool aiff = false;                  // made by the framework's AIFF reader
        juce::int64 dataStart = -1;         // uncompressed data only, -1 unknown
    };

    // Only a regular file can be read to its end: a device or named pipe
    // may never give an end, or block the first read for ever.
    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    // The formats that take the file's extension, in registration order; when
    // none of them makes a reader, those that take the extension of what the
    // file's first bytes announce (an AIFF file named ".wav" is not rare).
    Opened openReader (const juce::AudioFormatManager& formats, const juce::File& file)
    {
        Opened o;
        juce::FileInputStream probe (file);

        if (probe.failedToOpen())
            return o;

        const auto container = containerOf (probe);
        const auto check = checkChunks (probe, container);

        if (! check.sound)
            return o;

        const auto contentName = juce::File ("/content" + extensionOf (container));
        std::vector<juce::AudioFormat*> tried;

        for (const bool byContent : { false, true })
        {
            if (byContent && extensionOf (container).isEmpty())
                break;

            for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            {
                auto* format = formats.getKnownFormat (i);

                if (format == nullptr || ! format->canHandleFile (byContent ? contentName : file)
                    || std::find (tried.begin(), tried.end(), format) != tried.end())
                    continue;

                tried.push_back (format);
                auto in = std::make_unique<juce::FileInputStream> (file);

                if (in->failedToOpen())
                    return o;

                const bool wav = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr;
                const bool aiff = dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;

                // What the check found holds for the reader that walks the chunks as it did.
                const bool checked = (wav && container == AudioContainer::wav) || (aiff && container == AudioContainer::aiff);

                auto stream = std::make_unique<WatchedStream> (std::move (in), checked ? check.patches : std::vector<BytePatch>(),
                                                               checked ? check.padAt : -1);
                o.compressed = format->isCompressed();
                o.aiff = aiff;
                o.dataStart = checked ? check.dataStart : -1;

                auto* raw = stream.get();
                o.reader.reset (format->createReaderFor (stream.release(), true));

                if (o.reader != nullptr)
                {
                    o.stream = raw;
                    return o;
                }
            }
        }

        return o;
    }

    // Uncompressed data: the frames the file holds bound the header's claim.
    bool readWhole (juce::AudioFormatReader& reader, juce::int64 frames, int channels, juce::AudioBuffer<float>& out)
    {
        // Cleared, so that frames a reader leaves unwritten are silence.
        out.setSize (channels, (int) frames, false, true);
        return reader.read (out.getArrayOfWritePointers(), channels, 0, (int) frames);
    }

    // The end of [from, to) with its silent tail dropped, at least `from`.
    juce::int64 withoutSilentTail (const juce::AudioBuffer<float>& b, int channels, juce::int64 from, juce::int64 to)
    {
        while (to > from)
        {
            bool silent = true;

            for (int c = 0; c < channels; ++c)
                silent = silent && b.getSample (c, (int) to - 1) == 0.0f;

            if (! silent)
                break;

            --to;
        }

        return to;
    }

    // One past the last frame of [from, to) that is not silent, or `from`.
    juce::int64 endOfSound (const juce::AudioBuffer<float>& b, int channels, juce::int64 from, juce::int64 to)
    {
        for (auto i = to; i > from; --i)
            for (int c = 0; c < channels; ++c)
                if (b.getSample (c, (int) i - 1) != 0.0f)
                    return i;

        return from;
    }

    // Compressed data: a lying header cannot be found out before decoding, so
    // the buffer grows as the decoder gives audio. A decoder that gives up,
    // or ran dry more than `slack` frames before the claimed end, has nothing
    // more to give: the zeros it filled in are dropped. A decoder that took in
    // the whole file before reading began cannot be seen to run dry; for it a
    // long run of digital silence (`silentRun` frames, far longer than any
    // pause in a sample) says the same.
    bool readGrowing (juce::AudioFormatReader& reader, WatchedStream& stream, juce::int64 frames,
                      int channels, juce::AudioBuffer<float>& out)
    {
        constexpr int piece = 1 << 16;
        constexpr juce::int64 slack = 1 << 17;
        constexpr juce::int64 silentRun = 1 << 21;

        juce::AudioBuffer<float> grow (channels, (int) juce::jmin (frames, (juce::int64) piece));
        juce::int64 used = 0, dryFrom = -1, sound = 0;
        const bool takenInBefore = stream.getPosition() >= stream.getTotalLength();
        stream.dry = false;

        while (used < frames)
        {
            const int n = (int) juce::jmin ((juce::int64) piece, frames - used);

            if (used + n > grow.getNumSamples())
                grow.setSize (channels, (int) juce::jmin (frames, juce::jmax (used + n, (juce::int64) grow.getNumSamples() * 2)),
                              true, false, false);

            float* dest[2] { grow.getWritePointer (0, (int) used), channels > 1 ? grow.getWritePointer (1, (int) used) : nullptr };
            const bool ok = reader.read (dest, channels, used, n);
            used += n;

            if (stream.dry && dryFrom < 0)
                dryFrom = used - n;

            if (! ok)
            {
                used = withoutSilentTail (grow, channels, dryFrom >= 0 ? dryFrom : used - n, used);
                break;
            }

            if (dryFrom >= 0 && used - dryFrom > slack && used < frames)
            {
                used = withoutSilentTail (grow, channels, dryFrom, used);
                break;
            }

            if (const auto end = endOfSound (grow, channels, used - n, used); end > used - n)
                sound = end;

            if (takenInBefore && used - sound > silentRun && used < frames)
            {
                used = sound;
                break;
            }
        }

        if (used < 1)
            return false;

        if (used == grow.getNumSamples())
        {
            out = std::move (grow);
            return true;
        }

        // Keep no spare room: the sample lives as long as anything plays it.
        out.setSize (channels, (int) used);

        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, 0, grow, c, 0, (int) used);

        return true;
    }
} // namespace

void registerReaders (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    formats.registerFormat (new Mp3AudioFormat(), false);
    formats.registerFormat (new Wave64AudioFormat(), false);
}

void applyMetadata (const juce::StringPairArray& values, SampleData& sample)
{
    const auto& keys = values.getAllKeys();

    if (keys.contains ("MidiUnityNote"))
        sample.rootNote = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, values["MidiUnityNote"].getLargeIntValue());

    if (values["NumSampleLoops"].getLargeIntValue() > 0)
    {
        const auto s = values["Loop0Start"].getLargeIntValue();
        const auto e = values["Loop0End"].getLargeIntValue();

        if (s >= 0 && e >= s + 16 && e < sample.frames())
        {
            sample.loopStart = (int) s;
            sample.loopEnd = (int) e + 1;
        }
    }
}

std::unique_ptr<SampleData> readAudioFile (const juce::AudioFormatManager& formats, const juce::File& file)
{
    try
    {
        if (! isRegularFile (file))
            return {};

        auto opened = openReader (formats, file);

        if (opened.reader == nullptr)
            return {};

        auto& reader = *opened.reader;
        const double rate = reader.sampleRate;

        if (! (rate > 0.0) || ! std::isfinite (rate))
            return {};

        const int channels = reader.numChannels >= 2 ? 2 : 1;
        auto frames = juce::jmin (reader.lengthInSamples, maxBufferFrames);
        frames = juce::jmin (frames, (juce::int64) juce::jmin ((double) maxBufferFrames, std::floor (rate * maxSampleSeconds)));

        if (! opened.compressed)
        {
            const auto bytesPerFrame = juce::jmax ((juce::int64) 1, (juce::int64) reader.numChannels * reader.bitsPerSample / 8);
            const auto total = opened.stream->getTotalLength();
            const auto start = opened.dataStart >= 0 ? opened.dataStart : 0;
            frames = juce::jmin (frames, juce::jmax ((juce::int64) 0, total - start) / bytesPerFrame);
        }

        if (frames < 1)
            return {};

        auto s = std::make_unique<SampleData>();
        const bool ok = opened.compressed ? readGrowing (reader, *opened.stream, frames, channels, s->buffer)
                                          : readWhole (reader, frames, channels, s->buffer);

        if (! ok)
            return {};

        s->sampleRate = rate;
        s->name = file.getFileNameWithoutExtension();
        s->path = file.getFullPathName();
        s->missing = false;
        applyMetadata (opened.aiff ? withAiffLoop (reader.metadataValues) : reader.metadataValues, *s);
        return s;
    }
    catch (const std::exception&)
    {
        // Out of memory for a huge file, or a reader that gave up: no sample.
        return {};
    }
}

} // namespace smp
