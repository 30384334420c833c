/*
 * Adapts libmpg123 to JUCE's reader interface. The decoder pulls bytes through two callbacks from
 * a buffered view of the source stream. Opening fixes one float format, scans the whole stream for
 * its exact length and seeks to sample 0. readSamples then decodes onward from decodePosition, and
 * seeks only when a caller asks for a sample elsewhere or after a short read has left the position
 * unknown. Interleaved output is split into per-channel destinations.
 */
#include "Mpg123Reader.h"

#include "Mpg123AudioFormat.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>

namespace Lexameter
{

namespace
{
    mpg123_ssize_t readFromStream (void* streamHandle, void* destination, size_t bytes)
    {
        auto* stream = static_cast<juce::InputStream*> (streamHandle);
        // InputStream::read takes an int count, so each request is capped at 2^30 bytes; a
        // negative result reaches the decoder as -1, its error value.
        const auto wanted = (int) juce::jmin (bytes, (size_t) (1 << 30));
        const auto got = stream->read (destination, wanted);
        return got < 0 ? -1 : (mpg123_ssize_t) got;
    }

    off_t seekInStream (void* streamHandle, off_t offset, int whence)
    {
        auto* stream = static_cast<juce::InputStream*> (streamHandle);
        // An unrecognised whence leaves base at -1, which fails the seek below.
        juce::int64 base = -1;

        if (whence == SEEK_SET)
            base = 0;
        else if (whence == SEEK_CUR)
            base = stream->getPosition();
        else if (whence == SEEK_END)
            base = stream->getTotalLength();

        const auto target = base + (juce::int64) offset;

        if (base < 0 || target < 0 || ! stream->setPosition (target))
            return (off_t) -1;

        // The decoder expects the resulting absolute offset, read back from the stream.
        return (off_t) stream->getPosition();
    }

    constexpr int inputBufferBytes = 1 << 16;

    /** Splits got frames of interleaved samples into the destinations that are not null; with
        one channel only left is written. */
    void splitFrames (const float* source, int numFrames, int numChannels, float* left, float* right) noexcept
    {
        if (numChannels == 1)
        {
            if (left != nullptr)
                std::memcpy (left, source, sizeof (float) * (size_t) numFrames);
            return;
        }

        if (left != nullptr && right != nullptr)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                left[i] = source[2 * i];
                right[i] = source[2 * i + 1];
            }
            return;
        }

        // With stereo and only one destination, only that channel is picked out: offset 0 for
        // left, 1 for right.
        if (auto* dest = left != nullptr ? left : right)
        {
            const int offset = left != nullptr ? 0 : 1;

            for (int i = 0; i < numFrames; ++i)
                dest[i] = source[2 * i + offset];
        }
    }

    bool initialiseLibrary()
    {
        // The function-local static runs mpg123_init once, even when readers are built on several
        // threads, and every later call reuses its result.
        static const bool initialised = mpg123_init() == MPG123_OK;
        return initialised;
    }
}

Mpg123Reader::Mpg123Reader (juce::InputStream* sourceStream)
    : juce::AudioFormatReader (sourceStream, Mpg123AudioFormat::formatName)
{
    open = openStream();

    // openStream may already have set the format fields before its final seek failed; zeroing them
    // leaves a closed reader describing no audio.
    if (! open)
    {
        sampleRate = 0;
        numChannels = 0;
        lengthInSamples = 0;
    }
}

Mpg123Reader::~Mpg123Reader()
{
    // handle stays null when opening stopped early. A live handle is closed in this body, before
    // the bufferedInput member it reads from is destroyed.
    if (handle != nullptr)
    {
        mpg123_close (handle);
        mpg123_delete (handle);
    }
}

bool Mpg123Reader::openStream()
{
    if (input == nullptr || ! initialiseLibrary())
        return false;

    int error = MPG123_OK;
    handle = mpg123_new (nullptr, &error);

    if (handle == nullptr)
        return false;

    // Gapless trims encoder delay and padding, forced float matches the encoding requested below,
    // and quiet silences the library's own messages.
    mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);

    // Accept every rate in float, so that the stream decodes at its own rate, unconverted.
    mpg123_format_none (handle);
    const long* rates = nullptr;
    size_t numRates = 0;
    mpg123_rates (&rates, &numRates);

    for (size_t i = 0; i < numRates; ++i)
        mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    // The buffered stream does not own input (false), so only the base reader deletes it.
    bufferedInput = std::make_unique<juce::BufferedInputStream> (input, inputBufferBytes, false);

    if (mpg123_replace_reader_handle (handle, readFromStream, seekInStream, nullptr) != MPG123_OK
        || mpg123_open_handle (handle, bufferedInput.get()) != MPG123_OK)
        return false;

    long rate = 0;
    int channels = 0, encoding = 0;

    // Only mono or stereo float is accepted, since readSamples and splitFrames handle at most two
    // channels.
    if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
        || rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
        return false;

    // Later frames of another mode or rate are converted to this format instead of changing it.
    mpg123_format_none (handle);
    mpg123_format (handle, rate, channels, encoding);

    // Parsing every frame up front lets mpg123_length give the exact, gap-trimmed sample count
    // instead of an estimate.
    if (mpg123_scan (handle) != MPG123_OK)
        return false;

    const auto length = (juce::int64) mpg123_length (handle);

    if (length <= 0)
        return false;

    sampleRate = (double) rate;
    numChannels = (unsigned int) channels;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    lengthInSamples = length;
    // Zero-filled room for decodeBufferFrames whole frames, used whenever decoding cannot go
    // straight into a mono destination.
    interleaved.allocate ((size_t) (decodeBufferFrames * channels), true);

    // Opening also requires a successful seek back to the start, which sets decodePosition to 0.
    return seekTo (0);
}

bool Mpg123Reader::seekTo (juce::int64 sample)
{
    const auto reached = (juce::int64) mpg123_seek (handle, (off_t) sample, SEEK_SET);
    // A seek that lands anywhere but the requested sample marks the position lost (-1), so the
    // next read seeks again.
    decodePosition = reached == sample ? sample : -1;
    return decodePosition >= 0;
}

bool Mpg123Reader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes the part of the request past lengthInSamples and shortens numSamples to what the
    // stream holds.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    const int channels = (int) numChannels;
    int done = 0;

    // A request that starts where the last one stopped skips the seek and simply continues
    // decoding.
    if (open && ((decodePosition >= 0 && startSampleInFile == decodePosition) || seekTo (startSampleInFile)))
    {
        int idleReads = 0;

        const auto destination = [&] (int ch) -> float*
        {
            // JUCE passes float data through int pointers when usesFloatingPointData is set, hence
            // the cast.
            return ch < numDestChannels && destChannels[ch] != nullptr
                       ? reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer
                       : nullptr;
        };

        float* const left = destination (0);
        float* const right = channels == 2 ? destination (1) : nullptr;

        // A mono stream decodes straight into its destination; stereo is split from one buffer.
        const bool direct = channels == 1 && left != nullptr;

        while (done < numSamples)
        {
            const int wanted = direct ? numSamples - done : juce::jmin (numSamples - done, decodeBufferFrames);
            float* const decoded = direct ? left + done : interleaved.get();
            size_t bytes = 0;
            // Stereo example: wanted 4096 asks for 4096 × 2 × 4 = 32768 bytes, and got is bytes /
            // 8, counting only whole frames.
            const int result = mpg123_read (handle, decoded, (size_t) (wanted * channels) * sizeof (float), &bytes);
            const int got = juce::jmin (wanted, (int) (bytes / (sizeof (float) * (size_t) channels)));

            if (! direct)
                splitFrames (decoded, got, channels, left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr);

            done += got;
            decodePosition += got;

            // A new format is tolerated only if the channel count and float encoding stay the
            // same; openStream pinned one rate, so later frames are converted to it.
            if (result == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int newChannels = 0, encoding = 0;
                mpg123_getformat (handle, &rate, &newChannels, &encoding);

                if (newChannels != channels || encoding != MPG123_ENC_FLOAT_32)
                    break;
            }
            else if (result != MPG123_OK)
            {
                break;
            }

            // A decoder that keeps returning nothing would otherwise hold the thread forever.
            idleReads = got > 0 ? 0 : idleReads + 1;

            if (idleReads > 8)
                break;
        }
    }

    // The undelivered tail of every destination is zeroed, so callers never see stale data.
    if (done < numSamples)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done,
                                                    numSamples - done);

        decodePosition = -1;   // position unknown after a short delivery: the next read seeks
        return false;
    }

    return true;
}

} // namespace Lexameter
