#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace Lexameter::test
{
namespace
{

TEST (PluginIdentity, ScanFindsOneStereoEffectFromQuennick)
{
    ASSERT_TRUE (HostedPlugin::getBundle().isDirectory()) << HostedPlugin::getBundle().getFullPathName();

    const auto descriptions = HostedPlugin::scanBundle();
    ASSERT_EQ (descriptions.size(), 1);
    const auto& description = *descriptions.getFirst();

    EXPECT_EQ (description.name, "Lexameter");
    EXPECT_EQ (description.manufacturerName, "Quennick");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    const auto categories = juce::StringArray::fromTokens (description.category, "|", "");
    EXPECT_TRUE (categories.contains ("Fx")) << description.category;
    EXPECT_TRUE (categories.contains ("Analyzer")) << description.category;
}

TEST (PluginIdentity, InstanceHasOneStereoBusEachWayAndOnlyTheBypassParameter)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    auto& instance = plugin.get();

    EXPECT_EQ (instance.getName(), "Lexameter");
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);

    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (instance.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (instance.getBus (false, 0)->isEnabled());
    EXPECT_EQ (instance.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    const auto& parameters = instance.getParameters();
    ASSERT_EQ (parameters.size(), 1);
    EXPECT_EQ (instance.getBypassParameter(), parameters[0]);
    EXPECT_EQ (parameters[0]->getName (100), "Bypass");
}

TEST (PluginIdentity, AcceptsMonoOrStereoOnlyWhenInputAndOutputMatch)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input, output;
        bool accepted;
    };

    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
    };

    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin.get().checkBusesLayoutSupported (layout), c.accepted);
    }
}

} // namespace
} // namespace Lexameter::test
