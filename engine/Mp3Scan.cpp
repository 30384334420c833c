/*
 * Scans a whole buffer in one call, which also marks its end as the data's end.
 */
#include "Mp3Scan.h"

#include "Mp3Scanner.h"

namespace Lexameter
{

Mp3Scan scanMp3 (const uint8_t* data, uint64_t size)
{
    if (data == nullptr)
        return {};

    Mp3Scanner scanner;
    scanner.scan (data, 0, size, true);
    return scanner.getResult();
}

} // namespace Lexameter
