#pragma once

#include "ScriptedPlayHead.h"
#include "TestTone.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Lexameter::test
{

/** One instance of the built Lexameter.vst3, loaded from disk through JUCE's VST3 hosting and
    driven as a host drives it: prepared in real time or offline, fed blocks of the test tone
    under a scripted play head, asked for its state and given one. Message thread only, except
    where a function says otherwise. */
class HostedPlugin
{
public:
    static constexpr int maxBlockSize = 512;

    /** Loads a new instance that the host runs at the given rate; check isLoaded before use. */
    explicit HostedPlugin (double sampleRateToUse = 48000.0);
    ~HostedPlugin();

    bool isLoaded() const { return instance != nullptr; }
    const juce::String& getError() const { return error; }
    juce::AudioPluginInstance& get() { return *instance; }
    ScriptedPlayHead& getPlayHead() { return playHead; }
    double getSampleRate() const { return sampleRate; }

    /** The bundle under test (Lexameter.vst3). */
    static juce::File getBundle();

    /** The descriptions that VST3 scanning finds in the bundle. */
    static juce::OwnedArray<juce::PluginDescription> scanBundle();

    /** Switches between real time and offline and prepares again, as hosts do around an export:
        the plug-in is deactivated, set up for the new mode and activated. */
    void prepare (bool offline);

    /** Processes one block of the tone at the given timeline position. Returns true when the
        output is the input, bit for bit. Adds the block to the statistics when given. */
    bool process (int numFrames, juce::int64 position, bool playing, TestTone::Statistics* statistics = nullptr);

    /** Processes consecutive blocks of maxBlockSize frames (the last one shorter) covering the
        given number of frames. Playing blocks advance from the position; stopped blocks all
        report it. Returns the number of blocks whose output was not their input. */
    int run (juce::int64 position, juce::int64 numFrames, bool playing, TestTone::Statistics* statistics = nullptr);

    /** The host's view of the plug-in's state (any thread, as hosts call it). */
    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& hostState);

    /** The plug-in's own document inside a host state: JUCE's host keeps the VST3 component's
        stream as Base64 in its own envelope, and the plug-in wraps its XML in JUCE's binary
        envelope in that stream. Null when any layer cannot be read. */
    static std::unique_ptr<juce::XmlElement> readPluginDocument (const juce::MemoryBlock& hostState);

    /** A host state that hands the given bytes to the plug-in's component as its stream. */
    static juce::MemoryBlock makeHostState (const juce::MemoryBlock& componentStream);

    /** The LastExport element of the plug-in's current state, or null. */
    std::unique_ptr<juce::XmlElement> getLastExport();

    /** Waits, dispatching messages, for a LastExport whose pass is the given one, while the idle
        host keeps sending a stopped real-time block about every 10 ms when sendIdleBlocks is set.
        Returns it, or null after the time in milliseconds. */
    std::unique_ptr<juce::XmlElement> waitForLastExport (int pass, int timeoutMilliseconds, bool sendIdleBlocks);

    /** An export as hosts render one: offline and playing from the position for the given
        frames, ended by a stopped offline block; the host then returns to real time. */
    void exportTone (juce::int64 position, juce::int64 numFrames, TestTone::Statistics& statistics);

private:
    double sampleRate;    // Hz
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    ScriptedPlayHead playHead { sampleRate };
    TestTone tone { sampleRate };
    juce::AudioBuffer<float> buffer, expected;
};

} // namespace Lexameter::test
