/*
 * Wraps a source stream and forwards length, position and seeking to it unchanged. read() and
 * isExhausted() additionally record how many bytes were requested, how many arrived, and whether
 * the end of the data was reached. reset() clears the two byte counts but leaves ranDry set.
 */
#include "WatchedInputStream.h"

namespace Lexameter
{

WatchedInputStream::WatchedInputStream (juce::InputStream* sourceStream)
    : source (sourceStream)
{
}

void WatchedInputStream::reset() noexcept
{
    bytesAsked = 0;
    bytesDelivered = 0;
}

juce::int64 WatchedInputStream::getTotalLength() { return source->getTotalLength(); }
bool WatchedInputStream::isExhausted()
{
    // Any exhausted answer marks the stream dry, and the flag stays set from then on.
    const bool exhausted = source->isExhausted();
    ranDry = ranDry || exhausted;
    return exhausted;
}
juce::int64 WatchedInputStream::getPosition() { return source->getPosition(); }
bool WatchedInputStream::setPosition (juce::int64 newPosition) { return source->setPosition (newPosition); }

int WatchedInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const int got = source->read (destBuffer, maxBytesToRead);

    // A request for zero or fewer bytes is not counted, so such a read never marks the stream dry.
    // A failed read returning a negative value adds nothing to bytesDelivered.
    if (maxBytesToRead > 0)
    {
        bytesAsked += maxBytesToRead;
        bytesDelivered += juce::jmax (0, got);
        ranDry = ranDry || got <= 0;
    }

    return got;
}

} // namespace Lexameter
