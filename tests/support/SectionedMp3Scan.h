#pragma once

#include "Mp3Scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Lexameter::test
{

/** Scans bytes through sections that end window bytes past the scan position and begin up to
    reachBack bytes before it, the way page-rounded mappings do. Each section is an exact-sized
    heap copy, so that a read outside it is a read outside the allocation. stalled is set when a
    section failed to move the scan on (a section this long must always do so). */
inline Mp3Scan scanInSections (const uint8_t* data, uint64_t size, uint64_t window, uint64_t reachBack, bool& stalled)
{
    Mp3Scanner scanner;
    stalled = false;

    while (! scanner.isFinished())
    {
        const uint64_t position = scanner.getPosition();

        if (position >= size)
        {
            scanner.scan (nullptr, position, 0, true);
            break;
        }

        const uint64_t start = position - std::min (position, reachBack);
        const uint64_t end = std::min (size, position + window);

        const auto section = std::make_unique<uint8_t[]> ((size_t) (end - start));
        std::memcpy (section.get(), data + start, (size_t) (end - start));
        scanner.scan (section.get(), start, end - start, end == size);

        if (! scanner.isFinished() && scanner.getPosition() == position)
        {
            stalled = true;
            break;
        }
    }

    return scanner.getResult();
}

} // namespace Lexameter::test
