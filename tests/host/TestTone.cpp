#include "TestTone.h"

#include <cmath>

namespace Lexameter::test
{

void TestTone::render (juce::AudioBuffer<float>& buffer, juce::int64 firstFrame) const
{
    constexpr double frequency = 997.0;
    constexpr double rightPhase = 1.0;    // radians, so that the channels differ

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase is wrapped in whole periods of the timeline position, so that it stays exact
        // however far into the project the block lies.
        const auto frame = firstFrame + i;
        const auto cycles = std::fmod ((double) frame * frequency, sampleRate) / sampleRate;
        const auto phase = juce::MathConstants<double>::twoPi * cycles;

        buffer.setSample (0, i, (float) (0.5 * std::sin (phase)));

        if (buffer.getNumChannels() > 1)
            buffer.setSample (1, i, (float) (0.25 * std::sin (phase + rightPhase)));
    }
}

void TestTone::Statistics::add (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto l = (double) left[i];
        const auto r = (double) right[i];
        powerSum += numChannels > 1 ? (l * l + r * r) * 0.5 : l * l;
        peak = juce::jmax (peak, std::abs (left[i]), numChannels > 1 ? std::abs (right[i]) : 0.0f);
    }

    frames += buffer.getNumSamples();
}

double TestTone::Statistics::rmsDb() const
{
    return frames > 0 && powerSum > 0.0 ? 10.0 * std::log10 (powerSum / (double) frames) : -100.0;
}

double TestTone::Statistics::peakDb() const
{
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -100.0;
}

} // namespace Lexameter::test
