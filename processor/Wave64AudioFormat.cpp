/*
 * Turns a chunked file into a float sample reader. Creating a reader walks the chunks once, and
 * the reader counts as valid only if a data chunk turns up after a format chunk that can be
 * decoded. Sample reads then seek into that data, fetch whole frames into a scratch buffer and
 * spread them over the channel buffers. The frame layout found while parsing drives these later
 * reads, so they make sense only on a valid reader. Stream position and scratch buffer are shared
 * by the reads, which therefore must not overlap.
 */
#include "processor/Wave64AudioFormat.h"

#include <cstring>
#include <vector>

namespace smp
{

namespace
{
    using Guid = std::array<juce::uint8, 16>;

    // The chunk names: the four letters, then a fixed tail ("riff" has its own).
    constexpr Guid riffGuid { 'r', 'i', 'f', 'f', 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };
    constexpr Guid waveGuid { 'w', 'a', 'v', 'e', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
    constexpr Guid fmtGuid  { 'f', 'm', 't', ' ', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
    constexpr Guid dataGuid { 'd', 'a', 't', 'a', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };

    constexpr int headerBytes = 24;     // GUID and 64-bit size, counted in the size

    // A short read fails and may leave g partly filled, so callers give up without looking at it.
    bool readGuid (juce::InputStream& in, Guid& g)
    {
        return in.read (g.data(), 16) == 16;
    }

    enum class Encoding { none, pcm, float32, float64 };

    class Reader : public juce::AudioFormatReader
    {
    public:
        explicit Reader (juce::InputStream* source) : juce::AudioFormatReader (source, "Wave64 file")
        {
            // Makes the framework take the int buffers it passes in as float ones; convert writes
            // floats for integer PCM too.
            usesFloatingPointData = true;

            // Sizes come from the file and may be anything, so positions are
            // unsigned and every sum is checked against the file's length.
            using u64 = juce::uint64;
            // A negative length becomes 0 and no chunk is parsed; cast straight to unsigned it
            // would look enormous.
            const auto total = (u64) juce::jmax ((juce::int64) 0, input->getTotalLength());
            Guid g {};

            if (! readGuid (*input, g) || g != riffGuid)
                return;

            input->readInt64();

            if (! readGuid (*input, g) || g != waveGuid)
                return;

            bool haveFormat = false;

            while ((u64) input->getPosition() + headerBytes <= total)
            {
                const auto chunkStart = (u64) input->getPosition();

                if (! readGuid (*input, g))
                    return;

                const auto size = (u64) input->readInt64();

                // The size counts its own header, so less than 24 is malformed. A size of 0 would
                // also make `next` equal chunkStart, and the loop would parse the same chunk for
                // ever.
                if (size < headerBytes)
                    return;

                // Compared by subtraction because chunkStart + size could wrap round. The loop
                // condition keeps chunkStart below total, so the difference can't. With total 1000
                // and chunkStart 40, a size of 5000 exceeds 960 and the body ends at 1000.
                const bool pastEnd = size > total - chunkStart;
                const auto bodyEnd = pastEnd ? total : chunkStart + size;
                const auto bodyStart = (u64) input->getPosition();

                if (g == fmtGuid)
                {
                    haveFormat = readFormat ((juce::int64) (bodyEnd - bodyStart));
                }
                else if (g == dataGuid)
                {
                    // Without a format the frame size is unknown and the data can't be measured.
                    if (! haveFormat)
                        return;

                    dataStart = (juce::int64) bodyStart;
                    // The division drops an incomplete last frame: 1003 bytes at 4 per frame give
                    // 250.
                    lengthInSamples = (juce::int64) ((bodyEnd - bodyStart) / (u64) frameBytes);
                    valid = true;
                    return;
                }

                // Chunks start on 8-byte boundaries; nothing follows one that
                // runs past the end.
                if (pastEnd)
                    return;

                // Counted from the chunk's start, so it doesn't matter how much of the body was
                // read. A chunk at 40 with size 42 is padded to 48, and the next starts at 88.
                const auto next = chunkStart + ((size + 7) & ~(u64) 7);

                if (next >= total || ! input->setPosition ((juce::int64) next))
                    return;
            }
        }

        bool valid = false;

        bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int numSamples) override
        {
            // Zeroes what lies past the end and lowers numSamples to what remains, which is 0 or
            // less for a request wholly outside.
            clearSamplesBeyondAvailableLength (dest, numDest, destOffset, start, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            if (! input->setPosition (dataStart + start * frameBytes))
                return false;

            // A frame may be wider than the usual scratch size (many channels,
            // or a block alignment padded far beyond them): room for one at least.
            const int scratchBytes = juce::jmax (16384, frameBytes);

            if (scratch.size() < (size_t) scratchBytes)
                scratch.resize ((size_t) scratchBytes);

            // At least 1, as the scratch holds a whole frame; 4-byte frames give 4096.
            const int framesPerRead = scratchBytes / frameBytes;

            while (numSamples > 0)
            {
                const int wanted = juce::jmin (framesPerRead, numSamples);
                const int got = input->read (scratch.data(), wanted * frameBytes) / frameBytes;

                if (got <= 0)
                {
                    // When the stream gives no further whole frame, the rest becomes silence and
                    // the call still succeeds. Channels the caller doesn't want are null.
                    for (int c = 0; c < numDest; ++c)
                        if (dest[c] != nullptr)
                            juce::zeromem (dest[c] + destOffset, (size_t) numSamples * sizeof (int));

                    return true;
                }

                convert (dest, numDest, destOffset, scratch.data(), got);
                destOffset += got;
                numSamples -= got;
            }

            return true;
        }

    private:
        // Expects the stream just past the chunk header. Every check comes before the first
        // assignment, so a refused format leaves the fields as they were.
        bool readFormat (juce::int64 available)
        {
            if (available < 16)
                return false;

            // Without the unsigned cast 0xfffe would read as -2 and the extensible test would
            // never match.
            int tag = (juce::uint16) input->readShort();
            const int channels = (juce::uint16) input->readShort();
            const int rate = input->readInt();
            input->readInt();                                   // bytes per second
            const int blockAlign = (juce::uint16) input->readShort();
            const int bits = (juce::uint16) input->readShort();

            if (tag == 0xfffe)
            {
                // Extensible: the sub-format's first two bytes are the real tag.
                if (available < 40)
                    return false;

                input->skipNextBytes (8);                       // size, valid bits, channel mask
                tag = (juce::uint16) input->readShort();
            }

            if (channels < 1 || rate <= 0)
                return false;

            if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                encoding = Encoding::pcm;
            else if (tag == 3 && bits == 32)
                encoding = Encoding::float32;
            else if (tag == 3 && bits == 64)
                encoding = Encoding::float64;
            else
                return false;

            numChannels = (unsigned int) channels;
            sampleRate = rate;
            bitsPerSample = (unsigned int) bits;
            sampleBytes = bits / 8;
            // The larger value keeps frames from overlapping when the file's alignment is too
            // small. Two channels of 24 bits need 6 bytes: an alignment of 4 gives 6, one of 8
            // stays 8. It is at least 1, so dividing by it is defined.
            frameBytes = juce::jmax (blockAlign, channels * sampleBytes);
            return true;
        }

        void convert (int* const* dest, int numDest, int offset, const char* src, int frames) const
        {
            const int stride = frameBytes;

            for (int c = 0; c < numDest; ++c)
            {
                if (dest[c] == nullptr)
                    continue;

                // Channels lie side by side at the front of a frame, with padding after them; the
                // stride steps over both.
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                const char* in = src + c * sampleBytes;

                for (int i = 0; i < frames; ++i, in += stride)
                    out[i] = sampleAt (in);
            }
        }

        float sampleAt (const char* p) const noexcept
        {
            const auto* u = reinterpret_cast<const juce::uint8*> (p);

            if (encoding == Encoding::float32)
            {
                float f;
                const juce::uint32 bitsValue = juce::ByteOrder::littleEndianInt (p);
                // Copied bit for bit, as the value is already in the machine's byte order and p
                // may be unaligned.
                std::memcpy (&f, &bitsValue, 4);
                return f;
            }

            if (encoding == Encoding::float64)
            {
                double d;
                const juce::uint64 bitsValue = juce::ByteOrder::littleEndianInt64 (p);
                std::memcpy (&d, &bitsValue, 8);
                return (float) d;
            }

            switch (sampleBytes)
            {
                // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 about
                // 0.992.
                case 1:  return (float) ((int) u[0] - 128) / 128.0f;
                case 2:  return (float) (juce::int16) juce::ByteOrder::littleEndianShort (p) / 32768.0f;
                case 3:  return (float) juce::ByteOrder::littleEndian24Bit (p) / 8388608.0f;
                // Divided as a double, since a float can't hold every 32-bit integer exactly.
                default: return (float) ((double) (juce::int32) juce::ByteOrder::littleEndianInt (p) / 2147483648.0);
            }
        }

        Encoding encoding = Encoding::none;
        int sampleBytes = 0;
        int frameBytes = 1;
        juce::int64 dataStart = 0;
        std::vector<char> scratch;
    };
} // namespace

Wave64AudioFormat::Wave64AudioFormat() : juce::AudioFormat ("Wave64 file", ".w64") {}

juce::AudioFormatReader* Wave64AudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;

    auto reader = std::make_unique<Reader> (source);

    if (reader->valid)
        return reader.release();

    // The reader deletes its input when destroyed, so the pointer is cleared first if the caller
    // keeps the stream.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

} // namespace smp
