#include "FileCheck.h"
#include "JunkMp3.h"
#include "Mp3Scanner.h"
#include "Mpg123AudioFormat.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    const juce::String unreadable ("Couldn't read this file.");
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    bool keepGoing (float) { return true; }

    FileResult check (const juce::File& file) { return checkFile (file, keepGoing); }

    double sineRmsDb (double amplitude) { return 20.0 * std::log10 (amplitude / std::sqrt (2.0)); }

    /** A WAV of any channel count; channel c holds a sine of amplitudes[c]. */
    bool writeMultichannelWav (const juce::File& file, double sampleRate, double seconds, const std::vector<double>& amplitudes)
    {
        const auto frames = (int) std::lround (sampleRate * seconds);
        const auto channels = (int) amplitudes.size();
        juce::AudioBuffer<float> buffer (channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, (float) (amplitudes[(size_t) c] * std::sin (2.0 * M_PI * 440.0 * (c + 1) * i / sampleRate)));

        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    /** MPEG-1 Layer III frames of 128 kbps at 44100 Hz with empty side information: silence. */
    juce::MemoryBlock silentFrames (int count, bool mpeg1 = true)
    {
        juce::MemoryBlock data;
        for (int i = 0; i < count; ++i)
        {
            juce::MemoryBlock frame (mpeg1 ? 417 : 208, true);
            auto* bytes = static_cast<uint8_t*> (frame.getData());
            bytes[0] = 0xff;
            bytes[1] = mpeg1 ? 0xfb : 0xf3;
            bytes[2] = mpeg1 ? 0x90 : 0x80;   // 128 kbps at 44.1 kHz, or 64 kbps at 22.05 kHz
            data.append (frame.getData(), frame.getSize());
        }
        return data;
    }

    void writeBytes (const juce::File& file, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }

    /** A 16-bit WAV or AIFF header for the channel count, with dataBytes bytes of 0x01 after it. */
    juce::MemoryBlock pcmWithChannels (bool aiff, int channels, int dataBytes)
    {
        juce::MemoryOutputStream out;
        const auto bytesPerFrame = channels * 2;

        if (aiff)
        {
            out.write ("FORM", 4);
            out.writeIntBigEndian (4 + 26 + 16 + dataBytes);
            out.write ("AIFFCOMM", 8);
            out.writeIntBigEndian (18);
            out.writeShortBigEndian ((short) channels);
            out.writeIntBigEndian (dataBytes / bytesPerFrame);
            out.writeShortBigEndian (16);
            const uint8_t rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
            out.write (rate44100, 10);
            out.write ("SSND", 4);
            out.writeIntBigEndian (8 + dataBytes);
            out.writeIntBigEndian (0);
            out.writeIntBigEndian (0);
        }
        else
        {
            out.write ("RIFF", 4);
            out.writeInt (4 + 24 + 8 + dataBytes);
            out.write ("WAVEfmt ", 8);
            out.writeInt (16);
            out.writeShort (1);
            out.writeShort ((short) channels);
            out.writeInt (44100);
            out.writeInt (44100 * bytesPerFrame);
            out.writeShort ((short) bytesPerFrame);
            out.writeShort (16);
            out.write ("data", 4);
            out.writeInt (dataBytes);
        }

        out.writeRepeatedByte (1, (size_t) dataBytes);
        return out.getMemoryBlock();
    }

    void expectUnreadable (const FileResult& r)
    {
        EXPECT_EQ (r.error, unreadable);
        EXPECT_EQ (r.info.sampleRate, 0.0f);
        EXPECT_EQ (r.info.channels, 0);
        EXPECT_EQ (r.measurement.toFloats(), Measurement().toFloats());
        EXPECT_EQ (r.history, nullptr);
    }

    void expectMeasuredFile (const FileResult& r)
    {
        EXPECT_TRUE (r.error.isEmpty());
        EXPECT_EQ (r.measurement.kind, Measurement::exported);
        EXPECT_TRUE (r.measurement.finished);
        EXPECT_EQ (r.measurement.pass, 0);
        EXPECT_EQ (r.measurement.startSeconds, -1.0f);
        EXPECT_NE (r.history, nullptr);
    }
}

//==============================================================================
TEST (FileInfo, TypeNames)
{
    const std::pair<int, const char*> rows[] = {
        { FileInfo::unknown, "audio" }, { FileInfo::wav, "WAV" }, { FileInfo::aiff, "AIFF" },
        { FileInfo::flac, "FLAC" }, { FileInfo::mp3, "MP3" }, { FileInfo::other, "audio" },
    };

    for (const auto& [type, name] : rows)
    {
        FileInfo info;
        info.type = type;
        EXPECT_EQ (info.getTypeName(), name) << type;
    }
}

TEST (FileInfo, Descriptions)
{
    struct Row { int type; float sampleRate; int channels; int kbpsMin, kbpsMax; bool cbr; const char* expected; };
    const Row rows[] = {
        { FileInfo::unknown, 0, 0, 0, 0, false, "audio" },
        { FileInfo::mp3, 44100, 2, 192, 192, true, "MP3 \xc2\xb7 192 kbps CBR \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },
        { FileInfo::mp3, 44100, 2, 128, 320, false, "MP3 \xc2\xb7 128\xe2\x80\x93" "320 kbps VBR \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },
        { FileInfo::mp3, 0, 0, 192, 192, true, "MP3 \xc2\xb7 192 kbps CBR" },
        { FileInfo::mp3, 22050, 1, 0, 0, false, "MP3 \xc2\xb7 22 kHz \xc2\xb7 mono" },
        { FileInfo::wav, 48000, 1, 0, 0, false, "WAV \xc2\xb7 48 kHz \xc2\xb7 mono" },
        { FileInfo::wav, 11025, 2, 0, 0, false, "WAV \xc2\xb7 11 kHz \xc2\xb7 stereo" },
        { FileInfo::flac, 88200, 6, 0, 0, false, "FLAC \xc2\xb7 88.2 kHz \xc2\xb7 stereo" },
        { FileInfo::aiff, 96000, 2, 0, 0, false, "AIFF \xc2\xb7 96 kHz \xc2\xb7 stereo" },
        { FileInfo::wav, 44056, 2, 0, 0, false, "WAV \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },     // 44.056 is 0.056 from 44
        { FileInfo::wav, 8000, 0, 128, 128, true, "WAV \xc2\xb7 8 kHz" },                     // bit rates only for MP3
        { FileInfo::other, 16000, 2, 0, 0, false, "audio \xc2\xb7 16 kHz \xc2\xb7 stereo" },
    };

    for (const auto& row : rows)
    {
        FileInfo info;
        info.type = row.type;
        info.sampleRate = row.sampleRate;
        info.channels = row.channels;
        info.kbpsMin = row.kbpsMin;
        info.kbpsMax = row.kbpsMax;
        info.cbr = row.cbr;
        EXPECT_EQ (info.getDescription(), juce::String (juce::CharPointer_UTF8 (row.expected)));
    }
}

//==============================================================================
TEST (FileCheck, FormatListInOrder)
{
    auto& formats = getAudioFormats();
    ASSERT_EQ (formats.size(), 4);
    EXPECT_NE (dynamic_cast<juce::WavAudioFormat*> (formats[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AiffAudioFormat*> (formats[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::FlacAudioFormat*> (formats[2]), nullptr);
    EXPECT_NE (dynamic_cast<juce::MP3AudioFormat*> (formats[3]), nullptr);
    EXPECT_EQ (&formats, &getAudioFormats());
}

TEST (FileCheck, TypeAndNameFromThePath)
{
    TemporaryFolder folder;
    struct Row { const char* relativePath; int type; const char* name; };
    const Row rows[] = {
        { "Chapter 1.WAV", FileInfo::wav, "Chapter 1.WAV" },
        { "b.Aiff", FileInfo::aiff, "b.Aiff" },
        { "c.aif", FileInfo::aiff, "c.aif" },
        { "d.FLAC", FileInfo::flac, "d.FLAC" },
        { "e.Mp3", FileInfo::mp3, "e.Mp3" },
        { "f.bwf", FileInfo::other, "f.bwf" },
        { "g.ogg", FileInfo::other, "g.ogg" },
        { "noextension", FileInfo::other, "noextension" },
        { "book.wav/chapter", FileInfo::other, "chapter" },     // the only dot lies in a folder name
        { "back\\slash.mp3", FileInfo::mp3, "back\\slash.mp3" },   // a backslash is part of a name here
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.relativePath);
        const auto r = check (folder.get().getChildFile (row.relativePath));   // none of them exists
        EXPECT_EQ (r.info.type, row.type);
        EXPECT_EQ (r.info.name, row.name);
        expectUnreadable (r);
    }
}

//==============================================================================
class FileCheckFormats : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TemporaryFolder>();

        auto stereo48 = sine (48000, 1.5, 1000, 0.5);
        ASSERT_TRUE (writeAudioFile (file ("stereo48.wav"), stereo48));
        ASSERT_TRUE (writeAudioFile (file ("mono44.wav"), sine (44100, 1.0, 1000, 0.25, 1)));
        ASSERT_TRUE (writeAudioFile (file ("noise.aiff"), noise (44100, 1.0, -20.0)));
        ASSERT_TRUE (writeAudioFile (file ("noise.flac"), noise (96000, 1.0, -30.0), 24));
        ASSERT_TRUE (writeMultichannelWav (file ("six.wav"), 48000, 1.0, { 0.1, 0.1, 0.9, 0.9, 0.9, 0.9 }));

        const auto source = file ("source44.wav");
        ASSERT_TRUE (writeAudioFile (source, sine (44100, 2.0, 1000, 0.5)));
        ASSERT_TRUE (writeAudioFile (file ("speech44.wav"), speechLike (44100, 4.0)));
        ASSERT_TRUE (encodeMp3 (source, file ("cbr128.mp3"), "-b 128"));
        ASSERT_TRUE (encodeMp3 (source, file ("cbr192.mp3"), "-b 192"));
        ASSERT_TRUE (encodeMp3 (file ("speech44.wav"), file ("vbr.mp3"), "-V 2"));
        ASSERT_TRUE (encodeMp3 (source, file ("mpeg2.mp3"), "--resample 22.05 -b 64"));
        ASSERT_TRUE (encodeMp3 (source, file ("mono.mp3"), "-m m -b 192"));
    }

    static void TearDownTestSuite() { folder.reset(); }

    static juce::File file (const juce::String& name) { return folder->getFile (name); }

    static std::unique_ptr<TemporaryFolder> folder;
};

std::unique_ptr<TemporaryFolder> FileCheckFormats::folder;

TEST_F (FileCheckFormats, ReadableFiles)
{
    struct Row
    {
        const char* name;
        int type; float sampleRate; int channels; int kbpsMin, kbpsMax; bool cbr;
        double seconds, secondsTolerance, rmsDb, rmsTolerance;
        bool sameChannels;
        const char* description;
    };

    const Row rows[] = {
        { "stereo48.wav", FileInfo::wav, 48000, 2, 0, 0, false, 1.5, 0.0, sineRmsDb (0.5), 0.01, true,
          "WAV \xc2\xb7 48 kHz \xc2\xb7 stereo" },
        { "mono44.wav", FileInfo::wav, 44100, 1, 0, 0, false, 1.0, 0.0, sineRmsDb (0.25), 0.01, false,
          "WAV \xc2\xb7 44.1 kHz \xc2\xb7 mono" },
        { "noise.aiff", FileInfo::aiff, 44100, 2, 0, 0, false, 1.0, 0.0, -20.0, 0.1, false,
          "AIFF \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },
        { "noise.flac", FileInfo::flac, 96000, 2, 0, 0, false, 1.0, 0.0, -30.0, 0.1, false,
          "FLAC \xc2\xb7 96 kHz \xc2\xb7 stereo" },
        // Only the first two channels are measured: the loud ones beyond them would read about −4 dB.
        { "six.wav", FileInfo::wav, 48000, 2, 0, 0, false, 1.0, 0.0, sineRmsDb (0.1), 0.01, false,
          "WAV \xc2\xb7 48 kHz \xc2\xb7 stereo" },
        // Gapless decoding gives the source's exact length; lame lowers a pure tone a little at 128 kbps.
        { "cbr128.mp3", FileInfo::mp3, 44100, 2, 128, 128, true, 2.0, 0.0, sineRmsDb (0.5), 0.6, true,
          "MP3 \xc2\xb7 128 kbps CBR \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },
        { "cbr192.mp3", FileInfo::mp3, 44100, 2, 192, 192, true, 2.0, 0.0, sineRmsDb (0.5), 0.6, true,
          "MP3 \xc2\xb7 192 kbps CBR \xc2\xb7 44.1 kHz \xc2\xb7 stereo" },
        { "mpeg2.mp3", FileInfo::mp3, 22050, 2, 64, 64, true, 2.0, 0.0, sineRmsDb (0.5), 0.6, true,
          "MP3 \xc2\xb7 64 kbps CBR \xc2\xb7 22 kHz \xc2\xb7 stereo" },
        { "mono.mp3", FileInfo::mp3, 44100, 1, 192, 192, true, 2.0, 0.0, sineRmsDb (0.5), 0.6, false,
          "MP3 \xc2\xb7 192 kbps CBR \xc2\xb7 44.1 kHz \xc2\xb7 mono" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto r = check (file (row.name));
        expectMeasuredFile (r);

        // exact facts
        EXPECT_EQ (r.info.name, row.name);
        EXPECT_EQ (r.info.type, row.type);
        EXPECT_EQ (r.info.sampleRate, row.sampleRate);
        EXPECT_EQ (r.info.channels, row.channels);
        EXPECT_EQ (r.info.kbpsMin, row.kbpsMin);
        EXPECT_EQ (r.info.kbpsMax, row.kbpsMax);
        EXPECT_EQ (r.info.cbr, row.cbr);
        EXPECT_EQ (r.info.getDescription(), juce::String (juce::CharPointer_UTF8 (row.description)));
        EXPECT_EQ (r.measurement.channels, row.channels);
        EXPECT_EQ (r.measurement.sampleRate, row.sampleRate);
        EXPECT_EQ (r.measurement.sameChannels, row.sameChannels);

        // measured values
        EXPECT_NEAR (r.measurement.seconds, row.seconds, row.secondsTolerance + 1e-6);
        EXPECT_NEAR (r.measurement.rms, row.rmsDb, row.rmsTolerance);
        EXPECT_GT (r.history->numBins, 0);
    }
}

TEST_F (FileCheckFormats, VariableBitRateMp3)
{
    const auto r = check (file ("vbr.mp3"));
    expectMeasuredFile (r);
    EXPECT_FALSE (r.info.cbr);
    EXPECT_GT (r.info.kbpsMin, 0);
    EXPECT_LT (r.info.kbpsMin, r.info.kbpsMax);
    EXPECT_TRUE (r.info.getDescription().contains (" kbps VBR"));
    EXPECT_NEAR (r.measurement.seconds, 4.0, 1e-6);
}

TEST_F (FileCheckFormats, ProgressRisesToOneAndCancelYieldsTheEmptyResult)
{
    std::vector<float> seen;
    const auto full = checkFile (file ("stereo48.wav"), [&] (float p) { seen.push_back (p); return true; });
    expectMeasuredFile (full);

    // 72000 frames: five blocks of at most 16384
    ASSERT_EQ (seen.size(), 5u);
    EXPECT_FLOAT_EQ (seen.front(), 16384.0f / 72000.0f);
    EXPECT_EQ (seen.back(), 1.0f);
    EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));

    int calls = 0;
    const auto cancelled = checkFile (file ("stereo48.wav"), [&] (float) { return ++calls < 1; });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (cancelled.info.type, FileInfo::unknown);
    EXPECT_TRUE (cancelled.info.name.isEmpty());
    EXPECT_TRUE (cancelled.error.isEmpty());
    EXPECT_EQ (cancelled.history, nullptr);
    EXPECT_EQ (cancelled.measurement.toFloats(), Measurement().toFloats());
}

TEST_F (FileCheckFormats, Mpg123ReaderSeeksToAnySample)
{
    std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (file ("vbr.mp3"), false));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), Mpg123AudioFormat::formatName);
    EXPECT_EQ (reader->lengthInSamples, 4 * 44100);

    const int total = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> whole (2, total);
    ASSERT_TRUE (reader->read (&whole, 0, total, 0, true, true));

    // Backwards, forwards, unaligned to frames, and across the end.
    const std::pair<int, int> reads[] = { { 100000, 3000 }, { 1234, 777 }, { 1152 * 40 + 17, 5000 },
                                          { 0, 10 }, { total - 100, 400 } };
    for (const auto& [start, count] : reads)
    {
        SCOPED_TRACE (start);
        juce::AudioBuffer<float> part (2, count);
        part.clear();
        reader->read (&part, 0, count, start, true, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < count; ++i)
            {
                const float expected = start + i < total ? whole.getSample (ch, start + i) : 0.0f;
                ASSERT_NEAR (part.getSample (ch, i), expected, 1e-6f) << "sample " << start + i;
            }
    }
}

TEST_F (FileCheckFormats, Mpg123ReaderDeliversTheSameSamplesToAnyChannelLayout)
{
    for (const auto* name : { "vbr.mp3", "mono.mp3" })
    {
        SCOPED_TRACE (name);
        std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (file (name), false));
        ASSERT_NE (reader, nullptr);
        const bool stereo = reader->numChannels == 2;
        EXPECT_EQ (stereo, juce::String (name) == "vbr.mp3");

        const int total = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> whole (2, total);
        ASSERT_TRUE (reader->read (&whole, 0, total, 0, true, true));

        // Sequential reads in blocks larger and smaller than the decoder's buffer, one channel at a time.
        for (const bool left : { true, false })
        {
            juce::AudioBuffer<float> one (1, total);
            one.clear();
            for (int start = 0, count = 10007; start < total; start += count, count = count == 10007 ? 333 : 10007)
                reader->read (&one, start, juce::jmin (count, total - start), start, left, ! left);

            const int ch = stereo && ! left ? 1 : 0;
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (one.getSample (0, i), whole.getSample (ch, i)) << (left ? "left" : "right") << " sample " << i;
        }

        if (! stereo)
        {
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (whole.getSample (1, i), whole.getSample (0, i)) << "sample " << i;
        }
    }
}

TEST_F (FileCheckFormats, TruncatedFilesAreMeasuredOverTheAudioTheyHold)
{
    // Each header announces the whole length; the data stops about half-way, for the PCM files
    // inside a frame. Only the whole frames present are measured, at the level they hold.
    struct Row { const char* name; double keep; double seconds, secondsTolerance, rmsDb, rmsTolerance; };
    const Row rows[] = {
        { "stereo48.wav", 0.5, 0.75, 0.0, sineRmsDb (0.5), 0.01 },
        { "mono44.wav", 0.25, 0.25, 0.0, sineRmsDb (0.25), 0.01 },
        { "noise.aiff", 0.5, 0.5, 0.0, -20.0, 0.1 },
        { "noise.flac", 0.5, 0.5, 0.05, -30.0, 0.1 },   // ends with the last whole FLAC frame
        { "cbr192.mp3", 0.5, 1.0, 0.05, sineRmsDb (0.5), 0.6 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto whole = file (row.name);
        std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (whole, false));
        ASSERT_NE (reader, nullptr);
        const auto bytesPerFrame = (juce::int64) (reader->numChannels * reader->bitsPerSample / 8);
        const auto dataBytes = reader->lengthInSamples * bytesPerFrame;
        reader.reset();

        juce::MemoryBlock data;
        ASSERT_TRUE (whole.loadFileAsData (data));
        const bool pcm = ! whole.hasFileExtension ("flac;mp3");
        const auto headerBytes = pcm ? (juce::int64) data.getSize() - dataBytes : 0;
        const auto keptBytes = headerBytes + (juce::int64) std::llround ((pcm ? (double) dataBytes : (double) data.getSize()) * row.keep);
        data.setSize ((size_t) keptBytes + (pcm ? 1 : 0));   // one byte of a frame that is not whole

        const auto cut = file (juce::String ("cut-") + row.name);
        writeBytes (cut, data);
        const auto r = check (cut);
        expectMeasuredFile (r);
        EXPECT_NEAR (r.measurement.seconds, row.seconds, row.secondsTolerance + 1e-6);
        EXPECT_NEAR (r.measurement.rms, row.rmsDb, row.rmsTolerance);
    }
}

TEST_F (FileCheckFormats, CompleteFilesEndingInDigitalSilenceKeepTheirLength)
{
    // The zeros a reader fills in where its data ran out are not measured, so real digital silence
    // at the end of a complete file must be told from them: it is measured in full.
    for (const auto* name : { "tail.wav", "tail.aiff", "tail.flac" })
        for (const auto& [sound, silent] : { std::pair (1.3, 0.2), std::pair (1.3, 0.9), std::pair (1.3, 2.0), std::pair (0.05, 0.1) })
        {
            SCOPED_TRACE (juce::String (name) + ", " + juce::String (silent) + " s silent");
            auto signal = noise (44100, sound, -25.0);
            signal.append (silence (44100, silent));
            const auto f = file (name);
            ASSERT_TRUE (writeAudioFile (f, signal));

            const auto r = check (f);
            expectMeasuredFile (r);
            EXPECT_EQ (r.measurement.seconds, (float) ((double) signal.numFrames() / 44100.0));
        }
}

//==============================================================================
TEST (FileCheck, Mp3IsMeasuredOnlyOverTheFramesCounted)
{
    TemporaryFolder folder;

    // 1000 frames with junk after the 500th: the decoder still delivers that frame, but the
    // scan cannot confirm it, so 999 frames are counted and measured.
    auto data = silentFrames (500);
    juce::MemoryBlock junk (100);
    junk.fillWith (0x20);
    data.append (junk.getData(), junk.getSize());
    auto rest = silentFrames (500);
    data.append (rest.getData(), rest.getSize());
    const auto mp3 = folder.getFile ("junk.mp3");
    writeBytes (mp3, data);

    std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (mp3, false));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000 * 1152);

    const auto r = check (mp3);
    expectMeasuredFile (r);
    EXPECT_EQ (r.measurement.seconds, (float) (999 * 1152 / 44100.0));
    EXPECT_EQ (r.info.kbpsMin, 128);
    EXPECT_TRUE (r.info.cbr);
}

TEST (FileCheck, SecondMp3DecoderOnlyForMpeg1OrUncountedFrames)
{
    TemporaryFolder folder;

    // A lone frame is refused by our decoder but taken by the framework's reader.
    const auto mpeg1 = folder.getFile ("one1.mp3");
    writeBytes (mpeg1, silentFrames (1, true));
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (createReaderFor (mpeg1, false)), nullptr);

    const auto r1 = check (mpeg1);
    expectMeasuredFile (r1);
    EXPECT_EQ (r1.info.sampleRate, 44100.0f);
    EXPECT_EQ (r1.measurement.seconds, (float) (1152 / 44100.0));

    // The same for MPEG-2: not handed to the second decoder, unreadable, bit rates kept.
    const auto mpeg2 = folder.getFile ("one2.mp3");
    writeBytes (mpeg2, silentFrames (1, false));
    const auto r2 = check (mpeg2);
    expectUnreadable (r2);
    EXPECT_EQ (r2.info.type, FileInfo::mp3);
    EXPECT_EQ (r2.info.kbpsMin, 64);
    EXPECT_EQ (r2.info.kbpsMax, 64);
    EXPECT_TRUE (r2.info.cbr);
    EXPECT_EQ (r2.info.getDescription(), juce::String (juce::CharPointer_UTF8 ("MP3 \xc2\xb7 64 kbps CBR")));

    std::unique_ptr<juce::AudioFormatReader> fallback (createReaderFor (mpeg2, true));
    ASSERT_NE (fallback, nullptr);
    EXPECT_NE (fallback->getFormatName(), Mpg123AudioFormat::formatName);
}

TEST (FileCheck, RandomBytesWithSyncWordsAreUnreadable)
{
    // The bytes must be those of the recipe that found the fault, byte for byte.
    const auto seed1 = test::randomBytesWithSyncPairs (1);
    uint64_t fnv1a = 0xcbf29ce484222325u;
    for (size_t i = 0; i < seed1.getSize(); ++i)
        fnv1a = (fnv1a ^ (uint8_t) seed1[i]) * 0x100000001b3u;
    EXPECT_EQ (fnv1a, 0x6471b3a0c29858d5u);

    // Most seeds count no frame; in some a lone false header near the end, or two headers that
    // happen to line up, count a frame or two. The decoders turned several of them into minutes
    // of samples far beyond full scale, one into a few frames of digital silence.
    TemporaryFolder folder;
    const auto junk = folder.getFile ("junk.mp3");

    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        writeBytes (junk, test::randomBytesWithSyncPairs (seed));

        const auto scan = Mp3Scanner::scanFile (junk);
        EXPECT_LE (scan.frames, 2);
        EXPECT_FALSE (scan.isMp3Audio());

        const auto r = check (junk);
        expectUnreadable (r);
        EXPECT_EQ (r.info.type, FileInfo::mp3);
        EXPECT_EQ (r.info.kbpsMin, scan.kbpsMin);   // the bit rates of what was counted are kept
        EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (createReaderFor (junk, true)), nullptr);
    }
}

TEST (FileCheck, Mp3DecodersOnlySeeDataThatIsMostlyFrames)
{
    TemporaryFolder folder;
    const auto wav = folder.getFile ("s.wav");
    ASSERT_TRUE (writeAudioFile (wav, sine (44100, 1.0, 440, 0.5)));
    const auto mp3 = folder.getFile ("s.mp3");
    ASSERT_TRUE (encodeMp3 (wav, mp3, "-b 128"));
    juce::MemoryBlock frames;
    ASSERT_TRUE (mp3.loadFileAsData (frames));

    // Junk after the frames: readable while the frames hold more bytes than it, then not.
    struct Row { const char* name; double junkPerFrameByte; bool readable; };
    const Row rows[] = { { "a little junk", 0.1, true }, { "almost as much junk", 0.9, true },
                         { "more junk than frames", 1.1, false }, { "mostly junk", 20.0, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto data = frames;
        std::mt19937 rng (5);
        for (auto i = (size_t) (row.junkPerFrameByte * (double) frames.getSize()); i > 0; --i)
        {
            const auto byte = (uint8_t) ((rng() % 40) == 0 ? 0xff : rng());   // sync words now and then
            data.append (&byte, 1);
        }

        const auto file = folder.getFile ("junk.mp3");
        writeBytes (file, data);
        const auto r = check (file);

        if (row.readable)
        {
            expectMeasuredFile (r);
            EXPECT_NEAR (r.measurement.seconds, 1.0, 0.03);
            EXPECT_NEAR (r.measurement.rms, sineRmsDb (0.5), 0.6);
        }
        else
        {
            expectUnreadable (r);
            EXPECT_EQ (r.info.kbpsMin, 128);
        }
    }

    // Other formats named .mp3 reach neither decoder.
    for (const auto* name : { "sine.wav", "sine.flac", "sine.aiff" })
    {
        SCOPED_TRACE (name);
        const auto source = folder.getFile (name);
        ASSERT_TRUE (writeAudioFile (source, sine (22050, 3.0, 440, 0.5)));
        const auto renamed = source.withFileExtension ("mp3");
        ASSERT_TRUE (source.moveFileTo (renamed));
        expectUnreadable (check (renamed));
        EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (createReaderFor (renamed, true)), nullptr);
    }
}

TEST (FileCheck, BadInputIsUnreadable)
{
    TemporaryFolder folder;
    std::mt19937 rng (3);
    juce::MemoryBlock garbage (5000);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) ('a' + rng() % 26);   // text: no MPEG frame sync anywhere

    std::vector<juce::File> files;
    for (auto ext : { ".wav", ".aiff", ".flac", ".mp3", ".aif" })
    {
        auto empty = folder.getFile (juce::String ("empty") + ext);
        writeBytes (empty, {});
        auto junk = folder.getFile (juce::String ("garbage") + ext);
        writeBytes (junk, garbage);
        files.push_back (empty);
        files.push_back (junk);
    }

    // Headers cut before their data
    ASSERT_TRUE (writeAudioFile (folder.getFile ("full.wav"), sine (44100, 0.5, 440, 0.5)));
    ASSERT_TRUE (writeAudioFile (folder.getFile ("full.flac"), sine (44100, 0.5, 440, 0.5)));
    ASSERT_TRUE (writeAudioFile (folder.getFile ("full.aiff"), sine (44100, 0.5, 440, 0.5)));
    for (auto name : { "full.wav", "full.flac", "full.aiff" })
    {
        juce::MemoryBlock head;
        folder.getFile (name).loadFileAsData (head);
        head.setSize (20);
        auto cut = folder.getFile (juce::String ("head-") + name);
        writeBytes (cut, head);
        files.push_back (cut);
    }

    // Frames wider than the framework's read buffer, which would keep its readers looping forever
    for (auto aiff : { false, true })
        for (auto channels : { 3000, -1 })
        {
            auto wide = folder.getFile ("wide" + juce::String (channels) + (aiff ? ".aiff" : ".wav"));
            writeBytes (wide, pcmWithChannels (aiff, channels, 60000));
            files.push_back (wide);
        }

    // FLAC stream information that breaks the format's rules: the decoder delivers nothing, which
    // the framework's reader would fill with zeros for the whole announced length.
    for (const bool oneBit : { false, true })
    {
        juce::MemoryBlock flac;
        ASSERT_TRUE (folder.getFile ("full.flac").loadFileAsData (flac));
        auto* info = static_cast<uint8_t*> (flac.getData()) + 8;   // after "fLaC" and the block header

        if (oneBit)
        {
            info[12] &= 0xfe;   // bits per sample less one: the low bit of byte 12 and the top of byte 13
            info[13] &= 0x0f;
        }
        else
        {
            info[2] = info[3] = 0;   // largest block of no frames
        }

        files.push_back (folder.getFile (oneBit ? "one-bit.flac" : "no-largest-block.flac"));
        writeBytes (files.back(), flac);
    }

    // An AIFF whose frames are announced but which has no sound chunk: the framework's reader
    // would read from a position it never set.
    {
        juce::MemoryBlock noSound = pcmWithChannels (true, 2, 60000);
        noSound.setSize (12 + 26);   // the FORM header and the COMM chunk
        noSound.append (garbage.getData(), garbage.getSize());
        files.push_back (folder.getFile ("no-sound-chunk.aiff"));
        writeBytes (files.back(), noSound);
    }

    auto directory = folder.getFile ("folder.wav");
    ASSERT_TRUE (directory.createDirectory());
    files.push_back (directory);

    for (auto name : { "fifo.wav", "fifo.mp3" })
    {
        auto fifo = folder.getFile (name);
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        files.push_back (fifo);
    }

    if (::geteuid() != 0)   // root reads any file regardless of its mode
    {
        const auto lockedWav = folder.getFile ("locked.wav");
        const auto lockedMp3 = folder.getFile ("locked.mp3");
        ASSERT_TRUE (folder.getFile ("full.wav").copyFileTo (lockedWav));
        writeBytes (lockedMp3, silentFrames (20));

        for (const auto& locked : { lockedWav, lockedMp3 })
        {
            ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
            files.push_back (locked);
        }
    }

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        const auto r = check (f);
        expectUnreadable (r);
        EXPECT_EQ (r.info.name, f.getFileName());
        if (! f.getFileName().startsWith ("wide"))
        {
            EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (createReaderFor (f, true)), nullptr);
        }
    }

    // The same headers with few channels are read, so the rows above fail for their width alone.
    for (auto aiff : { false, true })
    {
        auto narrow = folder.getFile (aiff ? "narrow.aiff" : "narrow.wav");
        writeBytes (narrow, pcmWithChannels (aiff, 6, 60000));
        const auto r = check (narrow);
        EXPECT_TRUE (r.error.isEmpty()) << (aiff ? "AIFF" : "WAV");
        EXPECT_NEAR (r.measurement.seconds, 5000 / 44100.0, 1e-6);
    }
}

TEST (FileCheck, DamagedMp3sNeverCrash)
{
    // Cheap fuzzing of both MP3 decoders through the whole check: random cuts, flipped bytes
    // and overwritten stretches of a real file, and pure noise.
    TemporaryFolder folder;
    const auto wav = folder.getFile ("s.wav");
    ASSERT_TRUE (writeAudioFile (wav, speechLike (44100, 1.0)));
    const auto mp3 = folder.getFile ("s.mp3");
    ASSERT_TRUE (encodeMp3 (wav, mp3, "-V 4"));
    juce::MemoryBlock original;
    ASSERT_TRUE (mp3.loadFileAsData (original));

    std::mt19937 rng (11);
    const auto damaged = folder.getFile ("damaged.mp3");

    for (int round = 0; round < 60; ++round)
    {
        juce::MemoryBlock data (original);
        auto* bytes = static_cast<uint8_t*> (data.getData());
        const auto size = data.getSize();

        switch (round % 4)
        {
            case 0: data.setSize (rng() % size); break;
            case 1: for (int i = 0; i < 40; ++i) bytes[rng() % size] ^= (uint8_t) (1u << (rng() % 8)); break;
            case 2: { const auto at = rng() % size; for (size_t i = at; i < std::min (size, at + 600); ++i) bytes[i] = (uint8_t) rng(); } break;
            default: for (size_t i = 0; i < size; ++i) bytes[i] = (uint8_t) rng(); break;
        }

        writeBytes (damaged, data);
        SCOPED_TRACE (round);
        const auto r = check (damaged);

        if (r.error.isEmpty())
        {
            expectMeasuredFile (r);
            EXPECT_TRUE (std::isfinite (r.measurement.seconds));
            EXPECT_GT (r.info.sampleRate, 0.0f);
        }
        else
        {
            expectUnreadable (r);
        }
    }
}

TEST (FileCheck, AudioThatIsNotInTheFileIsNotMeasured)
{
    TemporaryFolder folder;

    // Ten seconds at −23 dB cut to half: five seconds at −23 dB, not ten at −26.
    const auto wav = folder.getFile ("ten.wav");
    ASSERT_TRUE (writeAudioFile (wav, noise (44100, 10.0, -23.0)));
    juce::MemoryBlock data;
    ASSERT_TRUE (wav.loadFileAsData (data));
    data.setSize (data.getSize() / 2);
    const auto half = folder.getFile ("half.wav");
    writeBytes (half, data);

    const auto r = check (half);
    expectMeasuredFile (r);
    EXPECT_NEAR (r.measurement.seconds, 5.0, 0.001);
    EXPECT_NEAR (r.measurement.rms, -23.0, 0.05);

    // Headers that announce audio with none after them.
    std::vector<juce::File> files;
    // The first 50 bytes of a FLAC file of ten seconds: its stream information, announcing
    // 441000 frames of 16-bit stereo at 44.1 kHz, and the start of the next metadata block.
    juce::MemoryOutputStream flac;
    flac.write ("fLaC", 4);
    flac.writeIntBigEndian (34);                 // stream information, not the last block
    flac.writeShortBigEndian (4096);             // smallest and largest block, in frames
    flac.writeShortBigEndian (4096);
    flac.writeRepeatedByte (0, 6);               // frame sizes unknown
    flac.writeInt64BigEndian ((juce::int64) ((44100ull << 44) | (1ull << 41) | (15ull << 36) | 441000ull));
    flac.writeRepeatedByte (0, 16);              // no MD5 signature
    flac.writeIntBigEndian ((int) 0x84000044u);  // the last block: a comment of 68 bytes
    flac.write ("\x20\0\0\0", 4);
    ASSERT_EQ (flac.getDataSize(), 50u);
    files.push_back (folder.getFile ("header50.flac"));
    writeBytes (files.back(), flac.getMemoryBlock());

    // A 44-byte WAV header that claims 4 GB of 16-bit stereo at 44.1 kHz
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) 0xffffffffu);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) 0xfffffff0u);
    ASSERT_EQ (out.getDataSize(), 44u);
    files.push_back (folder.getFile ("claims4GB.wav"));
    writeBytes (files.back(), out.getMemoryBlock());

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFileName());
        std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (f, false));
        ASSERT_NE (reader, nullptr);   // the header alone opens the file
        EXPECT_GT (reader->lengthInSamples, 0);
        reader.reset();

        int blocks = 0;
        const auto unread = checkFile (f, [&blocks] (float) { ++blocks; return true; });
        expectUnreadable (unread);
        EXPECT_EQ (blocks, 0);
    }
}

TEST (FileCheck, AFileCutWhileBeingCheckedIsMeasuredOverWhatItStillHolds)
{
    // Ten seconds at −31 dB; after the first block the file is cut to four seconds. The blocks
    // already buffered lie within those four seconds.
    TemporaryFolder folder;
    const auto wav = folder.getFile ("shrinking.wav");
    ASSERT_TRUE (writeAudioFile (wav, noise (44100, 10.0, -31.0)));
    const auto headerBytes = wav.getSize() - 10 * 44100 * 4;

    int blocks = 0;
    const auto r = checkFile (wav, [&] (float)
    {
        if (++blocks == 1)
        {
            const auto handle = ::open (wav.getFullPathName().toRawUTF8(), O_WRONLY);
            EXPECT_GE (handle, 0);
            EXPECT_EQ (::ftruncate (handle, (off_t) (headerBytes + 4 * 44100 * 4)), 0);
            ::close (handle);
        }
        return true;
    });

    expectMeasuredFile (r);
    EXPECT_EQ (r.measurement.seconds, 4.0f);
    EXPECT_NEAR (r.measurement.rms, -31.0, 0.05);
    EXPECT_EQ (blocks, (4 * 44100 + 16383) / 16384);
}

TEST (FileCheck, AGapInTheMiddleIsMeasuredAsZeros)
{
    // The file is cut inside its sixth block after the first block was read, and restored once
    // the sixth was read short: the frames it lacked lie between audio, so they count as zeros.
    TemporaryFolder folder;
    const auto wav = folder.getFile ("gap.wav");
    const auto signal = sine (44100, 5.0, 1000, 0.5);
    ASSERT_TRUE (writeAudioFile (wav, signal));
    juce::MemoryBlock whole;
    ASSERT_TRUE (wav.loadFileAsData (whole));
    const auto headerBytes = (int64_t) whole.getSize() - signal.numFrames() * 4;
    const int64_t missing = 16384 / 2;

    int blocks = 0;
    const auto r = checkFile (wav, [&] (float)
    {
        ++blocks;
        // in place: the reader's open file must see the change
        const auto handle = ::open (wav.getFullPathName().toRawUTF8(), O_WRONLY);
        EXPECT_GE (handle, 0);
        if (blocks == 1)
        {
            EXPECT_EQ (::ftruncate (handle, (off_t) (headerBytes + (5 * 16384 + 16384 - missing) * 4)), 0);
        }
        else if (blocks == 6)
        {
            EXPECT_EQ (::pwrite (handle, whole.getData(), whole.getSize(), 0), (ssize_t) whole.getSize());
        }
        ::close (handle);
        return true;
    });

    expectMeasuredFile (r);
    EXPECT_EQ (r.measurement.seconds, 5.0f);
    const double present = (double) (signal.numFrames() - missing) / (double) signal.numFrames();
    EXPECT_NEAR (r.measurement.rms, sineRmsDb (0.5) + 10.0 * std::log10 (present), 0.01);
    EXPECT_EQ (blocks, (int) ((signal.numFrames() + 16383) / 16384));
}

TEST (FileCheck, MetadataChunksAreNeverParsed)
{
    // 16-bit mono at 44.1 kHz whose samples spell chunk headers; metadata chunks before and after
    // the audio claim far more than they hold: a marker chunk of two bytes announcing 65535 markers
    // (minutes of work for the framework's AIFF reader when repeated), sizes of nearly 4 GB (an
    // allocation of that size in its WAV reader). The audio must come through byte for byte.
    juce::MemoryBlock samples;
    for (int i = 0; i < 2000; ++i)
        samples.append (i % 2 == 0 ? "LIST" : "MARK", 4);
    const auto frames = (int) samples.getSize() / 2;

    const auto chunk = [] (juce::MemoryOutputStream& out, const char* id, uint32_t length, bool bigEndian, const void* body, size_t bodyBytes)
    {
        out.write (id, 4);
        if (bigEndian) out.writeIntBigEndian ((int) length); else out.writeInt ((int) length);
        out.write (body, bodyBytes);
        if (bodyBytes % 2 != 0) out.writeByte (0);
    };

    const uint32_t manyMarkers = 0xffff;
    const uint8_t markersBigEndian[2] = { 0xff, 0xff };
    const char text[] = "text";

    juce::MemoryOutputStream wavBody;
    wavBody.write ("WAVE", 4);
    juce::MemoryOutputStream format;
    format.writeShort (1); format.writeShort (1); format.writeInt (44100); format.writeInt (88200);
    format.writeShort (2); format.writeShort (16);
    chunk (wavBody, "fmt ", 16, false, format.getData(), format.getDataSize());
    chunk (wavBody, "cue ", 4, false, &manyMarkers, 4);
    chunk (wavBody, "LIST", 8, false, "INFOINAM", 8);
    chunk (wavBody, "data", (uint32_t) samples.getSize(), false, samples.getData(), samples.getSize());
    chunk (wavBody, "bext", 0xfffffff0u, false, text, 4);   // a size that reaches past the end ends the walk
    juce::MemoryOutputStream wav;
    chunk (wav, "RIFF", (uint32_t) wavBody.getDataSize(), false, wavBody.getData(), wavBody.getDataSize());

    juce::MemoryOutputStream aiffBody;
    aiffBody.write ("AIFF", 4);
    for (int i = 0; i < 300; ++i)
        chunk (aiffBody, "MARK", 2, true, markersBigEndian, 2);
    juce::MemoryOutputStream common;
    common.writeShortBigEndian (1); common.writeIntBigEndian (frames); common.writeShortBigEndian (16);
    const uint8_t rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    common.write (rate44100, 10);
    chunk (aiffBody, "COMM", 18, true, common.getData(), common.getDataSize());
    chunk (aiffBody, "COMT", 2, true, markersBigEndian, 2);
    juce::MemoryOutputStream sound;
    sound.writeIntBigEndian (0); sound.writeIntBigEndian (0);
    for (size_t i = 0; i + 1 < samples.getSize(); i += 2)   // the same samples, big-endian
    {
        sound.writeByte (samples[i + 1]);
        sound.writeByte (samples[i]);
    }
    chunk (aiffBody, "SSND", (uint32_t) sound.getDataSize(), true, sound.getData(), sound.getDataSize());
    for (int i = 0; i < 300; ++i)
        chunk (aiffBody, "MARK", 2, true, markersBigEndian, 2);
    chunk (aiffBody, "INST", 0xfffffff0u, true, text, 4);
    juce::MemoryOutputStream aiff;
    chunk (aiff, "FORM", (uint32_t) aiffBody.getDataSize(), true, aiffBody.getData(), aiffBody.getDataSize());

    TemporaryFolder folder;
    const std::pair<const char*, const juce::MemoryOutputStream*> files[] = { { "meta.wav", &wav }, { "meta.aiff", &aiff } };

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        const auto f = folder.getFile (name);
        writeBytes (f, bytes->getMemoryBlock());

        std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (f, false));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->metadataValues.size(), 0);
        ASSERT_EQ (reader->lengthInSamples, frames);

        juce::AudioBuffer<float> read (1, frames);
        ASSERT_TRUE (reader->read (&read, 0, frames, 0, true, false));
        for (int i = 0; i < frames; ++i)
        {
            const auto expected = (int16_t) (uint16_t) ((uint8_t) samples[(size_t) (2 * i)] | ((uint8_t) samples[(size_t) (2 * i + 1)] << 8));
            ASSERT_EQ (read.getSample (0, i), expected / 32768.0f) << "frame " << i;
        }

        const auto r = check (f);
        expectMeasuredFile (r);
        EXPECT_EQ (r.measurement.seconds, (float) (frames / 44100.0));
    }
}

TEST (FileCheck, SamplesThatAreNotNumbersMakeTheFileUnreadable)
{
    TemporaryFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // Spots at both ends of a block of 16384 frames and of the shorter last block, in either channel.
    struct Spot { const char* name; int channels; bool right; int frame; };
    const Spot spots[] = { { "right, inside", 2, true, 30000 }, { "left, first frame", 2, false, 0 },
                           { "left, end of the first block", 2, false, 16383 }, { "right, last frame", 2, true, 44099 },
                           { "mono", 1, false, 20000 } };

    for (const float bad : { nan, -nan, inf, -inf })
        for (const auto& spot : spots)
        {
            auto signal = sine (44100, 1.0, 440, 0.5, spot.channels);
            (spot.right ? signal.right : signal.left)[(size_t) spot.frame] = bad;
            const auto file = folder.getFile ("damaged.wav");
            ASSERT_TRUE (writeAudioFile (file, signal, 32));

            const auto r = check (file);
            SCOPED_TRACE (juce::String (bad) + ", " + spot.name);
            expectUnreadable (r);
            EXPECT_EQ (r.info.type, FileInfo::wav);
        }

    // The largest, the smallest and negative zero are numbers.
    for (const float extreme : { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(), -0.0f })
    {
        auto signal = sine (44100, 1.0, 440, 0.5);
        signal.left[100] = extreme;
        signal.right[44099] = extreme;
        const auto file = folder.getFile ("extreme.wav");
        ASSERT_TRUE (writeAudioFile (file, signal, 32));

        SCOPED_TRACE (extreme);
        const auto r = check (file);
        EXPECT_TRUE (r.error.isEmpty());
        EXPECT_EQ (r.info.channels, 2);
    }
}

TEST (FileCheck, AnAbsurdAnnouncedLengthIsMeasuredOverOneDayAtMost)
{
    // An RF64 header whose data chunk claims 2^50 bytes of 16-bit mono at 8 kHz, followed by a few samples.
    juce::MemoryOutputStream out;
    const auto chunk = [&out] (const char* id, uint32_t size) { out.write (id, 4); out.writeInt ((int) size); };
    chunk ("RF64", 0xffffffffu);
    out.write ("WAVE", 4);
    chunk ("ds64", 28);
    out.writeInt64 ((juce::int64) 1 << 50);   // riff size
    out.writeInt64 ((juce::int64) 1 << 50);   // data size
    out.writeInt64 ((juce::int64) 1 << 49);   // sample count
    out.writeInt (0);
    chunk ("fmt ", 16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (8000);
    out.writeInt (16000);
    out.writeShort (2);
    out.writeShort (16);
    chunk ("data", 0xffffffffu);
    for (int i = 0; i < 100; ++i)
        out.writeShort ((short) (i * 100));

    TemporaryFolder folder;
    const auto file = folder.getFile ("huge.wav");
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

    float firstFraction = -1.0f;
    const auto r = checkFile (file, [&firstFraction] (float fraction) { firstFraction = fraction; return false; });
    EXPECT_TRUE (r.error.isEmpty());

    // the first block of 16384 frames out of one day at 8 kHz, not out of 2^49 frames
    EXPECT_NEAR (firstFraction, 16384.0 / (24.0 * 3600.0 * 8000.0), 1e-9);
}
