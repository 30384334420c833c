// Feeds arbitrary bytes to the MP3 frame scan. libFuzzer hands over a buffer of exactly the
// given size, so AddressSanitizer reports any read past its end. The input, less its last two
// bytes, is also scanned section by section through a window those two bytes choose; both
// scans must find the same.
#include "Mp3Scan.h"
#include "SectionedMp3Scan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    bool same (const Lexameter::Mp3Scan& a, const Lexameter::Mp3Scan& b)
    {
        return a.frames == b.frames && a.kbpsMin == b.kbpsMin && a.kbpsMax == b.kbpsMax
            && a.sampleRate == b.sampleRate && a.mpeg1 == b.mpeg1
            && a.frameBytes == b.frameBytes && a.skippedBytes == b.skippedBytes;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto scan = Lexameter::scanMp3 (data, size);

    const bool consistent = scan.frames >= 0
                         && (scan.frames == 0 ? scan.kbpsMin == 0 && scan.kbpsMax == 0 && scan.sampleRate == 0 && scan.mpeg1
                                              : scan.kbpsMin >= 8 && scan.kbpsMin <= scan.kbpsMax && scan.kbpsMax <= 320
                                                    && scan.sampleRate >= 8000 && scan.sampleRate <= 48000)
                         && (uint64_t) scan.frames * 24 <= (uint64_t) size + 24    // no frame is shorter than 24 bytes
                         && scan.frameBytes + scan.skippedBytes <= (uint64_t) size;

    if (! consistent)
        __builtin_trap();

    if (size >= 2)
    {
        const uint64_t body = size - 2;
        const unsigned choice = (unsigned) data[body] | ((unsigned) data[body + 1] << 8);
        const uint64_t window = Lexameter::Mp3Scanner::lookAheadBytes + 1 + (choice & 0x7ff);
        const uint64_t reachBack = (choice >> 11) * 200;

        const auto copy = std::make_unique<uint8_t[]> ((size_t) body);
        std::memcpy (copy.get(), data, (size_t) body);

        bool stalled = false;
        const auto sectioned = Lexameter::test::scanInSections (copy.get(), body, window, reachBack, stalled);

        // a section long enough must always move the scan on, and both scans must agree
        if (stalled || ! same (Lexameter::scanMp3 (copy.get(), body), sectioned))
            __builtin_trap();
    }

    return 0;
}
