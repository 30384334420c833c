#include "FileCheck.h"

#include "Analyser.h"
#include "ChunkHidingInputStream.h"
#include "Mp3Scanner.h"
#include "Mpg123AudioFormat.h"
#include "WatchedInputStream.h"

#include <cmath>
#include <cstring>
#include <limits>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace Lexameter
{

namespace
{
    constexpr int blockFrames = 16384;           // frames decoded per read
    constexpr unsigned int maxChannels = 256;    // the framework's WAV and AIFF readers never return
                                                 // from a read when one frame outgrows their buffer
    constexpr unsigned int maxBitsPerSample = 64;
    constexpr int streamBufferBytes = 1 << 18;
    constexpr double maxSeconds = 24.0 * 3600.0;    // a damaged header may announce centuries of audio
    const char* const unreadableText = "Couldn't read this file.";

    /** Only regular files are opened: a FIFO would block the opening thread forever, and a
        folder or device has nothing to decode. */
    bool isRegularFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return file.existsAsFile();
       #else
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
       #endif
    }

    /** A reader with, for the framework's readers, the watch on its stream. */
    struct OpenedReader
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        WatchedInputStream* watch = nullptr;   // owned by the reader; null for the MP3 decoders
        bool uncompressed = false;             // the stream holds whole frames of a fixed size
        juce::int64 maxFrames = std::numeric_limits<juce::int64>::max();   // the most the file's bytes can hold
    };

    /** The most sample frames a FLAC stream of the given size can hold, from its stream information
        at the start, or 0 when that information breaks the format's rules (block sizes of 16 to
        65535 frames, 4 to 32 bits, a rate above 0). The framework's reader opens such a stream but
        its decoder delivers nothing, which the reader fills with zeros for as long as the header
        announces. No FLAC frame is shorter than 9 bytes or longer than the largest block. A stream
        that starts with anything else (an ID3v2 tag) is left to the decoder. */
    juce::int64 flacFramesAtMost (juce::InputStream& in)
    {
        const auto size = in.getTotalLength();
        uint8_t b[42] = {};

        if (in.read (b, (int) sizeof (b)) != (int) sizeof (b) || std::memcmp (b, "fLaC", 4) != 0)
            return std::numeric_limits<juce::int64>::max();

        const int minBlock = (b[8] << 8) | b[9], maxBlock = (b[10] << 8) | b[11];
        const int rate = (b[18] << 12) | (b[19] << 4) | (b[20] >> 4);
        const int bits = (((b[20] & 1) << 4) | (b[21] >> 4)) + 1;

        if ((b[4] & 0x7f) != 0 || minBlock < 16 || maxBlock < minBlock || rate <= 0 || bits < 4)
            return 0;

        return (size / 9 + 1) * maxBlock;
    }

    /** The framework's readers ask for a few kilobytes at a time, so their stream is buffered to
        spare most of the system calls; the WAV and AIFF readers see no chunk they do not need for
        the audio, and the watch on top sees what the reader asks for. */
    OpenedReader openWith (juce::AudioFormat& format, const juce::File& file)
    {
        OpenedReader opened;

        if (auto stream = file.createInputStream())
        {
            juce::InputStream* input = new juce::BufferedInputStream (stream.release(), streamBufferBytes, true);
            const bool wav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
            const bool aiff = dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;

            if (dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr)
            {
                opened.maxFrames = flacFramesAtMost (*input);

                if (opened.maxFrames == 0 || ! input->setPosition (0))
                {
                    delete input;
                    return opened;
                }
            }

            if (wav || aiff)
            {
                auto hiding = std::make_unique<ChunkHidingInputStream> (input, aiff);

                if (! hiding->holdsAudioChunk())
                    return opened;

                input = hiding.release();
            }

            auto* watch = new WatchedInputStream (input);
            opened.reader.reset (format.createReaderFor (watch, true));

            if (opened.reader != nullptr)
            {
                opened.watch = watch;
                opened.uncompressed = ! format.isCompressed();
            }
        }

        return opened;
    }

    /** Both MP3 decoders resynchronise on any sync word and turn whatever follows it into samples,
        so data that the frame scan does not find to be mostly MP3 frames reaches neither of them. */
    OpenedReader openMp3 (const juce::File& file, const Mp3Scan& scan, bool allowMp3Fallback)
    {
        OpenedReader opened;

        if (! scan.isMp3Audio())
            return opened;

        Mpg123AudioFormat decoder;

        if (auto stream = file.createInputStream())
            opened.reader.reset (decoder.createReaderFor (stream.release(), true));

        if (opened.reader != nullptr || ! allowMp3Fallback)
            return opened;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->openedOk())
        {
            juce::MP3AudioFormat fallback;
            opened.reader.reset (fallback.createReaderFor (stream.release(), true));
        }

        return opened;
    }

    /** scan is the MP3 frame scan of the file when the caller has made it already. */
    OpenedReader openReader (const juce::File& file, const Mp3Scan* scan, bool allowMp3Fallback)
    {
        if (! isRegularFile (file))
            return {};

        if (file.hasFileExtension ("mp3"))
            return openMp3 (file, scan != nullptr ? *scan : Mp3Scanner::scanFile (file), allowMp3Fallback);

        for (auto* format : getAudioFormats())
            if (format->canHandleFile (file))
                if (auto opened = openWith (*format, file); opened.reader != nullptr)
                    return opened;

        return {};
    }

    /** Frames of the block before the run of exact zeros at its end, in the channels read. */
    int framesBeforeZeroTail (const float* left, const float* right, int numFrames) noexcept
    {
        while (numFrames > 0)
        {
            uint32_t l, r;
            std::memcpy (&l, left + numFrames - 1, sizeof (l));
            std::memcpy (&r, right + numFrames - 1, sizeof (r));

            if ((l | r) != 0)
                break;

            --numFrames;
        }

        return numFrames;
    }

    /** Frames at the start of a block of numFrames that the reader really delivered. The
        framework's readers fill what their stream could not give with zeros and report success,
        so the watch on the stream tells: for fixed-size frames, the whole frames among the bytes
        delivered; for a decoder that reached the end of its data, the block up to the zeros at its
        end. The MP3 decoders fill with zeros too, but report the shortfall. */
    int countDeliveredFrames (const OpenedReader& opened, bool readSucceeded,
                              const float* left, const float* right, int numFrames) noexcept
    {
        if (const auto* watch = opened.watch)
        {
            // Such a reader asks for exactly numFrames frames' worth of bytes.
            if (opened.uncompressed && watch->getBytesDelivered() < watch->getBytesAsked())
                return (int) (watch->getBytesDelivered() * numFrames / watch->getBytesAsked());

            if (! opened.uncompressed && watch->hasRunDry())
                return framesBeforeZeroTail (left, right, numFrames);
        }

        return readSucceeded ? numFrames : framesBeforeZeroTail (left, right, numFrames);
    }

    /** True when none of the samples is infinite or NaN: one branch-free pass over their bits. */
    bool allFinite (const float* samples, int numSamples) noexcept
    {
        constexpr uint32_t exponentBits = 0x7f800000;
        uint32_t notFinite = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            notFinite |= (uint32_t) ((bits & exponentBits) == exponentBits);
        }

        return notFinite == 0;
    }

    FileInfo describeByName (const juce::File& file)
    {
        FileInfo info;
        info.name = file.getFullPathName().fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);

        const int dot = info.name.lastIndexOfChar ('.');
        const auto extension = dot >= 0 ? info.name.substring (dot).toLowerCase() : juce::String();

        if (extension == ".wav")
            info.type = FileInfo::wav;
        else if (extension == ".mp3")
            info.type = FileInfo::mp3;
        else if (extension == ".flac")
            info.type = FileInfo::flac;
        else if (extension == ".aif" || extension == ".aiff")
            info.type = FileInfo::aiff;
        else
            info.type = FileInfo::other;

        return info;
    }
}

juce::OwnedArray<juce::AudioFormat>& getAudioFormats()
{
    static juce::OwnedArray<juce::AudioFormat> formats = []
    {
        juce::OwnedArray<juce::AudioFormat> list;
        list.add (new juce::WavAudioFormat());
        list.add (new juce::AiffAudioFormat());
        list.add (new juce::FlacAudioFormat());
        list.add (new juce::MP3AudioFormat());
        return list;
    }();

    return formats;
}

juce::AudioFormatReader* createReaderFor (const juce::File& file, bool allowMp3Fallback)
{
    return openReader (file, nullptr, allowMp3Fallback).reader.release();
}
FileResult checkFile (const juce::File& file, std::function<bool (float)> progress)
{
    FileResult result;
    result.info = describeByName (file);

    double estimateSeconds = 0.0;
    bool allowMp3Fallback = true;
    Mp3Scan scan;

    if (result.info.type == FileInfo::mp3)
    {
        if (isRegularFile (file))
            scan = Mp3Scanner::scanFile (file);

        if (scan.sampleRate > 0)
            estimateSeconds = scan.frames * (scan.mpeg1 ? 1152.0 : 576.0) / scan.sampleRate;

        allowMp3Fallback = scan.frames == 0 || scan.mpeg1;

        if (scan.frames > 0)
        {
            result.info.kbpsMin = scan.kbpsMin;
            result.info.kbpsMax = scan.kbpsMax;
            result.info.cbr = scan.kbpsMin == scan.kbpsMax;
        }
    }

    const auto unreadable = [&result]
    {
        FileResult r;
        r.info = result.info;
        r.info.sampleRate = 0.0f;
        r.info.channels = 0;
        r.error = unreadableText;
        return r;
    };

    const auto opened = openReader (file, &scan, allowMp3Fallback);
    auto* const reader = opened.reader.get();

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->lengthInSamples <= 0
        || reader->numChannels == 0 || reader->numChannels > maxChannels || reader->bitsPerSample > maxBitsPerSample)
        return unreadable();

    const int channels = juce::jmin ((int) reader->numChannels, 2);
    result.info.sampleRate = (float) reader->sampleRate;
    result.info.channels = channels;

    auto analyser = std::make_unique<Analyser>();
    analyser->prepare (reader->sampleRate);
    analyser->reset();

    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::HeapBlock<float> zeros;   // made only for a gap in the middle of the audio

    auto length = reader->lengthInSamples;

    if (estimateSeconds > 0.0)
        length = juce::jmin (length, (juce::int64) std::llround (estimateSeconds * reader->sampleRate));

    length = juce::jmin (length, opened.maxFrames, (juce::int64) std::llround (maxSeconds * reader->sampleRate));

    // Frames that a block lacked: zeros when more audio follows them, the end of the audio otherwise.
    int missingFrames = 0;

    for (juce::int64 position = 0; position < length; position += blockFrames)
    {
        const int n = (int) juce::jmin ((juce::int64) blockFrames, length - position);

        // A reader that delivers less than it announced must leave zeros, not the previous block.
        buffer.clear (0, n);

        if (opened.watch != nullptr)
            opened.watch->reset();

        const bool readSucceeded = reader->read (&buffer, 0, n, position, true, channels == 2);

        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (channels == 2 ? 1 : 0);
        const int delivered = countDeliveredFrames (opened, readSucceeded, left, right, n);

        if (delivered == 0)
            break;

        // Samples that are not numbers (a damaged float file) cannot be measured.
        if (! (allFinite (left, delivered) && allFinite (right, delivered)))
            return unreadable();

        if (missingFrames > 0)
        {
            if (zeros == nullptr)
                zeros.calloc ((size_t) blockFrames);

            analyser->process (zeros, zeros, missingFrames, channels);
        }

        analyser->process (left, right, delivered, channels);
        missingFrames = n - delivered;

        // A decoder that has reached the end of its data has nothing true to give after a short
        // block: whatever it delivers later comes from seeking back into what it decoded before.
        if (missingFrames > 0 && ! opened.uncompressed && opened.watch != nullptr && opened.watch->hasRunDry())
            break;

        if (progress != nullptr && ! progress ((float) ((double) (position + n) / (double) length)))
            return {};
    }

    // A file whose decoder delivers no audio at all holds nothing to measure.
    if (analyser->framesProcessed == 0)
        return unreadable();

    result.measurement = analyser->getMeasurement();
    result.measurement.kind = Measurement::exported;
    result.measurement.finished = true;
    result.measurement.pass = 0;
    result.measurement.startSeconds = -1.0f;
    result.history = std::make_shared<History> (analyser->history);
    return result;
}

} // namespace Lexameter
