#include "Mp3Scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lexameter;

namespace
{
    using Bytes = std::vector<uint8_t>;

    constexpr int mpeg1 = 0x18, mpeg2 = 0x10, mpeg25 = 0x00;
    constexpr int layer3 = 0x02, layer2 = 0x04, layer1 = 0x06;

    struct Header
    {
        int version = mpeg1;
        int bitRateIndex = 9;       // 128 kbps for MPEG-1
        int sampleRateIndex = 0;    // 44100 Hz for MPEG-1
        bool padding = false;
        bool mono = false;
        int layer = layer3;
    };

    Bytes headerBytes (const Header& h)
    {
        return { 0xff,
                 (uint8_t) (0xe0 | h.version | h.layer | 0x01),   // no CRC
                 (uint8_t) ((h.bitRateIndex << 4) | (h.sampleRateIndex << 2) | (h.padding ? 2 : 0)),
                 (uint8_t) (h.mono ? 0xc0 : 0x00) };
    }

    /** A frame of the given total length: the header, then filler that holds no header. */
    Bytes frame (const Header& h, size_t length, uint8_t filler = 0x55)
    {
        auto bytes = headerBytes (h);
        bytes.resize (length, filler);
        return bytes;
    }

    void append (Bytes& to, const Bytes& more) { to.insert (to.end(), more.begin(), more.end()); }

    void append (Bytes& to, const std::string& text) { to.insert (to.end(), text.begin(), text.end()); }

    Bytes frames (const Header& h, size_t length, int count)
    {
        Bytes bytes;
        for (int i = 0; i < count; ++i)
            append (bytes, frame (h, length));
        return bytes;
    }

    /** An ID3v2 tag header for a body of bodySize bytes (synch-safe), with the body as zeros. */
    Bytes id3v2 (uint32_t bodySize, bool footerFlag)
    {
        Bytes bytes { 'I', 'D', '3', 4, 0, (uint8_t) (footerFlag ? 0x10 : 0x00),
                      (uint8_t) ((bodySize >> 21) & 0x7f), (uint8_t) ((bodySize >> 14) & 0x7f),
                      (uint8_t) ((bodySize >> 7) & 0x7f), (uint8_t) (bodySize & 0x7f) };
        bytes.resize (10 + bodySize, 0);
        return bytes;
    }

    Mp3Scan scan (const Bytes& bytes)
    {
        // An exact-sized heap copy, so that a read past the end is a read past the allocation.
        auto* copy = new uint8_t[bytes.size() + 1];
        std::copy (bytes.begin(), bytes.end(), copy);
        const auto result = scanMp3 (bytes.empty() ? nullptr : copy, bytes.size());
        delete[] copy;
        return result;
    }

    void expectNothingFound (const Mp3Scan& s)
    {
        EXPECT_EQ (s.frames, 0);
        EXPECT_EQ (s.kbpsMin, 0);
        EXPECT_EQ (s.kbpsMax, 0);
        EXPECT_EQ (s.sampleRate, 0);
        EXPECT_TRUE (s.mpeg1);
    }
}

TEST (Mp3Scan, TooLittleDataFindsNothing)
{
    Bytes tagPastEnd = id3v2 (100, false);
    tagPastEnd[7] = 0x7f;                              // claims about 2 MB
    append (tagPastEnd, frames ({}, 417, 3));          // frames inside the claimed tag are never reached

    Bytes tagThenThreeBytes = id3v2 (20, false);
    append (tagThenThreeBytes, Bytes { 0xff, 0xfb, 0x90 });

    const std::vector<std::pair<const char*, Bytes>> rows {
        { "empty", {} },
        { "three bytes of a header", { 0xff, 0xfb, 0x90 } },
        { "ID3v2 tag reaching past the end", tagPastEnd },
        { "ID3v2 tag followed by three bytes", tagThenThreeBytes },
        { "ID3 with fewer than 10 bytes", { 'I', 'D', '3', 4, 0, 0, 0, 0, 0 } },
    };

    for (const auto& [name, bytes] : rows)
    {
        SCOPED_TRACE (name);
        expectNothingFound (scan (bytes));
    }

    expectNothingFound (scanMp3 (nullptr, 1000));
}

TEST (Mp3Scan, FrameLengthsFollowTheHeaderTables)
{
    struct Row { const char* name; Header header; size_t length; int kbps; int sampleRate; bool mpeg1; };
    const Row rows[] = {
        { "MPEG-1 128 kbps 44.1 kHz", { mpeg1, 9, 0, false }, 417, 128, 44100, true },
        { "MPEG-1 128 kbps 44.1 kHz padded", { mpeg1, 9, 0, true }, 418, 128, 44100, true },
        { "MPEG-1 320 kbps 48 kHz", { mpeg1, 14, 1, false }, 960, 320, 48000, true },
        { "MPEG-1 32 kbps 32 kHz mono", { mpeg1, 1, 2, false, true }, 144, 32, 32000, true },
        { "MPEG-2 64 kbps 22.05 kHz", { mpeg2, 8, 0, false }, 208, 64, 22050, false },
        { "MPEG-2 160 kbps 24 kHz", { mpeg2, 14, 1, false }, 480, 160, 24000, false },
        { "MPEG-2 8 kbps 16 kHz", { mpeg2, 1, 2, false }, 36, 8, 16000, false },
        { "MPEG-2.5 8 kbps 8 kHz", { mpeg25, 1, 2, false }, 72, 8, 8000, false },
        { "MPEG-2.5 64 kbps 11.025 kHz padded", { mpeg25, 8, 0, true }, 418, 64, 11025, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A wrong length breaks the chain: only the last frame, which runs to the end, would count.
        const auto s = scan (frames (row.header, row.length, 5));
        EXPECT_EQ (s.frames, 5);
        EXPECT_EQ (s.kbpsMin, row.kbps);
        EXPECT_EQ (s.kbpsMax, row.kbps);
        EXPECT_EQ (s.sampleRate, row.sampleRate);
        EXPECT_EQ (s.mpeg1, row.mpeg1);
    }
}

TEST (Mp3Scan, PaddedAndUnpaddedFramesChain)
{
    Bytes bytes;
    for (int i = 0; i < 10; ++i)
        append (bytes, i % 3 == 0 ? frame ({ mpeg1, 9, 0, true }, 418) : frame ({ mpeg1, 9, 0, false }, 417));

    EXPECT_EQ (scan (bytes).frames, 10);
}

TEST (Mp3Scan, BitRateRangeOverMixedFrames)
{
    Bytes bytes;
    append (bytes, frame ({ mpeg1, 13, 0 }, 835));   // 256 kbps
    append (bytes, frame ({ mpeg1, 9, 0 }, 417));    // 128 kbps
    append (bytes, frame ({ mpeg1, 14, 0 }, 1044));  // 320 kbps
    append (bytes, frame ({ mpeg1, 9, 0 }, 417));

    const auto s = scan (bytes);
    EXPECT_EQ (s.frames, 4);
    EXPECT_EQ (s.kbpsMin, 128);
    EXPECT_EQ (s.kbpsMax, 320);
}

TEST (Mp3Scan, LastCountedFrameGivesRateAndVersion)
{
    Bytes bytes = frames ({ mpeg1, 9, 0 }, 417, 3);
    append (bytes, frames ({ mpeg2, 8, 0 }, 208, 2));

    const auto s = scan (bytes);
    EXPECT_EQ (s.frames, 5);
    EXPECT_EQ (s.sampleRate, 22050);
    EXPECT_FALSE (s.mpeg1);
    EXPECT_EQ (s.kbpsMin, 64);
    EXPECT_EQ (s.kbpsMax, 128);
}

TEST (Mp3Scan, Id3v2TagIsSkippedWithAndWithoutFooter)
{
    const Header h { mpeg1, 11, 0 };   // 192 kbps, 626 bytes

    Bytes plain = id3v2 (300, false);
    append (plain, frames (h, 626, 4));

    Bytes footer = id3v2 (300, true);
    append (footer, std::string ("3DI\x04\x00\x10\x00\x00\x02\x2c", 10));
    append (footer, frames (h, 626, 4));

    Bytes large = id3v2 (200000, false);   // uses all four synch-safe bytes
    append (large, frames (h, 626, 4));

    EXPECT_EQ (scan (plain).frames, 4);
    EXPECT_EQ (scan (footer).frames, 4);
    EXPECT_EQ (scan (large).frames, 4);

    // A header right after the tag body and nothing else: read from tag size + 10 it is a
    // frame running to the end; with the footer flag the scan starts past the end.
    Bytes cut = id3v2 (300, false);
    append (cut, frame (h, 10));
    EXPECT_EQ (scan (cut).frames, 1);

    cut[5] = 0x10;
    EXPECT_EQ (scan (cut).frames, 0);
}

TEST (Mp3Scan, InformationFrameIsNotCounted)
{
    struct Row { const char* name; Header header; size_t length; size_t tagOffset; const char* tag; };
    const Row rows[] = {
        { "Info, MPEG-1 stereo", { mpeg1, 11, 0 }, 626, 36, "Info" },
        { "Xing, MPEG-1 stereo", { mpeg1, 11, 0 }, 626, 36, "Xing" },
        { "VBRI, MPEG-1 stereo", { mpeg1, 11, 0 }, 626, 36, "VBRI" },
        { "Xing, MPEG-1 mono", { mpeg1, 11, 0, false, true }, 626, 21, "Xing" },
        { "VBRI, MPEG-1 mono", { mpeg1, 11, 0, false, true }, 626, 36, "VBRI" },
        { "Info, MPEG-2 stereo", { mpeg2, 8, 0 }, 208, 21, "Info" },
        { "Xing, MPEG-2 mono", { mpeg2, 8, 0, false, true }, 208, 13, "Xing" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto first = frame (row.header, row.length);
        std::copy (row.tag, row.tag + 4, first.begin() + (long) row.tagOffset);

        Bytes bytes = first;
        append (bytes, frames (row.header, row.length, 100));

        const auto s = scan (bytes);
        EXPECT_EQ (s.frames, 100);
        EXPECT_EQ (s.kbpsMin, s.kbpsMax);
        EXPECT_EQ (s.kbpsMin, row.header.version == mpeg1 ? 192 : 64);
    }
}

TEST (Mp3Scan, InformationTagCountsOnlyInTheFirstFrameAtItsPlace)
{
    const Header h { mpeg1, 11, 0 };

    // "Xing" where mono side information would end, in a stereo frame: an audio frame.
    auto misplaced = frame (h, 626);
    std::copy_n ("Xing", 4, misplaced.begin() + 21);
    Bytes bytes = misplaced;
    append (bytes, frames (h, 626, 10));
    EXPECT_EQ (scan (bytes).frames, 11);

    // "Info" in the second frame: only the first confirmed frame is examined.
    auto second = frame (h, 626);
    std::copy_n ("Info", 4, second.begin() + 36);
    bytes = frame (h, 626);
    append (bytes, second);
    append (bytes, frames (h, 626, 10));
    EXPECT_EQ (scan (bytes).frames, 12);

    // A lone first frame cut before its tag would lie: counted, since the tag is not within the data.
    EXPECT_EQ (scan (frame (h, 30)).frames, 1);
}

TEST (Mp3Scan, JunkIsWalkedAndFalseHeadersAreNotCounted)
{
    const Header h { mpeg1, 9, 0 };

    Bytes bytes (500, 0x20);
    const auto fake = headerBytes (h);
    std::copy (fake.begin(), fake.end(), bytes.begin() + 40);   // 417 bytes later: more junk
    append (bytes, frames (h, 417, 6));
    append (bytes, Bytes (300, 0x00));
    append (bytes, frames (h, 417, 4));

    const auto s = scan (bytes);
    // The sixth frame is followed by junk, so it is not confirmed either.
    EXPECT_EQ (s.frames, 9);
    EXPECT_EQ (s.kbpsMin, 128);

    // A header whose follower is a header of reserved sample rate is not confirmed.
    Bytes pair = frame (h, 417);
    append (pair, frame ({ mpeg1, 9, 3 }, 417));
    append (pair, Bytes (10, 0x00));
    EXPECT_EQ (scan (pair).frames, 0);
}

TEST (Mp3Scan, Id3v1TagEndsTheScanOnlyAfterAFrame)
{
    const Header h { mpeg1, 9, 0 };

    Bytes afterFrames = frames (h, 417, 5);
    append (afterFrames, "TAG");
    append (afterFrames, Bytes (4, 0x20));
    append (afterFrames, frames (h, 417, 3));   // never reached
    EXPECT_EQ (scan (afterFrames).frames, 5);

    Bytes beforeFrames;
    append (beforeFrames, "TAG");
    append (beforeFrames, Bytes (125, 0x20));
    append (beforeFrames, frames (h, 417, 5));
    EXPECT_EQ (scan (beforeFrames).frames, 5);

    // "TAG" right after a frame confirms it, even when the frame is the only one.
    Bytes single = frame (h, 417);
    append (single, "TAG");
    append (single, Bytes (125, 0x20));
    EXPECT_EQ (scan (single).frames, 1);
}

TEST (Mp3Scan, LastFrameCountsWhenTheDataEndsInsideIt)
{
    Bytes bytes = frames ({}, 417, 3);
    append (bytes, frame ({}, 200));
    EXPECT_EQ (scan (bytes).frames, 4);

    // Three bytes of a fourth header do not make a frame.
    bytes = frames ({}, 417, 3);
    append (bytes, Bytes { 0xff, 0xfb, 0x90 });
    EXPECT_EQ (scan (bytes).frames, 3);
}

TEST (Mp3Scan, HeadersThatAreNeverCounted)
{
    struct Row { const char* name; Header header; };
    const Row rows[] = {
        { "Layer I", { mpeg1, 9, 0, false, false, layer1 } },
        { "Layer II", { mpeg1, 9, 0, false, false, layer2 } },
        { "free format", { mpeg1, 0, 0 } },
        { "bit-rate index 15", { mpeg1, 15, 0 } },
        { "sample-rate index 3", { mpeg1, 9, 3 } },
        { "reserved version", { 0x08, 9, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        expectNothingFound (scan (frames (row.header, 417, 8)));
    }

    Bytes noSync = frames ({}, 417, 4);
    for (size_t i = 0; i < noSync.size(); i += 417)
        noSync[i + 1] = 0xdb;   // only two of the three top sync bits in the second byte
    expectNothingFound (scan (noSync));
}
