/*
 * Loads the first plug-in that VST3 scanning finds in the built bundle and drives it as a host
 * would. Each processed block is rendered from the test tone, copied aside, given the scripted
 * play head's position and compared bit for bit after processBlock, so run and exportTone report
 * any change to the audio. State travels in three layers: JUCE's binary-wrapped host XML, a Base64
 * IComponent stream inside it, and the plug-in's own binary-wrapped XML inside that.
 * waitForLastExport polls that innermost document while dispatching messages.
 */
#include "HostedPlugin.h"
#include "MessageLoop.h"

namespace Lexameter::test
{

HostedPlugin::HostedPlugin (double sampleRateToUse) : sampleRate (sampleRateToUse)
{
    auto descriptions = scanBundle();

    // With nothing found, instance stays null, so isLoaded is false and only the error text tells
    // why.
    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + getBundle().getFullPathName();
        return;
    }

    juce::VST3PluginFormat format;
    // JUCE fills error by reference when it returns null, so a failed load keeps its reason for
    // getError.
    instance = format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, maxBlockSize, error);

    // The play head is attached before any block is processed, so every processBlock sees the
    // scripted position.
    if (instance != nullptr)
        instance->setPlayHead (&playHead);
}

HostedPlugin::~HostedPlugin()
{
    // A plug-in that failed to load has nothing to release.
    if (instance != nullptr)
        instance->releaseResources();
}

juce::File HostedPlugin::getBundle()
{
    return juce::File (LEXAMETER_VST3_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> HostedPlugin::scanBundle()
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (descriptions, getBundle().getFullPathName());
    return descriptions;
}

void HostedPlugin::prepare (bool offline)
{
    // Deactivating first means the mode change reaches a stopped plug-in, which prepareToPlay then
    // starts again.
    instance->releaseResources();
    instance->setNonRealtime (offline);
    instance->prepareToPlay (sampleRate, maxBlockSize);
}

bool HostedPlugin::process (int numFrames, juce::int64 position, bool playing, TestTone::Statistics* statistics)
{
    // processBlock uses one buffer for input and output, so it needs room for the wider of the
    // two.
    const auto numChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    // Content is neither kept nor cleared because the tone overwrites it; avoiding reallocation
    // reuses the memory from block to block.
    buffer.setSize (numChannels, numFrames, false, false, true);
    expected.setSize (numChannels, numFrames, false, false, true);

    tone.render (buffer, position);
    // The copy is taken before processing; it is the reference for the bit-for-bit check below.
    expected.makeCopyOf (buffer, true);

    if (statistics != nullptr)
        statistics->add (buffer, instance->getTotalNumInputChannels());

    playHead.set (position, playing);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // memcmp compares bit patterns, so even turning 0.0 into -0.0 counts as altering the block.
    for (int channel = 0; channel < numChannels; ++channel)
        if (std::memcmp (buffer.getReadPointer (channel), expected.getReadPointer (channel), sizeof (float) * (size_t) numFrames) != 0)
            return false;

    return true;
}

int HostedPlugin::run (juce::int64 position, juce::int64 numFrames, bool playing, TestTone::Statistics* statistics)
{
    int altered = 0;

    for (juce::int64 done = 0; done < numFrames;)
    {
        // For example, 1200 frames give blocks of 512, 512 and 176.
        const auto n = (int) juce::jmin ((juce::int64) maxBlockSize, numFrames - done);

        // A stopped block repeats the same position, as a stopped transport would report.
        if (! process (n, playing ? position + done : position, playing, statistics))
            ++altered;

        done += n;
    }

    return altered;
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& hostState)
{
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

std::unique_ptr<juce::XmlElement> HostedPlugin::readPluginDocument (const juce::MemoryBlock& hostState)
{
    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (host == nullptr)
        return {};

    const auto* component = host->getChildByName ("IComponent");

    if (component == nullptr)
        return {};

    juce::MemoryBlock stream;

    // Text that is not valid Base64 makes the whole read give null.
    if (! stream.fromBase64Encoding (component->getAllSubText()))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) stream.getSize());
}

juce::MemoryBlock HostedPlugin::makeHostState (const juce::MemoryBlock& componentStream)
{
    juce::XmlElement host ("VST3PluginState");
    // Builds the two outer layers that readPluginDocument takes apart.
    host.createNewChildElement ("IComponent")->addTextElement (componentStream.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (host, state);
    return state;
}

std::unique_ptr<juce::XmlElement> HostedPlugin::getLastExport()
{
    const auto document = readPluginDocument (getState());

    if (document == nullptr)
        return {};

    // The element is copied because document, which owns it, is destroyed on return.
    if (const auto* lastExport = document->getChildByName ("LastExport"))
        return std::make_unique<juce::XmlElement> (*lastExport);

    return {};
}

std::unique_ptr<juce::XmlElement> HostedPlugin::waitForLastExport (int pass, int timeoutMilliseconds, bool sendIdleBlocks)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    // Taken once, so every idle block reports the position where the play head stood when the wait
    // began.
    const auto idlePosition = playHead.getPositionInSamples();

    for (;;)
    {
        // An element left from an earlier pass does not match, so the wait goes on until the
        // plug-in files the given pass.
        if (auto lastExport = getLastExport(); lastExport != nullptr && lastExport->getIntAttribute ("pass") == pass)
            return lastExport;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return {};

        if (sendIdleBlocks)
            process (maxBlockSize, idlePosition, false);

        MessageLoop::runFor (10);
    }
}

void HostedPlugin::exportTone (juce::int64 position, juce::int64 numFrames, TestTone::Statistics& statistics)
{
    prepare (true);
    run (position, numFrames, true, &statistics);
    // This stopped offline block at the end position follows the last played frame, before the
    // return to real time.
    process (maxBlockSize, position + numFrames, false);
    prepare (false);
}

} // namespace Lexameter::test
