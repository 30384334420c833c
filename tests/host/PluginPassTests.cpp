#include "HostedPlugin.h"
#include "LastExportChecks.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace Lexameter::test
{
namespace
{

constexpr int rate = 48000;    // frames per second of every hosted test

TEST (PluginPasses, RealtimePlaybackPassesEveryBlockThroughUntouchedAndIsNotSaved)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    plugin.prepare (false);

    // Hosts send blocks of any size up to the prepared one.
    const int blockSizes[] = { 512, 1, 7, 333, 480, 64, 511, 2 };
    juce::int64 position = rate / 2;
    int altered = 0, blocks = 0;

    while (position < 3 * rate)
    {
        const auto n = blockSizes[blocks++ % (int) std::size (blockSizes)];
        altered += plugin.process (n, position, true) ? 0 : 1;
        position += n;
    }

    altered += plugin.run (position, rate / 2, false);
    EXPECT_EQ (altered, 0) << "of " << blocks << " blocks";

    MessageLoop::runFor (300);

    // A playback is never kept in the state: the document is the root alone.
    const auto document = HostedPlugin::readPluginDocument (plugin.getState());
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("Lexameter"));
    EXPECT_EQ (document->getStringAttribute ("version"), "1");
    EXPECT_EQ (document->getNumAttributes(), 1);
    EXPECT_EQ (document->getNumChildElements(), 0);
}

TEST (PluginPasses, MonoLayoutPassesThroughUntouchedAndExportsOneChannel)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    const auto testStart = juce::Time::currentTimeMillis();

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (plugin.get().setBusesLayout (mono));
    plugin.prepare (false);

    EXPECT_EQ (plugin.get().getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin.get().getTotalNumOutputChannels(), 1);
    EXPECT_EQ (plugin.run (0, rate, true), 0);
    EXPECT_EQ (plugin.run (rate, rate / 4, false), 0);

    TestTone::Statistics played;
    plugin.exportTone (0, rate, played);
    const auto lastExport = plugin.waitForLastExport (2, 3000, true);
    ASSERT_NE (lastExport, nullptr);
    LastExportChecks::expectMeasures (*lastExport, played, { 48000.0, 1, 0.0, 2, testStart });
}

// The measurement follows the rate the host prepares the plug-in with.
TEST (PluginPasses, ExportAt44100HzIsMeasuredAtThatRate)
{
    constexpr double cdRate = 44100.0;
    HostedPlugin plugin (cdRate);
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    const auto testStart = juce::Time::currentTimeMillis();

    TestTone::Statistics played;
    plugin.exportTone (44100, 2 * 44100 + 1000, played);
    const auto lastExport = plugin.waitForLastExport (1, 3000, true);
    ASSERT_NE (lastExport, nullptr);
    LastExportChecks::expectMeasures (*lastExport, played, { cdRate, 2, 1.0, 1, testStart });
    LastExportChecks::expectMapOfTone (*lastExport, played, cdRate);
}

// The sequence real hosts use for an export: a pre-roll of offline blocks that report not playing
// at one position, the playing blocks, and no stopped block at the end: the host prepares the
// plug-in again, still offline, then returns to real time and idles. The export then stops
// sending anything, and it is filed once nothing has come for 1.5 s.
TEST (PluginPasses, ExportEndedByPreparingAgainIsFiledAfterTheQuietTimeAndSaved)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    const auto testStart = juce::Time::currentTimeMillis();

    const juce::int64 exportStart = 3 * rate;
    const juce::int64 exportLength = 281 * HostedPlugin::maxBlockSize;    // 2.997 s
    TestTone::Statistics played;

    plugin.prepare (true);
    EXPECT_EQ (plugin.run (exportStart, 2 * rate, false), 0);
    EXPECT_EQ (plugin.run (exportStart, exportLength, true, &played), 0);
    plugin.prepare (true);
    const auto exportEnded = juce::Time::getMillisecondCounterHiRes();
    plugin.prepare (false);

    // The first pre-roll block is a pass of its own (one block, too short to keep), ended by
    // the second one at the same position; the export is the next pass.
    const auto lastExport = plugin.waitForLastExport (2, 6000, true);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - exportEnded;
    ASSERT_NE (lastExport, nullptr) << "no export filed within 6 s";
    EXPECT_GT (waited, 1450.0) << "filed before 1.5 s without news had passed";

    LastExportChecks::expectMeasures (*lastExport, played, { 48000.0, 2, 3.0, 2, testStart });
    LastExportChecks::expectMapOfTone (*lastExport, played);
}

TEST (PluginPasses, ExportEndedByAStoppedBlockIsFiledAtOnce)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    const auto testStart = juce::Time::currentTimeMillis();

    TestTone::Statistics played;
    plugin.exportTone (0, 2 * rate + 100, played);
    const auto exportEnded = juce::Time::getMillisecondCounterHiRes();

    const auto lastExport = plugin.waitForLastExport (1, 1400, true);
    ASSERT_NE (lastExport, nullptr) << "not filed from the stopped block";
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - exportEnded, 1400.0);

    LastExportChecks::expectMeasures (*lastExport, played, { 48000.0, 2, 0.0, 1, testStart });
    LastExportChecks::expectMapOfTone (*lastExport, played);
}

// A jump of the playing position of more than 2048 frames ends the pass and starts a new one in
// the same block; the pass numbers in the saved export count them.
TEST (PluginPasses, LoopingStartsANewPassAndTheExportKeptIsTheLastOne)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    const auto testStart = juce::Time::currentTimeMillis();

    plugin.prepare (false);
    EXPECT_EQ (plugin.run (0, rate, true), 0);                  // pass 1
    EXPECT_EQ (plugin.run (rate / 4, rate, true), 0);           // looped back: pass 2
    EXPECT_EQ (plugin.run (rate + rate / 4, 2048, false), 0);   // stopped

    plugin.prepare (true);
    const juce::int64 region = 10 * rate;
    TestTone::Statistics secondTime;
    EXPECT_EQ (plugin.run (region, rate, true), 0);             // pass 3
    const auto loopStart = region + rate / 2;
    const juce::int64 half = 48 * HostedPlugin::maxBlockSize;
    EXPECT_EQ (plugin.run (loopStart, half, true, &secondTime), 0);    // looped back: pass 4
    // A jump of exactly 2048 frames is no loop; the pass goes on.
    EXPECT_EQ (plugin.run (loopStart + half + 2048, half, true, &secondTime), 0);
    EXPECT_EQ (plugin.run (loopStart + 2 * half + 2048, HostedPlugin::maxBlockSize, false), 0);
    plugin.prepare (false);

    const auto lastExport = plugin.waitForLastExport (4, 1400, true);
    ASSERT_NE (lastExport, nullptr) << "pass 4 was not filed from its stopped block";
    LastExportChecks::expectMeasures (*lastExport, secondTime, { 48000.0, 2, 10.5, 4, testStart });
}

} // namespace
} // namespace Lexameter::test
