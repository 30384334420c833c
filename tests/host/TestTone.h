#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Lexameter::test
{

/** The programme material of the hosted tests: a 997 Hz tone, 0.5 on the left and 0.25 with
    another phase on the right, laid out along the host's timeline so that any block can be
    rendered from its position alone. */
class TestTone
{
public:
    explicit TestTone (double sampleRateToUse) : sampleRate (sampleRateToUse) {}

    /** Fills the buffer's first channels (1 or 2) with the tone from the timeline position on. */
    void render (juce::AudioBuffer<float>& buffer, juce::int64 firstFrame) const;

    /** Level figures of the frames added, computed the way a meter of the whole pass does:
        frame power (L² + R²) / 2, or L² for one channel, in double precision. */
    struct Statistics
    {
        void add (const juce::AudioBuffer<float>& buffer, int numChannels);

        double rmsDb() const;     // −100 when nothing was added
        double peakDb() const;    // −100 when nothing was added
        double seconds (double rate) const { return (double) frames / rate; }

        juce::int64 frames = 0;
        double powerSum = 0.0;
        float peak = 0.0f;    // linear
    };

private:
    double sampleRate;
};

} // namespace Lexameter::test
