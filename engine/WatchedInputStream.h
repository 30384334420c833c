#pragma once

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** Passes another stream through and counts, since the last reset, the bytes its reader asked
    for and the bytes the source delivered, and notes when the reader reached the end of the data, so that the owner of a reader can tell where the data
    ran out even when the reader fills the rest with zeros and says nothing. One thread at a time. */
class WatchedInputStream : public juce::InputStream
{
public:
    /** Owns the source. */
    explicit WatchedInputStream (juce::InputStream* sourceStream);

    /** Starts counting bytes afresh. */
    void reset() noexcept;

    /** Bytes asked for and delivered since the last reset. */
    juce::int64 getBytesAsked() const noexcept { return bytesAsked; }
    juce::int64 getBytesDelivered() const noexcept { return bytesDelivered; }

    /** True once a read asked for bytes and got none, or the reader asked whether the stream was
        exhausted and it was (also while the reader was being opened): the reader has reached the
        end of the data. */
    bool hasRunDry() const noexcept { return ranDry; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destBuffer, int maxBytesToRead) override;

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 bytesAsked = 0, bytesDelivered = 0;
    bool ranDry = false;

    JUCE_DECLARE_NON_COPYABLE (WatchedInputStream)
};

} // namespace Lexameter
