#include "Mp3Scan.h"
#include "Mp3Scanner.h"
#include "SectionedMp3Scan.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

    void expectSame (const Mp3Scan& a, const Mp3Scan& b)
    {
        EXPECT_EQ (a.frames, b.frames);
        EXPECT_EQ (a.kbpsMin, b.kbpsMin);
        EXPECT_EQ (a.kbpsMax, b.kbpsMax);
        EXPECT_EQ (a.sampleRate, b.sampleRate);
        EXPECT_EQ (a.mpeg1, b.mpeg1);
        EXPECT_EQ (a.frameBytes, b.frameBytes);
        EXPECT_EQ (a.skippedBytes, b.skippedBytes);
    }

    Mp3Scan scanInSections (const Bytes& bytes, uint64_t window, uint64_t reachBack)
    {
        bool stalled = false;
        const auto result = test::scanInSections (bytes.data(), bytes.size(), window, reachBack, stalled);
        EXPECT_FALSE (stalled) << "no progress with a window of " << window;
        return result;
    }

    /** The whole-buffer scan, checked against scans of the same bytes through small windows. */
    Mp3Scan scan (const Bytes& bytes)
    {
        // An exact-sized heap copy, so that a read past the end is a read past the allocation.
        auto* copy = new uint8_t[bytes.size()];
        std::copy (bytes.begin(), bytes.end(), copy);
        const auto result = scanMp3 (bytes.empty() ? nullptr : copy, bytes.size());
        delete[] copy;

        for (const uint64_t window : { Mp3Scanner::lookAheadBytes + 1, Mp3Scanner::lookAheadBytes + 300, (uint64_t) 4099 })
            for (const uint64_t reachBack : { (uint64_t) 0, (uint64_t) 777 })
            {
                SCOPED_TRACE ("window " + std::to_string (window) + ", reaching back " + std::to_string (reachBack));
                expectSame (scanInSections (bytes, window, reachBack), result);
            }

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

    // A header in junk that no header follows is not confirmed, so the information frame after
    // it is still the first one examined.
    bytes = Bytes (100, 0x20);
    const auto fake = headerBytes (h);
    std::copy (fake.begin(), fake.end(), bytes.begin() + 10);
    auto info = frame (h, 626);
    std::copy_n ("Info", 4, info.begin() + 36);
    append (bytes, info);
    append (bytes, frames (h, 626, 10));
    EXPECT_EQ (scan (bytes).frames, 10);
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

    // An information frame is confirmed but not counted, so a "TAG" after it does not end the scan.
    auto info = frame (h, 417);
    std::copy_n ("Info", 4, info.begin() + 36);
    Bytes afterInfo = info;
    append (afterInfo, "TAG");
    append (afterInfo, Bytes (125, 0x20));
    append (afterInfo, frames (h, 417, 4));
    EXPECT_EQ (scan (afterInfo).frames, 4);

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

TEST (Mp3Scan, BytesInFramesAndBytesPassedOver)
{
    const Header h { mpeg1, 9, 0 };   // 417-byte frames
    auto info = frame (h, 417);
    std::copy_n ("Info", 4, info.begin() + 36);

    struct Row { const char* name; Bytes bytes; int frames; uint64_t frameBytes, skippedBytes; bool mp3Audio; };
    std::vector<Row> rows;

    rows.push_back ({ "frames only", frames (h, 417, 10), 10, 4170, 0, true });

    Bytes tagged = id3v2 (2000, false);
    append (tagged, info);
    append (tagged, frames (h, 417, 4));
    append (tagged, "TAG");
    append (tagged, Bytes (125, 0x20));
    rows.push_back ({ "tags are neither, the information frame is a frame", tagged, 4, 5 * 417, 0, true });

    Bytes cut = frames (h, 417, 3);
    append (cut, frame (h, 200));
    rows.push_back ({ "a frame cut by the end counts up to the end", cut, 4, 3 * 417 + 200, 0, true });

    Bytes halfJunk (1668, 0x20);
    append (halfJunk, frames (h, 417, 4));
    rows.push_back ({ "as much junk as frames", halfJunk, 4, 1668, 1668, true });

    Bytes moreJunk (1669, 0x20);
    append (moreJunk, frames (h, 417, 4));
    rows.push_back ({ "more junk than frames", moreJunk, 4, 1668, 1669, false });

    Bytes loneHeaderAtTheEnd (300000, 0x20);
    const auto fake = headerBytes (h);
    std::copy (fake.begin(), fake.end(), loneHeaderAtTheEnd.end() - 300);
    rows.push_back ({ "a lone header near the end of junk", loneHeaderAtTheEnd, 1, 300, 300000 - 300, false });

    rows.push_back ({ "junk alone", Bytes (5000, 0x20), 0, 0, 4997, false });   // the last three bytes hold no header

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto s = scan (row.bytes);
        EXPECT_EQ (s.frames, row.frames);
        EXPECT_EQ (s.frameBytes, row.frameBytes);
        EXPECT_EQ (s.skippedBytes, row.skippedBytes);
        EXPECT_EQ (s.isMp3Audio(), row.mp3Audio);
    }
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

TEST (Mp3Scan, WindowedScanFindsWhatTheWholeScanFinds)
{
    // The longest frames there are: MPEG-1 320 kbps and MPEG-2.5 160 kbps, both padded, 1441 bytes.
    const Header longest1 { mpeg1, 14, 2, true };
    const Header longest25 { mpeg25, 14, 2, true };
    EXPECT_EQ (scan (frames (longest1, 1441, 12)).frames, 12);
    EXPECT_EQ (scan (frames (longest25, 1441, 12)).frames, 12);

    // A tag larger than every window, then an information frame and frames of mixed lengths.
    Bytes bigTag = id3v2 (20000, true);
    append (bigTag, Bytes (10, 0));
    auto info = frame ({ mpeg1, 11, 0 }, 626);
    std::copy_n ("Info", 4, info.begin() + 36);
    append (bigTag, info);
    for (int i = 0; i < 40; ++i)
        append (bigTag, frame (i % 2 == 0 ? longest1 : Header { mpeg1, 9, 0, i % 3 == 0 }, i % 2 == 0 ? 1441 : (i % 3 == 0 ? 418 : 417)));
    append (bigTag, "TAG");
    append (bigTag, Bytes (125, 0x20));
    const auto tagged = scan (bigTag);
    EXPECT_EQ (tagged.frames, 40);
    EXPECT_EQ (tagged.kbpsMin, 128);
    EXPECT_EQ (tagged.kbpsMax, 320);

    // An information frame and a "TAG" at every offset against the window edges.
    for (size_t lead = 0; lead < 1500; lead += 61)
    {
        SCOPED_TRACE ("lead " + std::to_string (lead));
        Bytes bytes (lead, 0x20);
        auto xing = frame ({ mpeg2, 8, 0, false, true }, 208);
        std::copy_n ("Xing", 4, xing.begin() + 13);
        append (bytes, xing);
        append (bytes, frames ({ mpeg2, 8, 0 }, 208, 30));
        append (bytes, "TAG");
        append (bytes, frames ({ mpeg2, 8, 0 }, 208, 3));
        EXPECT_EQ (scan (bytes).frames, 30);
    }

    // Junk strewn with header-like bytes, so that false headers and chains break at every place.
    std::mt19937 random (1234);
    const Bytes likely[] = { headerBytes ({}), headerBytes (longest1), headerBytes ({ mpeg2, 8, 0 }),
                             headerBytes ({ mpeg1, 11, 0 }), { 'T', 'A', 'G' }, { 'X', 'i', 'n', 'g' } };

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Bytes bytes;

        if (round % 4 == 0)
            append (bytes, id3v2 ((uint32_t) (random() % 6000), round % 8 == 0));

        while (bytes.size() < 9000)
        {
            const auto pick = random() % 10;
            if (pick < 6)
                append (bytes, likely[pick]);
            else if (pick < 8)
                append (bytes, frames ({ mpeg1, 9, 0 }, 417, (int) (random() % 4)));
            else
                bytes.resize (bytes.size() + random() % 700, (uint8_t) random());
        }

        scan (bytes);
    }
}

TEST (Mp3Scan, SectionsThatCannotBeUsedAreLeftAlone)
{
    const Bytes bytes = frames ({}, 417, 20);

    Mp3Scanner scanner;
    scanner.scan (bytes.data() + 100, 100, 4000, false);   // begins after the scan position
    EXPECT_EQ (scanner.getPosition(), 0u);
    scanner.scan (bytes.data(), 0, Mp3Scanner::lookAheadBytes - 1, false);   // too short to decide
    EXPECT_EQ (scanner.getPosition(), 0u);
    EXPECT_EQ (scanner.getResult().frames, 0);

    scanner.scan (bytes.data(), 0, 4000, false);
    EXPECT_FALSE (scanner.isFinished());
    EXPECT_GT (scanner.getResult().frames, 0);

    const auto position = scanner.getPosition();
    scanner.scan (bytes.data() + position, position, bytes.size() - position, true);
    EXPECT_TRUE (scanner.isFinished());
    EXPECT_EQ (scanner.getResult().frames, 20);
}

TEST (Mp3Scan, FileScannedThroughMappedWindowsMatchesTheWholeScan)
{
    test::TemporaryFolder folder;
    std::vector<juce::File> files;

    const auto wav = folder.getFile ("speech.wav");
    ASSERT_TRUE (test::writeAudioFile (wav, test::speechLike (44100.0, 6.0)));
    for (auto [name, arguments] : { std::pair { "cbr.mp3", "-b 192 --cbr" }, { "vbr.mp3", "-V 2" },
                                    { "mpeg2.mp3", "--resample 22.05 -b 64" }, { "mono.mp3", "-m m -b 320" } })
    {
        files.push_back (folder.getFile (name));
        ASSERT_TRUE (test::encodeMp3 (wav, files.back(), arguments));
    }

    // A tag spanning several pages ahead of lame's frames, and lame's frames behind junk.
    juce::MemoryBlock encoded;
    ASSERT_TRUE (files[0].loadFileAsData (encoded));
    Bytes tagged = id3v2 (3 * 4096 + 123, false);
    tagged.insert (tagged.end(), (const uint8_t*) encoded.getData(), (const uint8_t*) encoded.getData() + encoded.getSize());
    Bytes junk (5000, 0xff);
    junk.insert (junk.end(), (const uint8_t*) encoded.getData(), (const uint8_t*) encoded.getData() + encoded.getSize() / 3);

    for (auto [name, bytes] : { std::pair { "tagged.mp3", tagged }, { "junk.mp3", junk },
                                { "longest.mp3", frames ({ mpeg1, 14, 2, true }, 1441, 300) },
                                { "tiny.mp3", frames ({}, 417, 1) } })
    {
        files.push_back (folder.getFile (name));
        ASSERT_TRUE (files.back().replaceWithData (bytes.data(), bytes.size()));
    }

    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        const auto whole = scanMp3 (static_cast<const uint8_t*> (data.getData()), data.getSize());
        EXPECT_GT (whole.frames, 0);

        for (const juce::int64 window : { (juce::int64) 1, (juce::int64) 4096, (juce::int64) 8192 + 3000, Mp3Scanner::defaultWindowBytes })
        {
            SCOPED_TRACE (file.getFileName() + ", window " + juce::String (window));
            expectSame (Mp3Scanner::scanFile (file, window), whole);
        }
    }

    const auto empty = folder.getFile ("empty.mp3");
    ASSERT_TRUE (empty.create().wasOk());
    expectNothingFound (Mp3Scanner::scanFile (empty));
    expectNothingFound (Mp3Scanner::scanFile (folder.getFile ("missing.mp3")));
}
