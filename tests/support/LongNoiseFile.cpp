/*
 * Writes a cached long WAV of silence, uniform white noise or dense random-sign noise, reusing any
 * file already of the requested shape. One seeded generator feeds every block in turn, so the same
 * seed gives the same file.
 */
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

    std::mt19937 rng (seed);
    // The amplitude is √3 × 10^(−25/20) ≈ 0.0974, which puts the RMS at −25 dB.
    const auto whiteAmplitude = (float) (std::sqrt (3.0) * std::pow (10.0, -25.0 / 20.0));   // uniform: RMS = amplitude / √3
    std::uniform_real_distribution<float> white (-whiteAmplitude, whiteAmplitude);
    std::uniform_real_distribution<float> dense ((float) std::pow (10.0, -6.0 / 20.0), (float) std::pow (10.0, -1.0 / 20.0));
    std::bernoulli_distribution negative (0.5);

    return writeWavInBlocks (file, seconds, sampleRate, channels, [&] (juce::AudioBuffer<float>& buffer, int64_t, int n)
    {
        // For silence nothing is written, so the cleared buffer leaves zeros in every block.
        if (kind != LongNoise::silence)
            for (int ch = 0; ch < channels; ++ch)
                for (auto* x = buffer.getWritePointer (ch), * end = x + n; x < end; ++x)
                    *x = kind == LongNoise::white ? white (rng) : (negative (rng) ? -dense (rng) : dense (rng));
    });
}

} // namespace Lexameter::test
