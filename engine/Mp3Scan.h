#pragma once

#include <cstdint>

namespace Lexameter
{

/** What a walk over the bytes of an MP3 file found: its MPEG audio Layer III frames. */
struct Mp3Scan
{
    int frames = 0;        // audio frames counted; an encoder's information frame is not one
    int kbpsMin = 0;       // lowest bit rate among the counted frames; 0 when none
    int kbpsMax = 0;       // highest bit rate among the counted frames; 0 when none
    int sampleRate = 0;    // Hz, of the last counted frame; 0 when none
    bool mpeg1 = true;     // the last counted frame is MPEG-1 (not MPEG-2 or 2.5)
    uint64_t frameBytes = 0;     // bytes in the counted frames and the information frame, up to the data's end
    uint64_t skippedBytes = 0;   // bytes passed over one at a time: neither tags nor confirmed frames

    /** True when frames were counted and they hold at least as many bytes as the scan passed over:
        MP3 audio, not other data in which a few sync words happen to line up. */
    bool isMp3Audio() const noexcept { return frames > 0 && frameBytes >= skippedBytes; }
};

/** Counts the Layer III frames in size bytes at data, skipping ID3v2 and stopping at an ID3v1 tag.
    Never reads beyond data + size; keeps no state and may run on any thread. */
Mp3Scan scanMp3 (const uint8_t* data, uint64_t size);

} // namespace Lexameter
