// Feeds arbitrary bytes to the MP3 frame scan. libFuzzer hands over a buffer of exactly the
// given size, so AddressSanitizer reports any read past its end.
#include "Mp3Scan.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto scan = Lexameter::scanMp3 (data, size);

    const bool consistent = scan.frames >= 0
                         && (scan.frames == 0 ? scan.kbpsMin == 0 && scan.kbpsMax == 0 && scan.sampleRate == 0 && scan.mpeg1
                                              : scan.kbpsMin >= 8 && scan.kbpsMin <= scan.kbpsMax && scan.kbpsMax <= 320
                                                    && scan.sampleRate >= 8000 && scan.sampleRate <= 48000)
                         && (uint64_t) scan.frames * 24 <= (uint64_t) size + 24;   // no frame is shorter than 24 bytes

    if (! consistent)
        __builtin_trap();

    return 0;
}
