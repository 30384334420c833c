#include "LongNoiseFile.h"

#include "LongSpeechFile.h"

#include <cmath>
#include <random>

namespace Lexameter::test
{

bool ensureLongNoiseWav (const juce::File& file, LongNoise kind, double seconds, double sampleRate, int channels, uint32_t seed)
{
    if (isWavOfShape (file, seconds, sampleRate, channels))
        return true;

    const auto partial = file.getSiblingFile (file.getFileName() + ".partial");
    partial.deleteFile();

    {
        auto stream = partial.createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                              16, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();

        std::mt19937 rng (seed);
        const auto whiteAmplitude = (float) (std::sqrt (3.0) * std::pow (10.0, -25.0 / 20.0));   // uniform: RMS = amplitude / √3
        std::uniform_real_distribution<float> white (-whiteAmplitude, whiteAmplitude);
        std::uniform_real_distribution<float> dense ((float) std::pow (10.0, -6.0 / 20.0), (float) std::pow (10.0, -1.0 / 20.0));
        std::bernoulli_distribution negative (0.5);

        constexpr int blockFrames = 65536;
        juce::AudioBuffer<float> buffer (channels, blockFrames);
        buffer.clear();

        const auto total = (int64_t) std::llround (seconds * sampleRate);
        for (int64_t written = 0; written < total;)
        {
            const int n = (int) std::min<int64_t> (blockFrames, total - written);
            if (kind != LongNoise::silence)
                for (int ch = 0; ch < channels; ++ch)
                    for (auto* x = buffer.getWritePointer (ch), * end = x + n; x < end; ++x)
                        *x = kind == LongNoise::white ? white (rng) : (negative (rng) ? -dense (rng) : dense (rng));

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                return false;
            written += n;
        }
    }

    return partial.moveFileTo (file);
}

} // namespace Lexameter::test
