#pragma once

#include "LexameterProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace Lexameter::test
{

/** A play head whose answers the test sets before each block. */
class ScriptedPlayHead  : public juce::AudioPlayHead
{
public:
    bool hasInfo = true;                    // false: getPosition gives nothing
    bool playing = false;
    std::optional<int64_t> samples;         // position in samples, when reported
    std::optional<double> seconds;          // position in seconds, when reported

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasInfo)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);

        if (samples.has_value())
            info.setTimeInSamples (*samples);

        if (seconds.has_value())
            info.setTimeInSeconds (*seconds);

        return info;
    }
};

/** A processor with a message thread, a scripted play head and a sine source, driven block by
    block the way a host drives it. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double rate = 48000.0, int channels = 2, int maxBlock = 4096)
        : sampleRate (rate), buffer (channels, maxBlock)
    {
        if (channels == 1)
            processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });

        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, maxBlock);
    }

    ~ProcessorHarness()
    {
        processor.setPlayHead (nullptr);
    }

    /** Fills the next n samples of every channel with the sine at the given amplitude. */
    void fill (int n, float amplitude = 0.1f)
    {
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto x = amplitude * (float) std::sin (phase);
            phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, x);
        }
    }

    /** One block of n samples: playing or not, at a position (−1: none reported), realtime or offline. */
    void block (int n, bool playing, int64_t position, bool offline = false, float amplitude = 0.1f)
    {
        head.hasInfo = true;
        head.playing = playing;
        head.samples = position >= 0 ? std::optional<int64_t> (position) : std::nullopt;
        head.seconds = position >= 0 ? std::optional<double> ((double) position / sampleRate) : std::nullopt;
        process (n, offline, amplitude);
    }

    /** One block without any play-head information. */
    void blockWithoutPlayHead (int n, bool offline, float amplitude = 0.1f)
    {
        head.hasInfo = false;
        process (n, offline, amplitude);
    }

    /** Playing blocks of n samples from position on; returns the position after them. */
    int64_t play (int numBlocks, int n, int64_t position, bool offline = false, float amplitude = 0.1f)
    {
        for (int b = 0; b < numBlocks; ++b, position += n)
            block (n, true, position, offline, amplitude);

        return position;
    }

    void process (int n, bool offline, float amplitude = 0.1f)
    {
        fill (n, amplitude);
        processor.setNonRealtime (offline);
        processor.processBlock (buffer, midi);
    }

    /** One timer tick at the given clock time in seconds. */
    void tick (double now)      { processor.collectSnapshots (now); }

    /** Seconds that n measured frames make, exactly as the processor computes them. */
    float secondsOf (int64_t frames) const  { return (float) ((double) frames / sampleRate); }

    juce::ScopedJuceInitialiser_GUI juce;
    LexameterProcessor processor;
    ScriptedPlayHead head;
    double sampleRate;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0.0;
};

} // namespace Lexameter::test
