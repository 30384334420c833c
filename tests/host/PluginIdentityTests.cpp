/*
 * Checks the identity the built plug-in presents to hosts at three levels: JUCE's scan of the
 * bundle, the VST3 module's own factory opened by hand, and a loaded instance with its buses,
 * parameters and accepted layouts. The scan and factory tests start from HostedPlugin's bundle
 * path, while the instance tests build a HostedPlugin and stop at once, printing its error, if it
 * failed to load. The factory test calls ModuleEntry before GetPluginFactory and releases every
 * factory interface before ModuleExit, the order a VST3 host keeps around any use of a module.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <array>
#include <cstring>

namespace Lexameter::test
{
namespace
{

TEST (PluginIdentity, ScanFindsOneStereoEffectFromQuennick)
{
    // Everything below reads the bundle, so a missing build directory stops the test here and
    // prints the path that was looked at.
    ASSERT_TRUE (HostedPlugin::getBundle().isDirectory()) << HostedPlugin::getBundle().getFullPathName();

    const auto descriptions = HostedPlugin::scanBundle();
    // ASSERT rather than EXPECT, because the next line dereferences the first description.
    ASSERT_EQ (descriptions.size(), 1);
    const auto& description = *descriptions.getFirst();

    EXPECT_EQ (description.name, "Lexameter");
    EXPECT_EQ (description.manufacturerName, "Quennick");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    // The category is one '|'-separated string, and splitting it lets each token be looked for
    // regardless of order or of any further tokens.
    const auto categories = juce::StringArray::fromTokens (description.category, "|", "");
    EXPECT_TRUE (categories.contains ("Fx")) << description.category;
    EXPECT_TRUE (categories.contains ("Analyzer")) << description.category;
}

/** A VST3 class identifier from its four 32-bit parts, in the byte order of non-Windows builds. */
std::array<char, 16> makeClassId (juce::uint32 a, juce::uint32 b, juce::uint32 c, juce::uint32 d)
{
    std::array<char, 16> id {};
    const juce::uint32 parts[] = { a, b, c, d };

    for (size_t i = 0; i < 4; ++i)
        for (size_t byte = 0; byte < 4; ++byte)
            id[4 * i + byte] = (char) ((parts[i] >> (24 - 8 * byte)) & 0xff);

    return id;
}

TEST (PluginIdentity, ModuleFactoryOffersTheProcessorAndControllerClassesFromQuennick)
{
    // Opens the Linux x86-64 binary inside the bundle directly, without JUCE's VST3 hosting, so
    // the factory is seen exactly as the module exports it.
    const auto module = HostedPlugin::getBundle().getChildFile ("Contents/x86_64-linux/Lexameter.so");
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (module.getFullPathName())) << module.getFullPathName();

    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    using GetPluginFactory = Steinberg::IPluginFactory* (*)();
    // The three entry points are looked up by name, and a null result means the symbol is not
    // exported; the ASSERTs below stop the test before any call through such a pointer.
    const auto entry = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry"));
    const auto exit = reinterpret_cast<ModuleExit> (library.getFunction ("ModuleExit"));
    const auto getFactory = reinterpret_cast<GetPluginFactory> (library.getFunction ("GetPluginFactory"));
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    // ModuleEntry receives the native library handle and has to succeed before the factory is
    // requested.
    ASSERT_TRUE (entry (library.getNativeHandle()));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    // Zero-initialised, so any field the factory leaves unset compares as an empty string.
    Steinberg::PFactoryInfo info {};
    EXPECT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Quennick");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // Two classes are expected, the audio processor and its edit controller, which the loop below
    // tells apart by category.
    EXPECT_EQ (factory->countClasses(), 2);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // Subcategories and versions come only through IPluginFactory2's PClassInfo2, so the test
    // queries for that interface; the query adds a reference that is released at the end.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    // The last two class-id words are four-character codes packed big-endian, so the first
    // character lands in the highest byte.
    const auto manufacturer = juce::ByteOrder::bigEndianInt ("Qnk5");
    const auto plugin = juce::ByteOrder::bigEndianInt ("Lx47");
    const std::pair<const char*, std::array<char, 16>> expected[] = {
        { "Audio Module Class", makeClassId (0xABCDEF01, 0x9182FAEB, manufacturer, plugin) },
        { "Component Controller Class", makeClassId (0xABCDEF01, 0x1234ABCD, manufacturer, plugin) },
    };

    // Every factory class is scanned for each expected category, so a class missing from the
    // factory leaves found false.
    for (const auto& [category, classId] : expected)
    {
        SCOPED_TRACE (category);
        bool found = false;

        for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
        {
            Steinberg::PClassInfo2 classInfo {};
            ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);

            if (std::strcmp (classInfo.category, category) != 0)
                continue;

            found = true;
            EXPECT_STREQ (classInfo.name, "Lexameter");
            EXPECT_STREQ (classInfo.vendor, "Quennick");
            EXPECT_STREQ (classInfo.version, "1.0.0");
            // All 16 class-id bytes must match the layout that makeClassId builds.
            EXPECT_EQ (std::memcmp (classInfo.cid, classId.data(), classId.size()), 0);

            // Only the processor class has its subcategories checked here.
            if (std::strcmp (category, "Audio Module Class") == 0)
            {
                EXPECT_STREQ (classInfo.subCategories, "Fx|Analyzer");
            }
        }

        EXPECT_TRUE (found);
    }

    // factory2 holds its own reference from queryInterface, so both references are released before
    // ModuleExit lets the module shut down.
    factory2->release();
    factory->release();
    EXPECT_TRUE (exit());
}

TEST (PluginIdentity, InstanceHasOneStereoBusEachWayAndOnlyTheBypassParameter)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    auto& instance = plugin.get();

    EXPECT_EQ (instance.getName(), "Lexameter");
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    // A zero tail means the host need not keep processing after the input stops.
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);

    // These are asserted because getBus (…, 0) below is dereferenced.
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
    // The only parameter must be the one JUCE reports as the bypass, so the plug-in offers nothing
    // else to automate.
    EXPECT_EQ (instance.getBypassParameter(), parameters[0]);
    // getName takes a maximum length, and 100 is wide enough that the name is not shortened.
    EXPECT_EQ (parameters[0]->getName (100), "Bypass");
}

TEST (PluginIdentity, AcceptsMonoOrStereoOnlyWhenInputAndOutputMatch)
{
    using Set = juce::AudioChannelSet;

    // One row per layout: the same set on both sides is accepted only for mono and stereo, while
    // mismatched or larger sets are refused.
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
        // Each layout has exactly one input and one output bus, matching the bus counts checked in
        // the previous test.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        // checkBusesLayoutSupported is a const query, so the cases cannot change the instance or
        // affect each other.
        EXPECT_EQ (plugin.get().checkBusesLayoutSupported (layout), c.accepted);
    }
}

} // namespace
} // namespace Lexameter::test
