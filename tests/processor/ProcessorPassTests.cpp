/*
 * Tests how the processor divides the host's blocks into measured passes. A pass starts with
 * playing audio, or offline with an advancing position or with no play-head information. It ends
 * on stopping, on a position jump of more than 2048 samples, on a switch between realtime and
 * offline, or on prepareToPlay, and the block that ends it is never counted in it. liveResult
 * changes only when a timer tick collects snapshots, and ended passes are filed as lastPlayback or
 * lastExport. Further tests cover unchanged audio, channel counts, level-map history, bus layouts
 * and identity.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

using Lexameter::Measurement;
using Lexameter::test::ProcessorHarness;

namespace
{
    // 480 samples is 10 ms at the harness's default 48 kHz.
    constexpr int blockSize = 480;

    /** The pass shown after a timer tick. */
    const Measurement& shown (ProcessorHarness& h, double now = 1.0)
    {
        // liveResult is updated only by the tick. The returned reference stays bound to it, so a
        // later tick changes what the reference reads.
        h.tick (now);
        return h.processor.liveResult.measurement;
    }
}

TEST (ProcessorPasses, AudioLeavesEveryBlockUntouched)
{
    ProcessorHarness h;
    int64_t position = 0;

    for (int b = 0; b < 40; ++b, position += blockSize)
    {
        h.fill (blockSize, 0.9f);
        // A copy of the buffer taken before processing, compared sample by sample afterwards.
        juce::AudioBuffer<float> before (h.buffer);

        // Stopped every seventh block and offline from block 20 on, so starts, stops and mode
        // switches all happen across the loop.
        h.head.playing = (b % 7) != 0;
        h.head.samples = position;
        h.processor.setNonRealtime (b >= 20);
        h.processor.processBlock (h.buffer, h.midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (before.getSample (c, i), h.buffer.getSample (c, i));
    }
}

TEST (ProcessorPasses, RealtimeHostThatNeverPlaysStartsNoPassButMeters)
{
    ProcessorHarness h;

    for (int b = 0; b < 20; ++b)
        h.block (blockSize, false, b * blockSize);

    for (int b = 0; b < 20; ++b)
        h.blockWithoutPlayHead (blockSize, false);

    // The last block has no play head at all, a third way of reporting nothing.
    h.processor.setPlayHead (nullptr);
    h.process (blockSize, false);

    EXPECT_EQ (shown (h).kind, Measurement::none);
    // No pass means no snapshot, so changeCounter stays at zero, while the meter still reads the
    // 0.1 sine at about −23 dB.
    EXPECT_EQ (h.processor.changeCounter, 0);
    EXPECT_GT (h.processor.getMeterReadings().rmsDb[0], -30.0f);
}

TEST (ProcessorPasses, BlockThatEndsAPassIsNotMeasured)
{
    ProcessorHarness h;
    h.head.seconds = 12.5;
    // Starting at 600000 samples, 12.5 s at 48 kHz, which becomes startSeconds.
    h.play (37, blockSize, 600000);
    // The stopped block finishes the pass without adding its 480 samples: 37 × 480 / 48000 = 0.37
    // s.
    h.block (blockSize, false, 600000 + 37 * blockSize);

    const auto& m = shown (h);
    EXPECT_EQ (m.kind, Measurement::playback);
    EXPECT_TRUE (m.finished);
    EXPECT_EQ (m.pass, 1);
    EXPECT_EQ (m.seconds, h.secondsOf (37 * blockSize));
    EXPECT_FLOAT_EQ (m.startSeconds, 12.5f);
    EXPECT_EQ (m.sampleRate, 48000.0f);
    EXPECT_EQ (m.channels, 2);
    EXPECT_FALSE (h.processor.liveRunning);
}

TEST (ProcessorPasses, PositionJumpsBeyond2048SamplesSplitThePass)
{
    struct Case { int64_t jump; bool splits; };
    // Jumps of up to 2048 samples either way continue the pass; 2049 or more split it.
    const Case cases[] { { 0, false }, { 2048, false }, { -2048, false }, { 2049, true }, { -2049, true }, { 480000, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jump);
        ProcessorHarness h;
        auto position = h.play (10, blockSize, 100000);
        h.tick (0.0);

        // The jumped block belongs to the new pass.
        position = h.play (5, blockSize, position + c.jump);
        h.block (blockSize, false, position);
        h.tick (0.1);

        const auto& m = h.processor.liveResult.measurement;
        EXPECT_EQ (m.pass, c.splits ? 2 : 1);
        // A split leaves pass 2 with only the 5 jumped blocks; otherwise pass 1 holds all 15.
        EXPECT_EQ (m.seconds, h.secondsOf ((c.splits ? 5 : 15) * blockSize));
        EXPECT_TRUE (m.finished);
    }
}

TEST (ProcessorPasses, JumpIsMeasuredFromWhereThePreviousMeasuredBlockEnded)
{
    // Blocks of different sizes: the expected position follows the actual sample count.
    ProcessorHarness h;
    h.block (100, true, 0);
    h.block (4000, true, 100);
    // After 100 + 4000 samples the expected position is 4100, so 6148 is a jump of exactly 2048
    // and the pass continues.
    h.block (7, true, 4100 + 2048);
    h.block (blockSize, false, 9000);
    EXPECT_EQ (shown (h).pass, 1);
    // 4107 = 100 + 4000 + 7; the stopping block at 9000 is not counted.
    EXPECT_EQ (h.processor.liveResult.measurement.seconds, h.secondsOf (4107));
}

TEST (ProcessorPasses, OfflineWithoutPlayHeadIsOnePassUntilTheFirstRealtimeBlock)
{
    ProcessorHarness h;

    // Offline blocks without play-head information make an export pass.
    for (int b = 0; b < 100; ++b)
        h.blockWithoutPlayHead (blockSize, true);

    h.tick (0.0);
    EXPECT_TRUE (h.processor.liveRunning);
    EXPECT_EQ (h.processor.liveResult.measurement.kind, Measurement::exported);
    // With no position reported, startSeconds reads −1.
    EXPECT_EQ (h.processor.liveResult.measurement.startSeconds, -1.0f);

    // The first realtime block ends the export, which is then filed as the last export.
    h.blockWithoutPlayHead (blockSize, false);
    const auto& m = shown (h, 0.1);
    EXPECT_TRUE (m.finished);
    EXPECT_EQ (m.pass, 1);
    EXPECT_EQ (m.seconds, h.secondsOf (100 * blockSize));
    EXPECT_EQ (h.processor.lastExport.measurement.pass, 1);
}

TEST (ProcessorPasses, OfflineNotPlayingAtTheSamePositionEndsAPass)
{
    ProcessorHarness h;

    // A host that never reports playing offline but moves on: measured.
    for (int b = 0; b < 4; ++b)
        h.block (blockSize, false, 1000 + b * blockSize, true);

    EXPECT_EQ (shown (h).pass, 1);
    EXPECT_TRUE (h.processor.liveRunning);

    // The same position twice: the second block ends the pass, further ones do nothing.
    const int64_t stuck = 1000 + 4 * blockSize;
    // The first block at stuck is at the expected next position and is still measured, making 5
    // blocks. The second repeats that position and ends the pass.
    h.block (blockSize, false, stuck, true);
    h.block (blockSize, false, stuck, true);
    h.block (blockSize, false, stuck, true);
    auto m = shown (h);
    EXPECT_EQ (m.pass, 1);
    EXPECT_TRUE (m.finished);
    EXPECT_EQ (m.seconds, h.secondsOf (5 * blockSize));

    // The first block at a new position starts a new pass.
    h.block (blockSize, false, stuck + blockSize, true);
    m = shown (h);
    EXPECT_EQ (m.pass, 2);
    EXPECT_FALSE (m.finished);
    EXPECT_EQ (m.seconds, h.secondsOf (blockSize));
}

TEST (ProcessorPasses, OnceOfflinePlayingWasSeenNotPlayingOfflineAlwaysEnds)
{
    ProcessorHarness h;
    auto position = h.play (4, blockSize, 0, true);
    // Offline playing has now been seen.
    h.block (blockSize, false, position, true);
    EXPECT_TRUE (shown (h).finished);

    // A realtime pass in between does not forget it.
    position = h.play (4, blockSize, 100000);
    h.block (blockSize, false, position);

    // In a fresh processor these advancing, not-playing offline blocks would start a pass, but
    // here they start none, and neither does the block without a play head.
    for (int b = 0; b < 6; ++b)
        h.block (blockSize, false, 500000 + b * blockSize, true);

    h.blockWithoutPlayHead (blockSize, true);
    // Pass 2 is the realtime pass; nothing after it was counted.
    EXPECT_EQ (shown (h).pass, 2);
}

TEST (ProcessorPasses, SwitchBetweenRealtimeAndOfflineSplitsInTheSameBlock)
{
    ProcessorHarness h;
    auto position = h.play (6, blockSize, 0);
    h.tick (0.0);

    // The first offline block switches mode, so it already belongs to export pass 2, which has 3
    // blocks.
    position = h.play (3, blockSize, position, true);
    h.tick (0.1);
    EXPECT_EQ (h.processor.liveResult.measurement.pass, 2);
    EXPECT_EQ (h.processor.liveResult.measurement.kind, Measurement::exported);
    EXPECT_EQ (h.processor.liveResult.measurement.seconds, h.secondsOf (3 * blockSize));

    // And back: the export ends, a playback begins with the switching block.
    h.play (2, blockSize, position);
    // Stopping ends pass 3 after its 2 realtime blocks.
    h.block (blockSize, false, position + 2 * blockSize);
    const auto& m = shown (h, 0.2);
    EXPECT_EQ (m.pass, 3);
    EXPECT_EQ (m.kind, Measurement::playback);
    EXPECT_EQ (m.seconds, h.secondsOf (2 * blockSize));
}

TEST (ProcessorPasses, PrepareToPlayStopsAPassWithoutAFinalSnapshot)
{
    ProcessorHarness h;
    auto position = h.play (10, blockSize, 0);
    h.tick (0.0);
    const auto counter = h.processor.changeCounter;

    // After re-preparing mid-pass, the next tick writes nothing, so liveRunning and changeCounter
    // keep their values.
    h.processor.prepareToPlay (48000.0, blockSize);
    h.tick (0.1);
    EXPECT_TRUE (h.processor.liveRunning);
    EXPECT_EQ (h.processor.changeCounter, counter);

    // Continuing at the expected position after the preparation is a new pass.
    h.play (2, blockSize, position);
    EXPECT_EQ (shown (h, 0.2).pass, 2);
}

TEST (ProcessorPasses, BlocksWithoutInputChannelsKeepThePassRulesButMeasureNothing)
{
    ProcessorHarness h;
    juce::AudioBuffer<float> none (0, blockSize);
    h.head.playing = true;

    for (int b = 0; b < 3; ++b)
    {
        // The position advances by 480 each block, so the pass continues.
        h.head.samples = b * blockSize;
        h.processor.processBlock (none, h.midi);
    }

    // Realtime: the first block writes the empty measurement, later ones nothing new.
    auto m = shown (h);
    EXPECT_EQ (m.pass, 1);
    // With no channels nothing is measured: 0 seconds and 0 channels, and the meter reports no
    // channels either.
    EXPECT_EQ (m.seconds, 0.0f);
    EXPECT_EQ (m.channels, 0);
    EXPECT_EQ (h.processor.getMeterReadings().numChannels, 0);

    h.head.playing = false;
    h.processor.processBlock (none, h.midi);
    m = shown (h);
    EXPECT_TRUE (m.finished);
    EXPECT_EQ (m.seconds, 0.0f);
}

TEST (ProcessorPasses, MonoInputIsMeasuredAsOneChannel)
{
    // A channel count of 1 makes the harness set mono input and output.
    ProcessorHarness h (48000.0, 1);
    ASSERT_EQ (h.processor.getTotalNumInputChannels(), 1);

    h.play (60, blockSize, 0, false, 0.5f);
    const auto& m = shown (h);
    EXPECT_EQ (m.channels, 1);
    EXPECT_FALSE (m.sameChannels);

    const auto r = h.processor.getMeterReadings();
    EXPECT_EQ (r.numChannels, 1);
    // With one input channel, the second meter channel repeats the first.
    EXPECT_EQ (r.rmsDb[0], r.rmsDb[1]);
    EXPECT_EQ (r.peakDb[0], r.peakDb[1]);
    EXPECT_EQ (r.holdDb[0], r.holdDb[1]);
}

TEST (ProcessorPasses, LiveSnapshotsFollowMeasuredAudioInRealtimeAndEveryBlockOffline)
{
    // Realtime: blocks of 480 samples (0.01 s) give a live snapshot every third block.
    ProcessorHarness h;
    std::vector<float> seen;
    int64_t position = 0;

    for (int b = 0; b < 7; ++b, position += blockSize)
    {
        h.block (blockSize, true, position);
        const auto before = h.processor.changeCounter;
        h.tick (0.0);

        if (h.processor.changeCounter != before)
            seen.push_back (h.processor.liveResult.measurement.seconds);
    }

    // Snapshots come at 480, 1920 and 3360 samples: the first measured block, then every 1440
    // samples, which is 0.03 s.
    EXPECT_EQ (seen, (std::vector<float> { h.secondsOf (480), h.secondsOf (1920), h.secondsOf (3360) }));

    ProcessorHarness offline;
    seen.clear();

    for (int b = 0; b < 4; ++b)
    {
        // Offline, every block's tick gives a new snapshot with the history attached.
        offline.block (blockSize, true, b * blockSize, true);
        offline.tick (0.0);
        seen.push_back (offline.processor.liveResult.measurement.seconds);
        ASSERT_NE (offline.processor.liveResult.history, nullptr);
    }

    EXPECT_EQ (seen, (std::vector<float> { offline.secondsOf (480), offline.secondsOf (960),
                                           offline.secondsOf (1440), offline.secondsOf (1920) }));
}

TEST (ProcessorPasses, RealtimeHistoryFollowsEveryFifthOfASecondAndEveryPassEnd)
{
    // Blocks of 0.1 s: a live snapshot with every block, the level map with every second one,
    // which also writes a live snapshot.
    constexpr int tenth = 4800;
    // Prepared with a maximum block of 4800 samples, one tenth of a second.
    ProcessorHarness h (48000.0, 2, tenth);
    std::vector<int> bins;
    int64_t position = 0;

    for (int b = 0; b < 7; ++b, position += tenth)
    {
        h.block (tenth, true, position);
        h.tick (0.0);
        const auto& history = h.processor.liveResult.history;
        bins.push_back (history == nullptr ? -1 : history->numBins);
    }

    // The first tick has no map yet; after that, every second block adds two bins, one per 0.1 s
    // of audio.
    EXPECT_EQ (bins, (std::vector<int> { -1, 2, 2, 4, 4, 6, 6 }));

    // The block that ends the pass publishes the whole map before the final measurement.
    h.block (tenth, false, position);
    h.tick (0.1);
    const auto& filed = h.processor.lastPlayback;
    // 0.7 s is the seven measured blocks; the stopping block adds nothing.
    EXPECT_EQ (filed.measurement.seconds, 0.7f);
    ASSERT_NE (filed.history, nullptr);
    EXPECT_EQ (filed.history->numBins, 7);
    // The filed record and the live result hold the same history object.
    EXPECT_EQ (filed.history, h.processor.liveResult.history);
}

TEST (ProcessorPasses, LayoutsMustBeMonoOrStereoAndMatch)
{
    ProcessorHarness h;
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool accepted; };
    // A layout is accepted only when input and output match and are mono or stereo; a disabled
    // input is refused.
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (h.processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorPasses, IdentityAsTheHostSeesIt)
{
    ProcessorHarness h;
    auto& p = h.processor;

    // What a host reads: no parameters, no MIDI, an editor, no tail and one unnamed program.
    EXPECT_EQ (p.getName(), "Lexameter");
    EXPECT_TRUE (p.getParameters().isEmpty());
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);

    // Each bus must exist, carry its name, default to stereo and be enabled by default.
    for (const auto isInput : { true, false })
    {
        const auto* bus = p.getBus (isInput, 0);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), isInput ? "Input" : "Output");
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
    }
}
