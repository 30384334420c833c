/*
 * Counts MPEG Layer III frames in data handed over in order as sections, keeping position,
 * started, finished and result between calls so a file can be read window by window. scan skips a
 * leading ID3v2 tag, counts each confirmed frame, leaves a first information frame out, and stops
 * at a TAG after frames. scanFile maps windows from the scanner's position until it finishes.
 */
#include "Mp3Scanner.h"

namespace Lexameter
{

namespace
{
    // Facts of one frame header as readHeader decodes them; lengthBytes includes the padding byte.
    struct FrameHeader
    {
        int kbps = 0;
        int sampleRate = 0;     // Hz
        int lengthBytes = 0;
        bool mpeg1 = true;
        bool mono = false;
    };

    // Layer III bit rates in kbps by index; MPEG-2 and MPEG-2.5 share the second row.
    constexpr int mpeg1Kbps[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    constexpr int mpeg2Kbps[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
    constexpr int baseRates[3] = { 44100, 48000, 32000 };

    /** Reads the four bytes at p; false when they are not a Layer III header we can count. */
    bool readHeader (const uint8_t* p, FrameHeader& header)
    {
        const int b1 = p[1], b2 = p[2], b3 = p[3];

        if (p[0] != 0xff || (b1 & 0xe0) != 0xe0)
            return false;

        const int version = b1 & 0x18;
        const int bitRateIndex = b2 >> 4;
        const int sampleRateIndex = (b2 >> 2) & 3;

        // Rejects the reserved version, layers other than III, and rate indices whose table
        // entries are zero or absent.
        if (version == 0x08 || (b1 & 0x06) != 0x02 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3)
            return false;

        header.mpeg1 = version == 0x18;
        header.kbps = header.mpeg1 ? mpeg1Kbps[bitRateIndex] : mpeg2Kbps[bitRateIndex];
        header.sampleRate = baseRates[sampleRateIndex] / (header.mpeg1 ? 1 : (version == 0x10 ? 2 : 4));
        // Example: MPEG-1 at 128 kbps and 44100 Hz gives 144000 × 128 / 44100 = 417 bytes after
        // integer division, 418 with the padding bit set.
        header.lengthBytes = ((b2 >> 1) & 1) + (header.mpeg1 ? 144000 : 72000) * header.kbps / header.sampleRate;
        header.mono = (b3 >> 6) == 3;
        return true;
    }

    bool isTag (const uint8_t* p)
    {
        return p[0] == 'T' && p[1] == 'A' && p[2] == 'G';
    }

    bool matches (const uint8_t* p, const char* text)
    {
        return p[0] == (uint8_t) text[0] && p[1] == (uint8_t) text[1] && p[2] == (uint8_t) text[2] && p[3] == (uint8_t) text[3];
    }
}

void Mp3Scanner::scan (const uint8_t* data, uint64_t offset, uint64_t size, bool endOfData)
{
    // A section beginning after the position would leave bytes unseen, so it is ignored, as is any
    // call after finishing.
    if (finished || position < offset || (data == nullptr && size > 0))
        return;

    const uint64_t end = offset + size;

    // Bytes of the section left from a position of the whole data, zero at or past its end.
    const auto remaining = [end] (uint64_t at) { return at < end ? end - at : 0; };
    const auto bytesAt = [data, offset] (uint64_t at) { return data + (at - offset); };

    if (! started)
    {
        // The first step waits for ten bytes, the size of an ID3v2 header, unless no more data
        // will come.
        if (size < 10 && ! endOfData)
            return;

        started = true;

        // Four seven-bit size bytes: 0, 0, 2, 1 give 257, so scanning resumes at 267, or 277 with
        // a footer.
        if (offset == 0 && size >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3')
        {
            const uint64_t tagSize = ((uint64_t) (data[6] & 0x7f) << 21) | ((uint64_t) (data[7] & 0x7f) << 14)
                                   | ((uint64_t) (data[8] & 0x7f) << 7) | (uint64_t) (data[9] & 0x7f);
            const bool hasFooter = (data[5] & 0x10) != 0;
            position = tagSize + (hasFooter ? 20 : 10);
        }
    }

    for (;;)
    {
        if (remaining (position) < 4)
        {
            // Fewer than four bytes hold no header: the scan ends only at the data's end,
            // otherwise it waits for the next section.
            finished = endOfData;
            return;
        }

        // Short of the data's end, a step runs only where everything it may look at is in the section.
        if (! endOfData && remaining (position) < lookAheadBytes)
            return;

        const uint8_t* here = bytesAt (position);
        FrameHeader header;

        if (readHeader (here, header))
        {
            const uint64_t next = position + (uint64_t) header.lengthBytes;
            FrameHeader following;
            // A header counts only when another header or a TAG stands where its frame ends, or
            // the data ends there; a lone sync word is not enough.
            const bool confirmed = remaining (next) < 4
                                || readHeader (bytesAt (next), following)
                                || isTag (bytesAt (next));

            if (confirmed)
            {
                if (! examinedFirstFrame)
                {
                    examinedFirstFrame = true;

                    // The information tag follows the four header bytes and the side information:
                    // 36 bytes into an MPEG-1 stereo frame, where VBRI always sits.
                    const uint64_t sideInfoBytes = header.mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
                    const uint64_t tagAt = position + 4 + sideInfoBytes;
                    const uint64_t vbriAt = position + 36;
                    const bool xingOrInfo = remaining (tagAt) >= 4 && (matches (bytesAt (tagAt), "Xing") || matches (bytesAt (tagAt), "Info"));
                    const bool vbri = remaining (vbriAt) >= 4 && matches (bytesAt (vbriAt), "VBRI");

                    if (xingOrInfo || vbri)
                    {
                        // Its bytes count toward frameBytes, clipped to the data present, but not
                        // toward frames or bit rates.
                        result.frameBytes += juce::jmin ((uint64_t) header.lengthBytes, remaining (position));
                        position = next;
                        continue;
                    }
                }

                if (result.frames == 0 || header.kbps < result.kbpsMin)
                    result.kbpsMin = header.kbps;
                if (result.frames == 0 || header.kbps > result.kbpsMax)
                    result.kbpsMax = header.kbps;

                ++result.frames;
                result.sampleRate = header.sampleRate;
                result.mpeg1 = header.mpeg1;
                result.frameBytes += juce::jmin ((uint64_t) header.lengthBytes, remaining (position));
                position = next;
                continue;
            }
        }

        // A TAG ends the scan only after frames; before them its bytes are skipped one by one.
        if (result.frames > 0 && isTag (here))
        {
            finished = true;
            return;
        }

        ++result.skippedBytes;
        ++position;
    }
}

Mp3Scan Mp3Scanner::scanFile (const juce::File& file, juce::int64 windowBytes)
{
    const auto fileSize = file.getSize();

    if (fileSize <= 0)
        return {};

    // Every window must reach past the look-ahead, or the scan could not move on.
    windowBytes = juce::jmax (windowBytes, (juce::int64) lookAheadBytes + 1);

    Mp3Scanner scanner;

    while (! scanner.isFinished())
    {
        const auto start = (juce::int64) scanner.getPosition();

        if (start >= fileSize)
        {
            // A position at or past the end, as after an oversized tag, still needs this empty
            // call to mark the scan finished.
            scanner.scan (nullptr, (uint64_t) start, 0, true);
            break;
        }

        const auto wantedEnd = juce::jmin (fileSize, start + windowBytes);
        const juce::MemoryMappedFile section (file, { start, wantedEnd }, juce::MemoryMappedFile::readOnly);
        const auto range = section.getRange();   // starts on a page boundary at or before start

        // A failed mapping, or one starting after start, would leave bytes unseen, so the result
        // is empty.
        if (section.getData() == nullptr || range.isEmpty() || range.getStart() > start)
            return {};

        // A file cut short since its size was taken ends where its mapping ends.
        const bool endOfData = range.getEnd() >= fileSize || range.getEnd() < wantedEnd;
        const auto before = scanner.getPosition();

        scanner.scan (static_cast<const uint8_t*> (section.getData()), (uint64_t) range.getStart(),
                      (uint64_t) range.getLength(), endOfData);

        // At the data's end without progress or finishing, another pass would map the same window
        // forever.
        if (! scanner.isFinished() && scanner.getPosition() == before && endOfData)
            break;
    }

    return scanner.getResult();
}

} // namespace Lexameter
