#pragma once

#include "Mp3Scan.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Lexameter
{

/** Walks the bytes of an MP3 file section by section and finds exactly what scanMp3 finds over the
    whole data at once, so that a file of any length can be scanned through a small window.
    One thread at a time; scan() allocates nothing. */
class Mp3Scanner
{
public:
    /** Bytes past the scan position that a section must hold unless it ends the data: the longest
        Layer III frame (1441 bytes, padded) and the header after it. The information-frame test
        needs only 40. */
    static constexpr uint64_t lookAheadBytes = 1445;

    /** Bytes of the file mapped at a time by scanFile. */
    static constexpr juce::int64 defaultWindowBytes = 4 << 20;

    /** Scans as far as the section decides: size bytes at data, which are bytes [offset, offset + size)
        of the whole; endOfData when they end it. The section must begin at or before getPosition();
        one that does not, or that ends sooner than lookAheadBytes past it without ending the data,
        is left unused. */
    void scan (const uint8_t* data, uint64_t offset, uint64_t size, bool endOfData);

    /** The byte that the next section must begin at or before. */
    uint64_t getPosition() const noexcept { return position; }

    /** True when the scan has reached its end and later sections would change nothing. */
    bool isFinished() const noexcept { return finished; }

    /** The frames counted so far; the whole scan's result once isFinished(). */
    const Mp3Scan& getResult() const noexcept { return result; }

    /** Scans a file through read-only mappings of about windowBytes each, one at a time, so that at
        most one window is resident. A file that is empty or cannot be mapped finds no frames. */
    static Mp3Scan scanFile (const juce::File& file, juce::int64 windowBytes = defaultWindowBytes);

private:
    Mp3Scan result;
    uint64_t position = 0;            // byte of the whole data the scan stands at
    bool started = false;             // the ID3v2 tag at the start has been looked for
    bool examinedFirstFrame = false;  // the first confirmed frame was tested for an information tag
    bool finished = false;
};

} // namespace Lexameter
