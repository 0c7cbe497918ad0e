#include "processor/AudioChunks.h"

#include "processor/Mp3AudioFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace smp
{

namespace
{
    using u64 = juce::uint64;

    constexpr juce::uint8 wave64Riff[16] { 'r', 'i', 'f', 'f', 0x2e, 0x91, 0xcf, 0x11,
                                           0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };

    bool idIs (const void* id, const char* want) { return std::memcmp (id, want, 4) == 0; }

    // Bytes at `pos`, as many as the file holds there; the rest left zero.
    struct Bytes
    {
        juce::uint8 b[16] {};

        Bytes (juce::InputStream& in, u64 pos, int count)
        {
            if (pos <= (u64) std::numeric_limits<juce::int64>::max() && in.setPosition ((juce::int64) pos))
                in.read (b, std::min (count, (int) sizeof (b)));
        }

        juce::uint32 le32 (int at) const { return juce::ByteOrder::littleEndianInt (b + at); }
        juce::uint64 le64 (int at) const { return juce::ByteOrder::littleEndianInt64 (b + at); }
        juce::uint16 le16 (int at) const { return juce::ByteOrder::littleEndianShort (b + at); }
        juce::uint16 be16 (int at) const { return juce::ByteOrder::bigEndianShort (b + at); }
        juce::uint32 be32 (int at) const { return juce::ByteOrder::bigEndianInt (b + at); }
    };

    // What the framework's readers can turn into samples, frame by frame.
    bool readableFrames (int channels, int bits)
    {
        return channels >= 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)
               && channels * (bits / 8) <= maxFrameBytes;
    }

    // The framework's WAV reader stops at an empty chunk of a kind it does
    // not know, so the walk stops there too.
    bool wavReaderKnows (const juce::uint8* id)
    {
        for (const char* known : { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ",
                                   "axml", "iXML", "LIST", "acid", "Trkn" })
            if (idIs (id, known))
                return true;

        return false;
    }

    bool aiffReaderKnows (const juce::uint8* id)
    {
        for (const char* known : { "FVER", "COMM", "SSND", "MARK", "COMT", "INST", "basc", "cate" })
            if (idIs (id, known))
                return true;

        return false;
    }

    // Whether a chunk plainly starts at `at`: four printable bytes for its
    // name and a size the file holds, not none (read one byte late, a small
    // chunk such as a 60-byte "smpl" looks like an empty one named "mpl<").
    bool plausibleChunk (juce::InputStream& in, u64 at, u64 total)
    {
        if (at + 8 > total)
            return false;

        const Bytes header (in, at, 8);

        for (int k = 0; k < 4; ++k)
            if (header.b[k] < 0x20 || header.b[k] > 0x7e)
                return false;

        const auto size = (u64) header.le32 (4);
        return size > 0 && at + 8 + size <= total;
    }

    ChunkCheck refused()
    {
        ChunkCheck c;
        c.sound = false;
        return c;
    }

    ChunkCheck checkWav (juce::InputStream& in, u64 total)
    {
        ChunkCheck check;
        const Bytes head (in, 0, 12);
        const bool rf64 = idIs (head.b, "RF64");

        // Positions are unsigned and every sum below stays far from wrapping:
        // each part is a 32-bit size, or a 64-bit one bounded first.
        u64 end = 8 + (u64) head.le32 (4);
        u64 pos = 12;
        juce::int64 rf64Data = 0;

        if (rf64)
        {
            // The sizes come from the "ds64" chunk that must come first; without
            // it the framework's reader reads nothing.
            const Bytes ds64 (in, 12, 16);

            if (! idIs (ds64.b, "ds64") || ds64.le32 (4) < 28)
                return check;

            const auto length = (u64) ds64.le32 (4);

            if (20 + length > total)
                return refused();

            const Bytes sizes (in, 20, 16);
            end = sizes.le64 (0) + 8;   // wraps as the framework's own sum does
            rf64Data = (juce::int64) sizes.le64 (8);

            // The framework adds this to a position in signed arithmetic.
            if (rf64Data < 0 || rf64Data > ((juce::int64) 1 << 62))
                return refused();

            pos = 20 + length + (length & 1);
        }

        // Where the reader sees the byte at `at` of the file.
        const auto seen = [&check] (u64 at)
        {
            return (juce::int64) at + (check.padAt >= 0 && at >= (u64) check.padAt ? 1 : 0);
        };

        bool haveFormat = false;

        while ((u64) seen (pos) < end && pos + 8 <= total)
        {
            const Bytes header (in, pos, 8);
            const auto* id = header.b;
            auto size = (u64) header.le32 (4);
            const auto body = pos + 8;

            if (idIs (id, "data"))
            {
                if (rf64 && rf64Data > 0)
                    size = (u64) rf64Data;

                check.dataStart = seen (body);

                // Audio cut short: the reader gives what there is, and nothing
                // after it can be reached.
                if (body + size > total)
                    break;
            }
            else
            {
                if (body + size > total)
                {
                    if (! haveFormat || check.dataStart < 0)
                        return refused();

                    // Left out: a name the reader does not know sends it past
                    // the end, where it stops.
                    check.patches.push_back ({ seen (pos), { 'J', 'U', 'N', 'K' } });
                    break;
                }

                if (size == 0 && ! wavReaderKnows (id))
                    break;

                if (idIs (id, "fmt "))
                {
                    const Bytes format (in, body, 16);
                    const auto tag = format.le16 (0);
                    const int channels = format.le16 (2);
                    const auto rate = (juce::int32) format.le32 (4);
                    const int bits = format.le16 (14);

                    // The reader divides by the rate (minus one meets the smallest int).
                    if (rate <= 0 || ! readableFrames (channels, bits))
                        return refused();

                    if (tag == 0xfffe && size >= 40)
                    {
                        if (channels > maxExtensibleChannels)
                            return refused();

                        check.patches.push_back ({ seen (body) + 20, { 0, 0, 0, 0 } });
                    }

                    haveFormat = true;
                }
                else if (idIs (id, "smpl") && size >= 32)
                {
                    // 36 bytes of header, then 24 bytes per loop.
                    const auto loops = (u64) Bytes (in, body + 28, 4).le32 (0);

                    if (loops > 0 && 36 + 24 * loops > size)
                        return refused();
                }
                else if (((idIs (id, "axml") || idIs (id, "iXML")) && size > 0)
                         || (idIs (id, "LIST") && size >= 4 && idIs (Bytes (in, body, 4).b, "adtl")))
                {
                    check.patches.push_back ({ seen (pos), { 'J', 'U', 'N', 'K' } });
                }
            }

            auto next = body + size + (size & 1);

            // Writers often leave out the pad byte after odd sample data; the
            // reader is shown one when the next chunk plainly starts without it.
            if (idIs (id, "data") && (size & 1) != 0 && check.padAt < 0
                && ! plausibleChunk (in, next, total) && plausibleChunk (in, next - 1, total))
            {
                check.padAt = (juce::int64) --next;
            }

            pos = next;
        }

        return check;
    }

    ChunkCheck checkAiff (juce::InputStream& in, u64 total)
    {
        ChunkCheck check;
        const Bytes head (in, 0, 12);
        const auto formSize = (juce::int32) head.be32 (4);

        if (formSize < 4)
            return check;   // the framework's reader looks at no chunk

        const auto limit = std::min ((u64) formSize + 8, total);
        bool version = false, data = false, common = false;
        u64 pos = 12;

        while (pos < limit && pos + 8 <= total)
        {
            const Bytes header (in, pos, 16);
            const auto* id = header.b;
            const auto size = (u64) header.be32 (4);
            const auto body = pos + 8;

            if (idIs (id, "SSND"))
            {
                // The data's offset counts from 8 bytes into the chunk, in signed arithmetic.
                const auto offset = (juce::int32) header.be32 (8);

                if (offset < 0 || (u64) offset + 8 > size)
                    return refused();

                check.dataStart = (juce::int64) (body + 8 + (u64) offset);
                data = true;

                if (body + size > total)
                    break;
            }
            else
            {
                if (body + size > total)
                    return refused();

                if (! aiffReaderKnows (id) && version && data && common)
                    break;

                // Channels as a signed count, as the reader takes them.
                if (idIs (id, "COMM") && ! readableFrames ((juce::int16) header.be16 (8), header.be16 (14)))
                    return refused();

                if (idIs (id, "MARK") || idIs (id, "COMT"))
                {
                    // The reader makes texts for every entry counted, reading
                    // on past the chunk; an entry takes at least 8 bytes.
                    const auto count = body + 2 <= total ? (u64) header.be16 (8) : 0;

                    if (count > 0 && 2 + 8 * count > size)
                    {
                        // A count the reader takes from the next chunk's name
                        // cannot be changed.
                        if (size == 0)
                            return refused();

                        check.patches.push_back ({ (juce::int64) body, { 0, 0, (char) header.b[10], (char) header.b[11] } });
                    }
                }

                version = version || idIs (id, "FVER");
                common = common || idIs (id, "COMM");
            }

            // The framework aligns the position, not the size.
            pos = body + size;
            pos += pos & 1;
        }

        return check;
    }
} // namespace

AudioContainer containerOf (juce::InputStream& in)
{
    juce::uint8 b[16] {};

    if (! in.setPosition (0))
        return AudioContainer::unknown;

    const int got = std::max (0, in.read (b, (int) sizeof (b)));
    in.setPosition (0);

    if (got >= 12 && (idIs (b, "RIFF") || idIs (b, "RF64")) && idIs (b + 8, "WAVE"))
        return AudioContainer::wav;

    if (got >= 12 && idIs (b, "FORM") && (idIs (b + 8, "AIFF") || idIs (b + 8, "AIFC")))
        return AudioContainer::aiff;

    if (got >= 16 && std::memcmp (b, wave64Riff, 16) == 0)
        return AudioContainer::wave64;

    if (got >= 4 && idIs (b, "fLaC"))
        return AudioContainer::flac;

    if (got >= 4 && idIs (b, "OggS"))
        return AudioContainer::ogg;

    if (Mp3AudioFormat::startsLikeMpegAudio (b, (size_t) got))
        return AudioContainer::mpeg;

    return AudioContainer::unknown;
}

juce::String extensionOf (AudioContainer container)
{
    switch (container)
    {
        case AudioContainer::wav:     return ".wav";
        case AudioContainer::aiff:    return ".aiff";
        case AudioContainer::wave64:  return ".w64";
        case AudioContainer::flac:    return ".flac";
        case AudioContainer::ogg:     return ".ogg";
        case AudioContainer::mpeg:    return ".mp3";
        case AudioContainer::unknown: break;
    }

    return {};
}

ChunkCheck checkChunks (juce::InputStream& in, AudioContainer container)
{
    const auto length = in.getTotalLength();
    const auto total = length > 0 ? (u64) length : 0;

    ChunkCheck check;

    if (container == AudioContainer::wav)
        check = checkWav (in, total);
    else if (container == AudioContainer::aiff)
        check = checkAiff (in, total);

    in.setPosition (0);
    return check;
}

} // namespace smp
