// Feeds damaged audio files of every type through the whole file check. The first byte chooses
// the file's extension, and for MP3 whether the check, or a reader with or without the framework's
// MP3 reader as a second decoder, reads it; the rest is written to a file of that name. Whatever
// the bytes, the result is either a measurement or the plain unreadable result, and data that the
// frame scan does not find to be mostly MP3 frames is never read as MP3.
#include "FileCheck.h"
#include "Mp3Scan.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unistd.h>

namespace
{
    enum Mode { wav, aiff, flac, mp3Check, mp3WithFallback, mp3WithoutFallback, numModes };

    /** A folder of this process's own for the input files, removed when the fuzzer ends. */
    struct InputFolder
    {
        InputFolder() { folder.createDirectory(); }
        ~InputFolder() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("lexameter-file-fuzz-" + juce::String ((int) ::getpid()));
    };

    const juce::File& folder()
    {
        static const InputFolder inputs;
        return inputs.folder;
    }

    bool isUnreadableResult (const Lexameter::FileResult& r)
    {
        return r.error == "Couldn't read this file." && r.info.sampleRate == 0.0f && r.info.channels == 0
            && r.history == nullptr && r.measurement.toFloats() == Lexameter::Measurement().toFloats();
    }

    bool isMeasuredResult (const Lexameter::FileResult& r)
    {
        const auto& m = r.measurement;
        return r.error.isEmpty() && r.history != nullptr && r.info.sampleRate > 0.0f
            && (r.info.channels == 1 || r.info.channels == 2) && m.kind == Lexameter::Measurement::exported
            && m.finished && std::isfinite (m.seconds) && m.seconds > 0.0f && m.seconds <= 24.0f * 3600.0f
            // samples near the largest float may overflow a level to +inf dB, never to NaN
            && ! std::isnan (m.rms) && ! std::isnan (m.peak) && ! std::isnan (m.truePeak);
    }

    /** Reads every frame the reader announces, a block at a time, as the check would. */
    void readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> buffer (2, 4096);
        const auto length = juce::jmin (reader.lengthInSamples, (juce::int64) 1 << 22);

        for (juce::int64 position = 0; position < length; position += buffer.getNumSamples())
            reader.read (&buffer, 0, (int) juce::jmin ((juce::int64) buffer.getNumSamples(), length - position),
                         position, true, true);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto mode = (Mode) (data[0] % numModes);
    const char* const extensions[] = { ".wav", ".aiff", ".flac", ".mp3", ".mp3", ".mp3" };
    const auto file = folder().getChildFile (juce::String ("input") + extensions[mode]);

    if (! file.replaceWithData (data + 1, size - 1))
        return 0;

    const bool mp3 = mode >= mp3Check;
    const bool mp3Audio = Lexameter::scanMp3 (data + 1, size - 1).isMp3Audio();

    if (mode == mp3WithFallback || mode == mp3WithoutFallback)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (Lexameter::createReaderFor (file, mode == mp3WithFallback));

        if (reader != nullptr && ! mp3Audio)
            __builtin_trap();

        if (reader != nullptr)
            readAll (*reader);

        return 0;
    }

    // A few bytes of FLAC can announce hours of constant samples, which is valid but takes minutes
    // under the sanitizers: a check is stopped after its first blocks, and then only the MP3 rule
    // below is judged.
    constexpr int maxBlocks = 4;
    int blocks = 0;
    const auto result = Lexameter::checkFile (file, [&blocks] (float fraction)
    {
        if (! (fraction >= 0.0f && fraction <= 1.0f))
            __builtin_trap();

        return ++blocks < maxBlocks;
    });

    const bool stopped = blocks >= maxBlocks;

    if (! stopped && ! (isUnreadableResult (result) || isMeasuredResult (result)))
        __builtin_trap();

    if (mp3 && ! mp3Audio && (stopped || ! isUnreadableResult (result)))
        __builtin_trap();

    return 0;
}
