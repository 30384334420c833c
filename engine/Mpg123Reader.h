#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct mpg123_handle_struct;

namespace Lexameter
{

/** Decodes an MPEG audio stream with libmpg123 into 32-bit float samples. Gapless decoding
    trims the encoder's delay and padding, and the whole stream is parsed on opening, so
    lengthInSamples is exact and any sample can be read directly. One thread at a time. */
class Mpg123Reader : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream, which must stay seekable; check isOpen() afterwards. */
    explicit Mpg123Reader (juce::InputStream* sourceStream);
    ~Mpg123Reader() override;

    /** True when a stream of known rate, channel count and length was found. */
    bool isOpen() const noexcept { return open; }

    /** Samples past the end, and any that the stream fails to deliver, are zeros. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    bool openStream();
    bool seekTo (juce::int64 sample);

    // The decoder asks for a few bytes at a time (a header, then a frame); buffering spares a
    // system call for each.
    std::unique_ptr<juce::BufferedInputStream> bufferedInput;
    mpg123_handle_struct* handle = nullptr;
    bool open = false;
    juce::int64 decodePosition = 0;        // frame that the next decoded sample belongs to; −1 when lost
    juce::HeapBlock<float> interleaved;    // decodeBufferFrames × numChannels
    static constexpr int decodeBufferFrames = 4096;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123Reader)
};

} // namespace Lexameter
