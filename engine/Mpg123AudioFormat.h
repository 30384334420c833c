#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Lexameter
{

/** Reads MPEG audio files (.mp3) through libmpg123: gapless, 32-bit float, exact length,
    seekable to any sample. Writing is not supported. */
class Mpg123AudioFormat : public juce::AudioFormat
{
public:
    static constexpr const char* formatName = "MP3 file (mpg123)";

    Mpg123AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A reader that owns the stream, or nullptr when libmpg123 finds no decodable audio in it. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    using juce::AudioFormat::createWriterFor;

    /** Always nullptr: this format only reads. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;
};

} // namespace Lexameter
