#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Lexameter::test
{

/** Random bytes with the MPEG-1 Layer III sync pair 0xFF 0xFB written at the start and then every
    200 to 1500 bytes: data that looks like MP3 to a decoder that resynchronises on any sync word.
    The bytes are exactly those of Python's random.Random(seed) running
        b = bytearray(r.randbytes(size)); p = 0
        while p + 2 < len(b): b[p:p+2] = b'\xff\xfb'; p += r.randint(200, 1500)
    so that a file made by that recipe elsewhere can be rebuilt here without Python. */
juce::MemoryBlock randomBytesWithSyncPairs (uint32_t seed, size_t size = 300000);

} // namespace Lexameter::test
