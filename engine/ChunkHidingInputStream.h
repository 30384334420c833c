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

    /** Byte positions of the ids of the chunks to hide, in order, as the reader's walk finds them. */
    static std::vector<juce::int64> findChunksToHide (juce::InputStream& file, bool aiff);

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> hiddenIds;

    JUCE_DECLARE_NON_COPYABLE (ChunkHidingInputStream)
};

} // namespace Lexameter
