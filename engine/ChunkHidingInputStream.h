#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Lexameter
{

/** Passes a WAV or AIFF file through with every chunk that holds no audio facts renamed to
    "JUNK", so that the framework's reader skips it unread. Its metadata parsers trust counts and
    sizes from the file: a marker chunk of ten bytes that claims 65535 markers costs seconds, a few
    hundred of them minutes, and a size of 4 GB an allocation of 4 GB. Only the chunk walk that the
    reader itself makes is followed, so no byte of the audio is ever changed. One thread at a time. */
class ChunkHidingInputStream : public juce::InputStream
{
public:
    /** Owns the source, which must be positioned at the file's start and seekable. */
    ChunkHidingInputStream (juce::InputStream* sourceStream, bool aiff);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destBuffer, int maxBytesToRead) override;

    /** True when the reader's walk reaches the chunk that holds the audio. Without it the AIFF
        reader reads from a position it never set. */
    bool holdsAudioChunk() const noexcept { return walk.foundAudio; }

    /** What the reader's walk over the file's chunks finds. */
    struct ChunkWalk
    {
        std::vector<juce::int64> hiddenIds;   // byte positions of the ids to hide, in order
        bool foundAudio = false;              // the "data" or "SSND" chunk was reached
    };

    /** Walks the chunks of the file as the reader will. */
    static ChunkWalk walkChunks (juce::InputStream& file, bool aiff);

private:
    std::unique_ptr<juce::InputStream> source;
    ChunkWalk walk;

    JUCE_DECLARE_NON_COPYABLE (ChunkHidingInputStream)
};

} // namespace Lexameter
