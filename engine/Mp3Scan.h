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
};

/** Counts the Layer III frames in size bytes at data, skipping ID3v2 and stopping at an ID3v1 tag.
    Never reads beyond data + size; keeps no state and may run on any thread. */
Mp3Scan scanMp3 (const uint8_t* data, uint64_t size);

} // namespace Lexameter
