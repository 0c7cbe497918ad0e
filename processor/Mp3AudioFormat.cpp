/*
 * Decodes MPEG audio by letting libmpg123 pull bytes from a JUCE stream through two callbacks.
 * Opening a reader fixes the output to float, notes the first frame's format and scans the stream
 * for its length; a failure on the way leaves the reader marked invalid, and createReaderFor then
 * discards it. Reads are served from a scratch buffer of interleaved frames, refilled as it runs
 * out, and the decoder seeks only when a request does not follow on from the last one.
 */
#include "processor/Mp3AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace smp
{

namespace
{
    // The decoder reads through the framework's stream.
    mpg123_ssize_t readStream (void* handle, void* buffer, size_t bytes)
    {
        auto* in = static_cast<juce::InputStream*> (handle);
        // The stream takes an int count, so a larger request is cut down; giving the decoder fewer
        // bytes than it asked for is allowed.
        const auto got = in->read (buffer, (int) std::min (bytes, (size_t) INT_MAX));
        return got < 0 ? -1 : (mpg123_ssize_t) got;
    }

    off_t seekStream (void* handle, off_t offset, int whence)
    {
        auto* in = static_cast<juce::InputStream*> (handle);
        juce::int64 base = 0;

        if (whence == SEEK_CUR)
            base = in->getPosition();
        else if (whence == SEEK_END)
            base = in->getTotalLength();
        else if (whence != SEEK_SET)
            return -1;

        // Refuses a target before the start, and a base the stream can't tell. From base 100, an
        // offset of -100 lands on 0, while -101 fails. Testing before adding keeps a negative
        // position away from the stream.
        if (base < 0 || (offset < 0 && -(juce::int64) offset > base))
            return -1;

        const auto target = base + (juce::int64) offset;
        return in->setPosition (target) ? (off_t) target : (off_t) -1;
    }

    class Reader : public juce::AudioFormatReader
    {
    public:
        explicit Reader (juce::InputStream* source) : juce::AudioFormatReader (source, "MP3 file")
        {
            // The library's set-up runs once per process, even when several threads create their
            // first readers together.
            static std::once_flag initialised;
            std::call_once (initialised, [] { mpg123_init(); });

            usesFloatingPointData = true;
            bitsPerSample = 32;
            handle = mpg123_new (nullptr, nullptr);

            if (handle == nullptr)
                return;

            // Quiet; and a stream that turns into another stream partway through
            // ends there rather than decoding on into something else.
            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
            // Clears the decoder's list of allowed outputs, so that the loop below leaves float as
            // the one encoding, at the rates the library supports and with one or two channels.
            mpg123_format_none (handle);

            const long* rates = nullptr;
            size_t rateCount = 0;
            mpg123_rates (&rates, &rateCount);

            for (size_t i = 0; i < rateCount; ++i)
                mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

            if (mpg123_replace_reader_handle (handle, readStream, seekStream, nullptr) != MPG123_OK
                || mpg123_open_handle (handle, input) != MPG123_OK)
                return;

            // Set before the checks that follow, because the destructor must close the handle even
            // if one of them fails.
            open = true;
            long rate = 0;
            int encoding = 0;

            if (mpg123_getformat (handle, &rate, &channelCount, &encoding) != MPG123_OK
                || rate <= 0 || channelCount < 1 || channelCount > 2 || encoding != MPG123_ENC_FLOAT_32)
                return;

            // The reference for the whole stream: decodeMore compares later formats with this rate
            // and with channelCount.
            firstRate = rate;

            // The scan returns to where it began, so decoding starts at frame 0, in step with the
            // initial position.
            if (mpg123_scan (handle) != MPG123_OK)
                return;

            const auto length = mpg123_length (handle);

            if (length <= 0)
                return;

            sampleRate = (double) rate;
            numChannels = (unsigned int) channelCount;
            lengthInSamples = (juce::int64) length;
            scratch.resize ((size_t) scratchFrames * (size_t) channelCount);
            valid = true;
        }

        ~Reader() override
        {
            if (handle != nullptr)
            {
                if (open)
                    mpg123_close (handle);

                mpg123_delete (handle);
            }
        }

        // Stays false after an early return from the constructor, where the handle may be null or
        // the scratch buffer empty; such a reader must not be read from.
        bool valid = false;

        bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int numSamples) override
        {
            // Silences and shortens a request that runs past the end. With a length of 1000,
            // asking for 200 frames from 900 leaves numSamples at 100; from 1000 on it is zero or
            // less, which the next test catches.
            clearSamplesBeyondAvailableLength (dest, numDest, destOffset, start, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            // Reads that follow on skip the seek and keep the frames left in scratch. After a jump
            // those frames belong to the old place, so they are dropped first.
            if (start != position)
            {
                held = heldFrom = 0;

                if (mpg123_seek (handle, (off_t) start, SEEK_SET) < 0)
                    return giveUp (dest, numDest, destOffset, numSamples);

                position = start;
            }

            while (numSamples > 0)
            {
                if (heldFrom >= held && ! decodeMore())
                    return giveUp (dest, numDest, destOffset, numSamples);

                // Takes no more than is wanted or held. If 1000 of 4608 held frames are used, the
                // other 3608 wait for the next call.
                const int n = std::min (numSamples, held - heldFrom);

                for (int c = 0; c < numDest; ++c)
                {
                    if (dest[c] == nullptr)
                        continue;

                    // JUCE passes int pointers even for float data; usesFloatingPointData tells
                    // the caller what the bits are.
                    auto* out = reinterpret_cast<float*> (dest[c]) + destOffset;
                    // Outputs beyond the file's channels repeat its last one, so a mono file fills
                    // both sides of a stereo buffer.
                    const int from = std::min (c, channelCount - 1);

                    for (int i = 0; i < n; ++i)
                        out[i] = scratch[(size_t) ((heldFrom + i) * channelCount + from)];
                }

                heldFrom += n;
                destOffset += n;
                numSamples -= n;
                position += n;
            }

            return true;
        }

    private:
        static constexpr int scratchFrames = 4608;   // four layer III frames

        // Decodes the next stretch into the scratch buffer; false at the end,
        // on an error, or where the stream changes its rate or channel count.
        bool decodeMore()
        {
            held = heldFrom = 0;

            // A decoder that keeps giving nothing has nothing to give.
            for (int attempt = 0; attempt < 64 && held == 0; ++attempt)
            {
                size_t bytes = 0;
                const int result = mpg123_read (handle, scratch.data(), scratch.size() * sizeof (float), &bytes);
                // Bytes to whole frames: a full stereo buffer is 36864 bytes, and at 8 bytes a
                // frame that is 4608.
                held = (int) (bytes / (sizeof (float) * (size_t) channelCount));

                // A format notice that matches the first frame's only costs another turn of the
                // loop; a different rate, channel count or encoding ends decoding.
                if (result == MPG123_NEW_FORMAT)
                {
                    long rate = 0;
                    int channels = 0, encoding = 0;

                    if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                        || rate != firstRate || channels != channelCount || encoding != MPG123_ENC_FLOAT_32)
                        return false;

                    continue;
                }

                // Frames decoded before the end or an error are still delivered; the next call
                // then comes back empty and gives false.
                if (result != MPG123_OK)
                    return held > 0;
            }

            return held > 0;
        }

        // Silences what is still unfilled, so the caller never hears stale memory. The offset and
        // count passed in have already moved past the frames delivered.
        bool giveUp (int* const* dest, int numDest, int destOffset, int numSamples)
        {
            for (int c = 0; c < numDest; ++c)
                if (dest[c] != nullptr)
                    juce::zeromem (dest[c] + destOffset, (size_t) numSamples * sizeof (float));

            return false;
        }

        mpg123_handle* handle = nullptr;
        bool open = false;
        long firstRate = 0;
        int channelCount = 1;
        // The file frame that the next frame out of scratch stands for. The decoder itself is
        // ahead of it by held - heldFrom frames.
        juce::int64 position = 0;
        std::vector<float> scratch;
        // Counted in frames, not in single samples: how many scratch holds, and the first one not
        // yet used.
        int held = 0, heldFrom = 0;
    };
} // namespace

Mp3AudioFormat::Mp3AudioFormat() : juce::AudioFormat ("MP3 file", ".mp3") {}

juce::Array<int> Mp3AudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
}

juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;

    auto reader = std::make_unique<Reader> (source);

    if (reader->valid)
        return reader.release();

    // The reader's base class deletes its input when destroyed, so the pointer is cleared to leave
    // the stream with the caller.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

bool Mp3AudioFormat::startsLikeMpegAudio (const juce::uint8* head, size_t size) noexcept
{
    if (size >= 3 && std::memcmp (head, "ID3", 3) == 0)
        return true;

    // A frame header opens with eleven set bits: the whole first byte and the top three of the
    // second. The size test comes first so that a short buffer is not read past its end.
    if (size < 4 || head[0] != 0xff || (head[1] & 0xe0) != 0xe0)
        return false;

    const int version = (head[1] >> 3) & 3;      // 1 is reserved
    const int layer = (head[1] >> 1) & 3;        // 0 is reserved
    const int bitRate = head[2] >> 4;            // 15 is invalid
    const int rate = (head[2] >> 2) & 3;         // 3 is reserved

    // The bytes ff fb 90 00 give version 3, layer 1, bit rate 9 and rate 0, and so pass.
    return version != 1 && layer != 0 && bitRate != 15 && rate != 3;
}

} // namespace smp
