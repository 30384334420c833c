#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Lexameter::test
{

/** A host's transport as the test scripts it: the position and playing flag that the next
    block reports. Read by the hosted plug-in's block processing on
    the thread that processes, set by the test between blocks on that same thread. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    explicit ScriptedPlayHead (double sampleRateToUse) : sampleRate (sampleRateToUse) {}

    /** The next blocks report this timeline position (in samples) and playing state. */
    void set (juce::int64 positionInSamples, bool isPlaying);

    juce::int64 getPositionInSamples() const { return position; }
    bool isPlaying() const { return playing; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    juce::int64 position = 0;    // samples
    bool playing = false;
};

} // namespace Lexameter::test
