/*
 * Implements the scripted transport: set stores a position and playing flag, and getPosition
 * reports them along with seconds, a fixed 120 BPM and 4/4.
 */
#include "ScriptedPlayHead.h"

namespace Lexameter::test
{

void ScriptedPlayHead::set (juce::int64 positionInSamples, bool isPlaying)
{
    position = positionInSamples;
    playing = isPlaying;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    info.setIsPlaying (playing);
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    return info;
}

} // namespace Lexameter::test
