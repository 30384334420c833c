/*
 * Feeds the processor blocks of audio with play-head positions through a test harness, then runs
 * the timer tick at chosen clock times, and checks how a measured pass moves from the live result
 * into the filed playback or export record. The order play, block, tick matters: blocks are
 * measured on the audio side, and only a tick carries their snapshots into liveResult,
 * lastPlayback, lastExport, mostRecentKind and changeCounter. The tests end a pass with a block
 * that is not playing, and offline blocks make the pass an export. Direct calls to finishPass,
 * clearResults and the state methods exercise the message-thread side without audio.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

using Lexameter::Measurement;
using Lexameter::PassResult;
using Lexameter::test::ProcessorHarness;

namespace
{
    // With 480 samples per block, 100 blocks make one second and 50 make the half-second filing
    // threshold used below.
    constexpr int blockSize = 480;                  // 10 ms at 48 kHz
    constexpr int blocksPerSecond = 100;

    // Builds a pass for handing straight to finishPass without running audio; only kind, pass,
    // length and rms are set, and every other field keeps its Measurement default.
    Measurement makePass (int kind, int pass, float seconds)
    {
        Measurement m;
        m.kind = kind;
        m.pass = pass;
        m.seconds = seconds;
        m.rms = -20.0f;
        return m;
    }
}

// 49 blocks hold 0.49 s, just under the half-second minimum. The pass still becomes the finished
// live result and changes changeCounter, but no record is filed and mostRecentKind stays none,
// both in playback and offline.
TEST (ProcessorResults, PassShorterThanHalfASecondIsShownButNeverFiled)
{
    for (const auto offline : { false, true })
    {
        SCOPED_TRACE (offline ? "export" : "playback");
        ProcessorHarness h;
        const auto end = h.play (49, blockSize, 0, offline);
        // Blocks that are not playing, at the position where play stopped, end the pass before the
        // tick reads it.
        h.block (blockSize, false, end, offline);
        h.block (blockSize, false, end, offline);
        h.tick (1.0);

        auto& p = h.processor;
        EXPECT_TRUE (p.liveResult.measurement.finished);
        // Only the 49 played blocks count toward the length; the stopping blocks add nothing.
        EXPECT_EQ (p.liveResult.measurement.seconds, h.secondsOf (49 * blockSize));
        EXPECT_NE (p.liveResult.finishedAt, 0);
        EXPECT_GT (p.changeCounter, 0);
        EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
        EXPECT_EQ (p.lastPlayback.measurement.kind, Measurement::none);
        EXPECT_EQ (p.getStoredLastExport().measurement.kind, Measurement::none);
        EXPECT_EQ (p.mostRecentKind, Measurement::none);
    }
}

TEST (ProcessorResults, HalfASecondFilesThePassAndSetsTheKindWhileItRuns)
{
    ProcessorHarness h;
    auto& p = h.processor;
    auto position = h.play (49, blockSize, 0);
    h.tick (0.0);
    // At 0.49 s the running pass is still too short to claim a kind.
    EXPECT_EQ (p.mostRecentKind, Measurement::none);

    // Live snapshots come every 0.03 s of audio in real time; some arrives past 0.5 s.
    position = h.play (6, blockSize, position);
    h.tick (0.1);
    ASSERT_GE (p.liveResult.measurement.seconds, 0.5f);
    EXPECT_TRUE (p.liveRunning);
    // Crossing 0.5 s sets mostRecentKind while the pass is still running, but filing waits until
    // the pass ends.
    EXPECT_EQ (p.mostRecentKind, Measurement::playback);
    EXPECT_EQ (p.lastPlayback.measurement.kind, Measurement::none);

    h.block (blockSize, false, position);
    h.tick (0.2);
    EXPECT_EQ (p.lastPlayback.measurement.pass, 1);
    EXPECT_TRUE (p.lastPlayback.measurement.finished);
    // The filed length covers all 55 blocks, 0.55 s, so it comes from the final snapshot and not
    // from the last live one.
    EXPECT_EQ (p.lastPlayback.measurement.seconds, h.secondsOf (55 * blockSize));
    EXPECT_NE (p.lastPlayback.finishedAt, 0);
    EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
    EXPECT_EQ (p.getStoredLastExport().measurement.kind, Measurement::none);
}

TEST (ProcessorResults, ExactlyHalfASecondIsFiledAndSetsTheKindWhileItRuns)
{
    // 50 blocks of 480 samples at 48 kHz hold 0.5 s exactly.
    for (const auto offline : { false, true })
    {
        SCOPED_TRACE (offline ? "export" : "playback");
        ProcessorHarness h;
        auto& p = h.processor;
        const auto end = h.play (50, blockSize, 0, offline);

        if (offline)
        {
            // Offline every measured block is published, so the running pass shows 0.5 s.
            h.tick (0.0);
            ASSERT_TRUE (p.liveRunning);
            ASSERT_EQ (p.liveResult.measurement.seconds, 0.5f);
            EXPECT_EQ (p.mostRecentKind, Measurement::exported);
            EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
        }

        h.block (blockSize, false, end, offline);
        h.tick (0.1);

        // Realtime passes are filed into lastPlayback and offline ones into lastExport; only an
        // export also becomes the stored last export, so a playback leaves its pass at the default
        // 0.
        const auto& filed = offline ? p.lastExport : p.lastPlayback;
        EXPECT_EQ (filed.measurement.pass, 1);
        EXPECT_EQ (filed.measurement.seconds, 0.5f);
        EXPECT_TRUE (filed.measurement.finished);
        EXPECT_EQ (p.mostRecentKind, offline ? Measurement::exported : Measurement::playback);
        EXPECT_EQ (p.getStoredLastExport().measurement.pass, offline ? 1 : 0);
    }
}

TEST (ProcessorResults, StalledPassIsFiledAfterMoreThanOneAndAHalfSecondsAndCanResume)
{
    ProcessorHarness h;
    auto& p = h.processor;
    auto position = h.play (blocksPerSecond, blockSize, 0);
    h.tick (10.0);
    ASSERT_TRUE (p.liveRunning);
    // Kept for comparison, because a stalled pass has no final snapshot and is filed from this
    // live one.
    const auto lastLive = p.liveResult.measurement.toFloats();

    // Exactly 1.5 s is not more than 1.5 s.
    h.tick (11.5);
    EXPECT_TRUE (p.liveRunning);

    h.tick (11.51);
    EXPECT_FALSE (p.liveRunning);
    EXPECT_TRUE (p.liveResult.measurement.finished);
    EXPECT_EQ (p.lastPlayback.measurement.pass, 1);

    // Filed from its last live measurement, now marked finished.
    auto filed = lastLive;
    // Index 1 of toFloats is the finished flag, the only value that filing is expected to change.
    filed[1] = 1.0f;
    EXPECT_EQ (p.lastPlayback.measurement.toFloats(), filed);
    // Live snapshots arrive every 0.03 s of audio, so the last one can trail the full second of
    // audio slightly.
    EXPECT_GT (p.lastPlayback.measurement.seconds, 0.96f);
    const auto firstFiling = p.lastPlayback.finishedAt;
    EXPECT_NE (firstFiling, 0);

    // The host resumes the same pass: it is live again, then filed once more by its final snapshot.
    position = h.play (blocksPerSecond, blockSize, position);
    h.tick (12.0);
    EXPECT_TRUE (p.liveRunning);
    EXPECT_EQ (p.liveResult.measurement.pass, 1);
    EXPECT_FALSE (p.liveResult.measurement.finished);
    // Running again clears the finish time of the earlier filing.
    EXPECT_EQ (p.liveResult.finishedAt, 0);

    h.block (blockSize, false, position);
    h.tick (12.1);
    EXPECT_FALSE (p.liveRunning);
    EXPECT_EQ (p.lastPlayback.measurement.pass, 1);
    // The second filing covers both stretches: 200 blocks, 2 s.
    EXPECT_EQ (p.lastPlayback.measurement.seconds, h.secondsOf (2 * blocksPerSecond * blockSize));
}

TEST (ProcessorResults, LiveSnapshotOfAnEndedPassIsIgnoredButRefreshesTheClock)
{
    ProcessorHarness h;
    auto& p = h.processor;
    auto position = h.play (blocksPerSecond, blockSize, 0);
    h.block (blockSize, false, position);

    // The tick sees the final snapshot and then the live one of the same pass.
    h.tick (5.0);
    // A single tick that reads the final snapshot and then a live one of the same pass keeps the
    // pass ended.
    EXPECT_FALSE (p.liveRunning);
    EXPECT_TRUE (p.liveResult.measurement.finished);

    const auto counter = p.changeCounter;
    // Two seconds later is past the 1.5 s stall limit, yet nothing changes because the pass
    // already ended.
    h.tick (7.0);
    EXPECT_EQ (p.changeCounter, counter);
    EXPECT_FALSE (p.liveRunning);
}

TEST (ProcessorResults, TwoPassesEndingInOneTickFileOnlyTheNewer)
{
    ProcessorHarness h;
    auto& p = h.processor;
    auto position = h.play (blocksPerSecond, blockSize, 0);
    h.block (blockSize, false, position);
    // Jumping to a position far from where pass 1 ended starts pass 2.
    position = h.play (2 * blocksPerSecond, blockSize, 1000000);
    h.block (blockSize, false, position);
    h.tick (1.0);

    EXPECT_EQ (p.liveResult.measurement.pass, 2);
    EXPECT_EQ (p.lastPlayback.measurement.pass, 2);
    // 200 blocks of pass 2 give 2 s; pass 1's single second is dropped.
    EXPECT_EQ (p.lastPlayback.measurement.seconds, h.secondsOf (2 * blocksPerSecond * blockSize));

    // Pass 1 is gone for good: no later tick files it.
    h.tick (5.0);
    EXPECT_EQ (p.lastPlayback.measurement.pass, 2);
}

TEST (ProcessorResults, FinalSnapshotOfAnOlderPassFilesItButLeavesTheLiveResult)
{
    ProcessorHarness h;
    auto& p = h.processor;
    h.play (3 * blocksPerSecond, blockSize, 0);
    h.tick (0.0);
    ASSERT_EQ (p.liveResult.measurement.pass, 1);

    // As when the audio thread wrote the old pass's final snapshot between the tick's reads.
    p.liveResult.measurement.pass = 2;
    p.finishPass (makePass (Measurement::exported, 1, 2.0f), true);

    // Filing the older pass leaves the live result and liveRunning alone, yet still files and
    // stores it as the export and sets the kind.
    EXPECT_TRUE (p.liveRunning);
    EXPECT_EQ (p.liveResult.measurement.pass, 2);
    EXPECT_EQ (p.lastExport.measurement.pass, 1);
    EXPECT_TRUE (p.lastExport.measurement.finished);
    EXPECT_EQ (p.getStoredLastExport().measurement.pass, 1);
    EXPECT_EQ (p.mostRecentKind, Measurement::exported);
}

TEST (ProcessorResults, ClearResultsKeepsARunningPass)
{
    ProcessorHarness h;
    auto& p = h.processor;
    // Both filed records hold something before the clear, so its effect on each can be seen.
    p.finishPass (makePass (Measurement::exported, 1, 3.0f), false);
    p.finishPass (makePass (Measurement::playback, 2, 3.0f), false);
    h.play (2 * blocksPerSecond, blockSize, 0);
    h.tick (0.0);
    ASSERT_TRUE (p.liveRunning);
    const auto live = p.liveResult.measurement.toFloats();
    const auto counter = p.changeCounter;

    p.clearResults();
    EXPECT_TRUE (p.liveRunning);
    EXPECT_EQ (p.liveResult.measurement.toFloats(), live);
    EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
    EXPECT_EQ (p.lastPlayback.measurement.kind, Measurement::none);
    EXPECT_EQ (p.getStoredLastExport().measurement.kind, Measurement::none);
    // mostRecentKind keeps playback, the kind of the pass that is still running.
    EXPECT_EQ (p.mostRecentKind, Measurement::playback);
    // One clear counts as exactly one change.
    EXPECT_EQ (p.changeCounter, counter + 1);

    // Without a running pass the live result goes too.
    h.block (blockSize, false, 0);
    h.tick (0.1);
    p.clearResults();
    EXPECT_EQ (p.liveResult.measurement.kind, Measurement::none);
    EXPECT_EQ (p.liveResult.history, nullptr);
}

TEST (ProcessorResults, ApplyingTheStoredLastExport)
{
    struct Case { bool storedExport; int kindBefore; int kindAfter; };
    // Restoring state sets lastExport to the stored export or clears it. mostRecentKind becomes
    // exported only when an export arrives and no kind was set; an existing playback kind stays.
    const Case cases[] {
        { false, Measurement::none, Measurement::none },
        { false, Measurement::playback, Measurement::playback },
        { true, Measurement::none, Measurement::exported },
        { true, Measurement::playback, Measurement::playback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedExport ? "export" : "empty") + " kind " + juce::String (c.kindBefore));
        ProcessorHarness donor;

        if (c.storedExport)
            donor.processor.finishPass (makePass (Measurement::exported, 4, 60.0f), true);

        juce::MemoryBlock state;
        donor.processor.getStateInformation (state);

        ProcessorHarness h;
        auto& p = h.processor;
        // The receiving processor already holds a 1 s export, so an empty stored state has to
        // clear it.
        p.finishPass (makePass (Measurement::exported, 1, 1.0f), true);
        p.mostRecentKind = c.kindBefore;
        const auto counter = p.changeCounter;

        // On the message thread the restore applies at once.
        p.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (p.lastExport.measurement.kind, c.storedExport ? Measurement::exported : Measurement::none);
        EXPECT_EQ (p.lastExport.measurement.seconds, c.storedExport ? 60.0f : 0.0f);
        EXPECT_EQ (p.mostRecentKind, c.kindAfter);
        // Every restore counts as one change, whether it brings an export or clears one.
        EXPECT_EQ (p.changeCounter, counter + 1);
    }
}

TEST (ProcessorResults, FiledPassCarriesTheNewestHistoryOfItsPassOrNone)
{
    // Offline, the history follows every block: the filed map covers the whole pass.
    {
        ProcessorHarness h;
        // 150 offline blocks are 1.5 s; with the next 150 the pass lasts 3 s.
        auto position = h.play (150, blockSize, 0, true);
        h.tick (0.0);
        position = h.play (150, blockSize, position, true);
        h.block (blockSize, false, position, true);
        h.tick (0.1);

        const auto& filed = h.processor.lastExport;
        ASSERT_NE (filed.history, nullptr);
        // 3 s at the default 0.1 s per bin gives 30 bins.
        EXPECT_EQ (filed.history->numBins, 30);
        // The filed record shares the live result's history object rather than holding its own.
        EXPECT_EQ (filed.history, h.processor.liveResult.history);
    }

    // A realtime pass stalled before its first history snapshot is filed without one.
    {
        ProcessorHarness h;
        // 15 blocks are only 0.15 s of audio.
        h.play (15, blockSize, 0);
        h.tick (0.0);
        h.processor.prepareToPlay (48000.0, blockSize);
        // Two seconds after the last tick that saw audio is past the 1.5 s stall limit.
        h.tick (2.0);
        EXPECT_FALSE (h.processor.liveRunning);
        EXPECT_TRUE (h.processor.liveResult.measurement.finished);
        EXPECT_EQ (h.processor.liveResult.history, nullptr);
    }
}

TEST (ProcessorResults, WithoutAudioTheTimerOnlyPolls)
{
    ProcessorHarness h;

    // 100 ticks about 0.033 s apart cover roughly 3.3 s with no audio at all.
    for (int i = 0; i < 100; ++i)
        h.tick (i * 0.033);

    EXPECT_EQ (h.processor.changeCounter, 0);
    EXPECT_EQ (h.processor.liveResult.measurement.kind, Measurement::none);
    EXPECT_FALSE (h.processor.liveRunning);
}

TEST (ProcessorResults, TheTimerRunsOnTheMessageLoop)
{
    ProcessorHarness h;
    h.play (60, blockSize, 0);
    // Stops the real message loop after 300 ms, so the processor's own timer has to perform the
    // ticks.
    juce::Timer::callAfterDelay (300, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    EXPECT_TRUE (h.processor.liveRunning);
    // 60 blocks are 0.6 s, the full length of the pass.
    EXPECT_EQ (h.processor.liveResult.measurement.seconds, h.secondsOf (60 * blockSize));
}
