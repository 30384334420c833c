/*
 * Registers the .mp3 extension with JUCE's format machinery and hands each stream to an
 * Mpg123Reader, returning the reader only once it has opened; asking for a writer always yields
 * nullptr.
 */
#include "Mpg123AudioFormat.h"

#include "Mpg123Reader.h"

namespace Lexameter
{

Mpg123AudioFormat::Mpg123AudioFormat()
    : juce::AudioFormat (formatName, ".mp3")
{
}

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mpg123Reader> (sourceStream);

    if (reader->isOpen())
        return reader.release();

    // The reader's base class deletes its input when destroyed, so clearing input here leaves the
    // stream with the caller when it must survive a failed open.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace Lexameter
