/*
 * Checks that an instance's saved state carries its last measured export, and that restoring it
 * works in three settings: between instances, on a thread other than the message thread while
 * audio runs, and against unreadable or foreign streams. ExportedPlugin gives every test the same
 * starting point, an instance that has measured a 1.5 s export of the test tone, together with the
 * export element it filed. The tests pump MessageLoop before reading results back, so that work
 * the instances do on the message thread has time to finish.
 */
#include "HostedPlugin.h"
#include "LastExportChecks.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Lexameter::test
{
namespace
{

constexpr int rate = 48000;    // frames per second of every hosted test

/** An instance that has measured an export of 1.5 s of the tone, and that export as it saved it. */
struct ExportedPlugin
{
    ExportedPlugin()
    {
        // A failed load leaves lastExport null, and each test checks isLoaded first and reports
        // the error.
        if (! plugin.isLoaded())
            return;

        // Starts at frame 48000, 1 s into the timeline, and runs 72000 frames, which is 1.5 s at
        // 48000 Hz.
        plugin.exportTone (rate, rate + rate / 2, played);
        // Waits up to 3000 ms for an export filed as pass 1; on a timeout lastExport stays null,
        // which every test asserts against.
        lastExport = plugin.waitForLastExport (1, 3000, true);
    }

    HostedPlugin plugin;
    TestTone::Statistics played;
    // Owned here so that exports read back later can be compared with the one first filed.
    std::unique_ptr<juce::XmlElement> lastExport;
};

TEST (PluginState, ARestoredInstanceSavesTheSameLastExportAndStillPassesAudio)
{
    ExportedPlugin exported;
    ASSERT_TRUE (exported.plugin.isLoaded()) << exported.plugin.getError();
    ASSERT_NE (exported.lastExport, nullptr);
    LastExportChecks::expectMapOfTone (*exported.lastExport, exported.played);

    // The exporting instance's host-side state, used below both to restore from and as the
    // reference document.
    const auto saved = exported.plugin.getState();

    HostedPlugin restored;
    ASSERT_TRUE (restored.isLoaded()) << restored.getError();
    // A fresh instance has no export, so whatever is found after setState came from the restored
    // state.
    ASSERT_EQ (restored.getLastExport(), nullptr);
    restored.setState (saved);

    const auto again = HostedPlugin::readPluginDocument (restored.getState());
    ASSERT_NE (again, nullptr);
    // Compared as parsed XML rather than raw bytes, with false requiring attributes in the same
    // order as well.
    EXPECT_TRUE (again->isEquivalentTo (HostedPlugin::readPluginDocument (saved).get(), false))
        << again->toString() << "\n" << HostedPlugin::readPluginDocument (saved)->toString();

    // Audio still passes untouched, and a playback leaves the restored export in place.
    restored.prepare (false);
    // run returns how many blocks were altered, so 0 means the audio passed unchanged; the second
    // call reports stopped, which ends the playback.
    EXPECT_EQ (restored.run (0, rate, true), 0);
    EXPECT_EQ (restored.run (rate, rate / 4, false), 0);
    // Gives message-thread work caused by the playback time to run before the export is read.
    MessageLoop::runFor (200);

    const auto afterPlayback = restored.getLastExport();
    ASSERT_NE (afterPlayback, nullptr);
    EXPECT_TRUE (afterPlayback->isEquivalentTo (exported.lastExport.get(), false));
}

// Hosts save and restore state on threads of their own, also while audio is processed.
TEST (PluginState, SaveAndRestoreWorkOffTheMessageThreadWhileAudioRuns)
{
    ExportedPlugin exported;
    ASSERT_TRUE (exported.plugin.isLoaded()) << exported.plugin.getError();
    ASSERT_NE (exported.lastExport, nullptr);

    HostedPlugin restored;
    ASSERT_TRUE (restored.isLoaded()) << restored.getError();
    restored.prepare (false);

    std::atomic<bool> stopAudio { false };
    std::atomic<int> alteredBlocks { 0 }, audioBlocks { 0 };
    // The audio thread pushes a full block every 2 ms until told to stop, counting every block
    // that process reports as changed.
    std::thread audio ([&]
    {
        for (juce::int64 position = 0; ! stopAudio; position += HostedPlugin::maxBlockSize)
        {
            alteredBlocks += restored.process (HostedPlugin::maxBlockSize, position, true) ? 0 : 1;
            ++audioBlocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    juce::MemoryBlock saved, again;
    // Runs the save, the restore and the second save away from the message thread, and reports
    // whether they finished within the time limit.
    const auto finished = MessageLoop::runOnOtherThread ([&]
    {
        saved = exported.plugin.getState();
        restored.setState (saved);
        again = restored.getState();
    });

    // Keeps audio running after the state calls and lets the message thread run in the meantime.
    MessageLoop::runFor (200);
    // The flag is checked at the top of each loop turn, so join waits for at most one more block.
    stopAudio = true;
    audio.join();

    EXPECT_TRUE (finished) << "the state calls did not finish within 10 s";
    EXPECT_EQ (alteredBlocks.load(), 0) << "of " << audioBlocks.load() << " blocks";

    const auto savedDocument = HostedPlugin::readPluginDocument (saved);
    const auto againDocument = HostedPlugin::readPluginDocument (again);
    ASSERT_NE (savedDocument, nullptr);
    ASSERT_NE (againDocument, nullptr);
    // The state taken off the message thread must still hold the export filed before.
    EXPECT_TRUE (savedDocument->getChildByName ("LastExport")->isEquivalentTo (exported.lastExport.get(), false));
    EXPECT_TRUE (againDocument->isEquivalentTo (savedDocument.get(), false));

    // The restored instance's own timer has taken the export over by now; a save on the
    // message thread gives it back too.
    const auto later = restored.getLastExport();
    ASSERT_NE (later, nullptr);
    EXPECT_TRUE (later->isEquivalentTo (exported.lastExport.get(), false));
}

TEST (PluginState, UnreadableStatesChangeNothingAndADocumentWithoutAnExportClearsIt)
{
    ExportedPlugin exported;
    ASSERT_TRUE (exported.plugin.isLoaded()) << exported.plugin.getError();
    ASSERT_NE (exported.lastExport, nullptr);

    // Wraps XML in JUCE's binary envelope, the form used for the well-formed rows below.
    const auto binaryXml = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        return block;
    };

    // Seeded with 42, so the random bytes are the same on every run.
    juce::MemoryBlock garbage (1000);
    juce::Random random (42);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    // A root with no LastExport: sent raw it lacks the envelope, and wrapped and cut to 6 bytes it
    // becomes the truncated row.
    const juce::String plainXml = "<Lexameter version=\"1\"/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock stream;
        bool keepsExport;
    };

    // In order: the last row clears the export.
    const Case cases[] = {
        { "random bytes", garbage, true },
        { "an empty stream", juce::MemoryBlock(), true },
        { "XML without the binary envelope", juce::MemoryBlock (plainXml.toRawUTF8(), plainXml.getNumBytesAsUTF8()), true },
        { "another root", binaryXml ("<Other version=\"1\"><LastExport kind=\"2\"/></Other>"), true },
        { "a truncated envelope", juce::MemoryBlock (binaryXml (plainXml).getData(), 6), true },
        { "the root in other letter case, without LastExport", binaryXml ("<LEXAMETER version=\"1\"/>"), false },
    };

    // The rows run in order on one instance, so each row before the last must leave the first
    // export in place for the next row to test anything.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        exported.plugin.setState (HostedPlugin::makeHostState (c.stream));
        // Lets any message-thread reaction to setState happen before the export is read.
        MessageLoop::runFor (100);

        const auto lastExport = exported.plugin.getLastExport();

        if (c.keepsExport)
        {
            ASSERT_NE (lastExport, nullptr);
            EXPECT_TRUE (lastExport->isEquivalentTo (exported.lastExport.get(), false));
        }
        else
        {
            // The root in other letter case is still read as the plug-in's document, and with no
            // LastExport child it empties the stored export.
            EXPECT_EQ (lastExport, nullptr);
        }
    }
}

} // namespace
} // namespace Lexameter::test
