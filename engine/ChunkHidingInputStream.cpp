/*
 * Works out once, when constructed, the positions of the chunk ids that a WAV or AIFF reader's
 * walk would step onto, then overwrites those four bytes with "JUNK" in every read that covers
 * them. walkChunks starts at byte 0 and follows the RIFF, RF64 or FORM chunk chain within the same
 * bounds as the reader, recording the chunks to hide and whether the audio chunk was reached. The
 * constructor then rewinds the source. Length and positioning calls pass straight to the owned
 * source, so only read() changes bytes, and only at recorded id positions.
 */
#include "ChunkHidingInputStream.h"

#include <algorithm>
#include <limits>

namespace Lexameter
{

namespace
{
    constexpr int idBytes = 4;

    // readInt also reads little-endian, so ids compare directly even in AIFF, whose lengths are
    // big-endian.
    int chunkId (const char* text)
    {
        return (int) juce::ByteOrder::littleEndianInt (text);
    }

    /** The WAV chunks the reader needs: the format and the audio; every other chunk with a body. */
    bool hideInWav (int id, juce::uint32 length)
    {
        // The reader ends its walk at an unknown chunk of no length, so such a chunk keeps its id.
        return length > 0 && id != chunkId ("fmt ") && id != chunkId ("data");
    }

    bool hideInAiff (int id)
    {
        // Unlike WAV, every other AIFF chunk is hidden, even one of no length.
        return id != chunkId ("COMM") && id != chunkId ("SSND") && id != chunkId ("FVER");
    }

    ChunkHidingInputStream::ChunkWalk walkWav (juce::InputStream& in, juce::int64 size)
    {
        ChunkHidingInputStream::ChunkWalk walk;
        auto& hidden = walk.hiddenIds;
        const auto first = in.readInt();
        const bool rf64 = first == chunkId ("RF64");

        // A file without a known header gives an empty walk: nothing is hidden and foundAudio
        // stays false.
        if (! rf64 && first != chunkId ("RIFF"))
            return walk;

        const auto riffLength = (juce::uint32) in.readInt();
        const auto riffStart = in.getPosition();
        juce::int64 end = rf64 ? 0 : riffStart + (juce::int64) riffLength;
        juce::int64 rf64DataLength = 0;

        if (in.readInt() != chunkId ("WAVE"))
            return walk;

        if (rf64)
        {
            if (in.readInt() != chunkId ("ds64"))
                return walk;

            const auto length = (juce::uint32) in.readInt();

            // A ds64 chunk shorter than 28 bytes ends the walk with nothing hidden.
            if (length < 28)
                return walk;

            // Chunk bodies are padded to an even length, so a length of 29 ends 30 bytes after the
            // header.
            const auto chunkEnd = in.getPosition() + (juce::int64) length + (length & 1);

            // The reader compares positions with this end as unsigned numbers.
            end = (juce::int64) ((juce::uint64) in.readInt64() + (juce::uint64) riffStart);
            // A sum at or above 2^63 turns negative as a signed number; clamping it to the maximum
            // keeps the signed loop test below as open-ended as the reader's unsigned test.
            end = end < 0 ? std::numeric_limits<juce::int64>::max() : end;
            rf64DataLength = in.readInt64();
            in.setPosition (chunkEnd);
        }

        // A chunk is walked only when its whole 8-byte header lies inside the file.
        for (auto position = in.getPosition(); position < end && position + 8 <= size; position = in.getPosition())
        {
            const auto id = in.readInt();
            const auto length = (juce::uint32) in.readInt();
            // For example, a chunk at 12 with length 5 ends at 12 + 8 + 5 + 1 = 26.
            auto chunkEnd = position + 8 + (juce::int64) length + (length & 1);

            walk.foundAudio = walk.foundAudio || id == chunkId ("data");

            if (id == chunkId ("data") && rf64)
            {
                // The audio's length comes from the ds64 chunk; when it does not, or reaches past
                // the end of the file, nothing after the audio can be told apart from it.
                if (rf64DataLength <= 0 || rf64DataLength > size)
                    break;

                // The 32-bit length of an RF64 data chunk is replaced by the 64-bit one from ds64.
                chunkEnd = position + 8 + rf64DataLength + (rf64DataLength & 1);
            }

            if (hideInWav (id, length))
                hidden.push_back (position);

            // A chunk end past the file's end stops the loop at the next size test.
            in.setPosition (chunkEnd);
        }

        return walk;
    }

    ChunkHidingInputStream::ChunkWalk walkAiff (juce::InputStream& in, juce::int64 size)
    {
        ChunkHidingInputStream::ChunkWalk walk;
        auto& hidden = walk.hiddenIds;

        if (in.readInt() != chunkId ("FORM"))
            return walk;

        const auto formLength = in.readIntBigEndian();
        // The FORM length is read signed, so a negative one puts the end before the first chunk
        // and nothing is walked.
        const auto end = in.getPosition() + formLength;
        const auto type = in.readInt();

        if (type != chunkId ("AIFF") && type != chunkId ("AIFC"))
            return walk;

        for (auto position = in.getPosition(); position < end && position + 8 <= size; position = in.getPosition())
        {
            const auto id = in.readInt();
            const auto length = (juce::uint32) in.readIntBigEndian();
            const auto chunkEnd = position + 8 + (juce::int64) length;
            walk.foundAudio = walk.foundAudio || id == chunkId ("SSND");

            if (hideInAiff (id))
                hidden.push_back (position);

            // AIFF pads the absolute end position to an even offset, so a chunk ending at 25 is
            // followed by one at 26.
            in.setPosition (chunkEnd + (chunkEnd & 1));
        }

        return walk;
    }
}

ChunkHidingInputStream::ChunkHidingInputStream (juce::InputStream* sourceStream, bool aiff)
    : source (sourceStream)
{
    walk = walkChunks (*source, aiff);
    // The walk moves the source's position; the reader expects to start at byte 0.
    source->setPosition (0);
}

ChunkHidingInputStream::ChunkWalk ChunkHidingInputStream::walkChunks (juce::InputStream& file, bool aiff)
{
    const auto size = file.getTotalLength();
    file.setPosition (0);
    return aiff ? walkAiff (file, size) : walkWav (file, size);
}

juce::int64 ChunkHidingInputStream::getTotalLength() { return source->getTotalLength(); }
bool ChunkHidingInputStream::isExhausted() { return source->isExhausted(); }
juce::int64 ChunkHidingInputStream::getPosition() { return source->getPosition(); }
bool ChunkHidingInputStream::setPosition (juce::int64 newPosition) { return source->setPosition (newPosition); }

int ChunkHidingInputStream::read (void* destBuffer, int maxBytesToRead)
{
    // The position before the read maps file positions to buffer offsets.
    const auto start = source->getPosition();
    const int got = source->read (destBuffer, maxBytesToRead);
    auto* bytes = static_cast<char*> (destBuffer);

    const auto& hidden = walk.hiddenIds;

    // Starting three bytes before the buffer also catches an id that begins before it. For
    // example, with an id at 98 and a read from 100, "NK" lands at offsets 0 and 1.
    for (auto it = std::lower_bound (hidden.begin(), hidden.end(), start - (idBytes - 1));
         it != hidden.end() && *it < start + got; ++it)
    {
        for (int i = 0; i < idBytes; ++i)
        {
            const auto at = *it + i - start;

            // Only bytes the source actually delivered are overwritten.
            if (at >= 0 && at < got)
                bytes[at] = "JUNK"[i];
        }
    }

    return got;
}

} // namespace Lexameter
