#pragma once

// What an audio file's first bytes and chunk list say, found out before any
// of the framework's readers sees the file. The framework's WAV reader trusts
// chunk sizes and loop counts (a 284-byte file can make it work for minutes
// and take gigabytes), hands XML chunks to a parser that can loop for ever,
// and makes channel types out of whatever channel mask and count a file claims;
// its AIFF reader trusts marker and comment counts (22 bytes, most of a second).

#include <juce_core/juce_core.h>

#include <vector>

namespace smp
{

// The kind of file the first bytes announce, whatever the file is named.
enum class AudioContainer { unknown, wav, aiff, wave64, flac, ogg, mpeg };

// Reads at most the first 16 bytes from the start of `in`.
AudioContainer containerOf (juce::InputStream& in);

// The usual extension of a container (".wav", ".aiff", ...), empty for unknown.
juce::String extensionOf (AudioContainer container);

// A file with more channels than this in its extensible WAV format runs out
// of the framework's channel types.
inline constexpr int maxExtensibleChannels = 128;

// The framework's WAV and AIFF readers read through a buffer of this many
// bytes and take a whole number of frames each time: a wider frame never
// moves them on.
inline constexpr int maxFrameBytes = 480 * 3 * 4;

struct BytePatch
{
    juce::int64 at = 0;
    char bytes[4] {};
};

// Positions below are those of the bytes the reader is to be shown: the
// file's, one further on after a missing pad byte.
struct ChunkCheck
{
    // False when a chunk other than the sample data runs past the end of the
    // file before both the format and the data have been seen, a sampler
    // chunk claims more loops than it holds, the format chunk gives a sample
    // rate that is not positive, no channels, too many, frames wider than the
    // readers take or samples of other than 8, 16, 24 or 32 bits (the readers
    // would divide by zero, spin, or leave the frames unwritten), an RF64
    // file claims a data size no file can have, or an AIFF marker or comment
    // chunk is too short to hold its own count.
    bool sound = true;

    // Where the sample data starts (the last data chunk, as the framework
    // takes it), -1 when there is none.
    juce::int64 dataStart = -1;

    // Where the reader is to be shown a zero byte the file lacks: the pad
    // after odd WAV sample data that its writer left out, when the next chunk
    // plainly starts without it. The framework's reader always steps over a
    // pad. -1 when none is missing.
    juce::int64 padAt = -1;

    // Bytes the reader is to be shown in place of the file's, in file order:
    // another name for each XML chunk ("axml", "iXML"), each list of cue
    // labels ("LIST" of "adtl", whose text lengths the reader takes on trust
    // and then reads the rest of the file for each) and a chunk after the
    // sound that runs past the end of the file, so that the reader skips them
    // (past the end it stops); no channel mask in an extensible format, so
    // that it lays the channels out by their count alone; and a count of none
    // in an AIFF marker or comment chunk whose count its length cannot hold
    // (the reader makes texts for every one counted). Nothing this program
    // reads comes from any of them.
    std::vector<BytePatch> patches;
};

// Walks the chunks of a WAV (RIFF or RF64) or AIFF file as far as the
// framework's reader would look. Other containers pass unchecked. The sample
// data itself may be cut short: a reader gives what the file holds.
ChunkCheck checkChunks (juce::InputStream& in, AudioContainer container);

} // namespace smp
