#include "FileCheck.h"

#include "Analyser.h"
#include "Mp3Scanner.h"
#include "Mpg123AudioFormat.h"

#include <cmath>
#include <cstring>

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

    /** The framework's readers ask for a few kilobytes at a time, so their stream is buffered to
        spare most of the system calls; the MP3 decoder buffers its own. */
    juce::AudioFormatReader* openWith (juce::AudioFormat& format, const juce::File& file, bool buffered)
    {
        if (auto stream = file.createInputStream())
        {
            juce::InputStream* input = stream.release();

            if (buffered)
                input = new juce::BufferedInputStream (input, streamBufferBytes, true);

            return format.createReaderFor (input, true);
        }

        return nullptr;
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
    if (! isRegularFile (file))
        return nullptr;

    if (file.hasFileExtension ("mp3"))
    {
        Mpg123AudioFormat decoder;

        if (auto* reader = openWith (decoder, file, false))
            return reader;

        if (! allowMp3Fallback)
            return nullptr;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (! stream->openedOk())
            return nullptr;

        juce::MP3AudioFormat fallback;
        return fallback.createReaderFor (stream.release(), true);
    }

    for (auto* format : getAudioFormats())
        if (format->canHandleFile (file))
            if (auto* reader = openWith (*format, file, true))
                return reader;

    return nullptr;
}

FileResult checkFile (const juce::File& file, std::function<bool (float)> progress)
{
    FileResult result;
    result.info = describeByName (file);

    double estimateSeconds = 0.0;
    bool allowMp3Fallback = true;

    if (result.info.type == FileInfo::mp3)
    {
        const auto scan = isRegularFile (file) ? Mp3Scanner::scanFile (file) : Mp3Scan();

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

    const std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (file, allowMp3Fallback));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->lengthInSamples <= 0
        || reader->numChannels == 0 || reader->numChannels > maxChannels || reader->bitsPerSample > maxBitsPerSample)
    {
        result.error = unreadableText;
        return result;
    }

    const int channels = juce::jmin ((int) reader->numChannels, 2);
    result.info.sampleRate = (float) reader->sampleRate;
    result.info.channels = channels;

    auto analyser = std::make_unique<Analyser>();
    analyser->prepare (reader->sampleRate);
    analyser->reset();

    juce::AudioBuffer<float> buffer (2, blockFrames);

    auto length = reader->lengthInSamples;

    if (estimateSeconds > 0.0)
        length = juce::jmin (length, (juce::int64) std::llround (estimateSeconds * reader->sampleRate));

    length = juce::jmin (length, (juce::int64) std::llround (maxSeconds * reader->sampleRate));

    for (juce::int64 position = 0; position < length; position += blockFrames)
    {
        const int n = (int) juce::jmin ((juce::int64) blockFrames, length - position);

        // A reader that delivers less than it announced must leave zeros, not the previous block.
        buffer.clear (0, n);
        reader->read (&buffer, 0, n, position, true, channels == 2);

        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (channels == 2 ? 1 : 0);

        // Samples that are not numbers (a damaged float file) cannot be measured.
        if (! (allFinite (left, n) && allFinite (right, n)))
        {
            FileResult unreadable;
            unreadable.info = result.info;
            unreadable.info.sampleRate = 0.0f;
            unreadable.info.channels = 0;
            unreadable.error = unreadableText;
            return unreadable;
        }

        analyser->process (left, right, n, channels);

        if (progress != nullptr && ! progress ((float) ((double) (position + n) / (double) length)))
            return {};
    }

    result.measurement = analyser->getMeasurement();
    result.measurement.kind = Measurement::exported;
    result.measurement.finished = true;
    result.measurement.pass = 0;
    result.measurement.startSeconds = -1.0f;
    result.history = std::make_shared<History> (analyser->history);
    return result;
}

} // namespace Lexameter
