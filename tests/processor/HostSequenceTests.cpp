#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

using Lexameter::Measurement;
using Lexameter::test::ProcessorHarness;

namespace
{
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    /** Drives a processor the way a widely used Linux DAW does, with timer ticks in between:
        one tick per 33 ms of wall-clock time, which offline is many blocks. */
    class Host
    {
    public:
        explicit Host (ProcessorHarness& harness) : h (harness) {}

        /** Realtime blocks for the given seconds, playing or standing at one position. */
        void realtime (double seconds, bool playing)
        {
            for (int b = 0; b < blocksIn (seconds); ++b)
            {
                h.block (blockSize, playing, position, false);

                if (playing)
                    position += blockSize;

                advance ((double) blockSize / rate);
            }
        }

        /** Offline blocks: standing still (the pre-roll) or playing, four times faster than real time. */
        void offline (double seconds, bool playing)
        {
            for (int b = 0; b < blocksIn (seconds); ++b)
            {
                h.block (blockSize, playing, position, true);

                if (playing)
                    position += blockSize;

                advance ((double) blockSize / rate * 0.25);
            }
        }

        /** The host re-prepares the plug-in, staying in its current mode. */
        void prepare()
        {
            h.processor.prepareToPlay (rate, blockSize);
        }

        /** The message thread keeps ticking while no audio comes. */
        void idle (double seconds)
        {
            for (double t = 0.0; t < seconds; t += 0.033)
                advance (0.033);
        }

        static int blocksIn (double seconds)    { return (int) std::ceil (seconds * rate / blockSize); }

        int64_t position = 0;

    private:
        void advance (double seconds)
        {
            clock += seconds;

            if (clock >= nextTick)
            {
                h.tick (clock);
                nextTick = clock + 0.033;
            }
        }

        ProcessorHarness& h;
        double clock = 100.0, nextTick = 100.0;
    };

    /** The state as the host saves it, from its own thread. */
    juce::MemoryBlock saveOnHostThread (LexameterProcessor& p)
    {
        juce::MemoryBlock state;
        std::thread host ([&] { p.getStateInformation (state); });
        host.join();
        return state;
    }
}

TEST (HostSequence, ExportEndedByReparationIsFiledAsLastExportAndSaved)
{
    // Whether the playhead stood at the export's start before the export began.
    for (const auto locatedFirst : { true, false })
    {
        SCOPED_TRACE (locatedFirst ? "located to the export start" : "stopped elsewhere");
        ProcessorHarness h (rate, 2, blockSize);
        auto& p = h.processor;
        Host host (h);

        host.realtime (2.0, true);
        host.realtime (0.5, false);
        EXPECT_EQ (p.lastPlayback.measurement.pass, 1);
        EXPECT_EQ (p.lastPlayback.measurement.kind, Measurement::playback);

        if (locatedFirst)
        {
            host.position = 0;
            host.realtime (0.2, false);
        }

        // Export: re-prepared offline, two seconds standing at the start, then the render, which
        // runs a block past the end, then a re-preparation while still offline and realtime again.
        const auto exportStart = host.position = 0;
        host.prepare();
        host.offline (2.0, false);
        EXPECT_EQ (p.liveResult.measurement.pass, locatedFirst ? 1 : 2);

        const auto renderBlocks = Host::blocksIn (3.0) + 1;
        host.offline ((renderBlocks - 0.5) * blockSize / rate, true);
        ASSERT_EQ (host.position - exportStart, (int64_t) renderBlocks * blockSize);
        host.prepare();
        h.processor.setNonRealtime (false);
        host.realtime (0.5, false);

        // Not filed yet: the last live snapshot is under 1.5 s old.
        EXPECT_NE (p.lastExport.measurement.seconds, h.secondsOf (renderBlocks * blockSize));
        host.realtime (1.5, false);

        const auto exportPass = locatedFirst ? 2 : 3;
        EXPECT_FALSE (p.liveRunning);
        EXPECT_EQ (p.lastExport.measurement.kind, Measurement::exported);
        EXPECT_EQ (p.lastExport.measurement.pass, exportPass);
        EXPECT_TRUE (p.lastExport.measurement.finished);
        EXPECT_EQ (p.lastExport.measurement.seconds, h.secondsOf (renderBlocks * blockSize));
        EXPECT_FLOAT_EQ (p.lastExport.measurement.startSeconds, 0.0f);
        ASSERT_NE (p.lastExport.history, nullptr);
        EXPECT_EQ (p.lastExport.history->numBins, (renderBlocks * blockSize) / 4800);
        EXPECT_EQ (p.mostRecentKind, Measurement::exported);
        EXPECT_EQ (p.lastPlayback.measurement.pass, 1);

        // The host saves from its own thread; a new instance restores from its own thread too.
        const auto state = saveOnHostThread (p);
        ProcessorHarness reopened (rate, 2, blockSize);
        std::thread loader ([&] { reopened.processor.setStateInformation (state.getData(), (int) state.getSize()); });
        loader.join();
        EXPECT_EQ (reopened.processor.lastExport.measurement.kind, Measurement::none);

        reopened.tick (0.0);
        const auto& restored = reopened.processor.lastExport;
        EXPECT_EQ (restored.measurement.toFloats(), p.lastExport.measurement.toFloats());
        EXPECT_EQ (restored.finishedAt, p.lastExport.finishedAt);
        ASSERT_NE (restored.history, nullptr);
        EXPECT_EQ (restored.history->numBins, p.lastExport.history->numBins);
        EXPECT_EQ (reopened.processor.mostRecentKind, Measurement::exported);

        // A second export: the standing pre-roll starts nothing, wherever the playhead was.
        host.position = 96000;
        host.realtime (0.3, false);
        host.position = 0;
        host.prepare();
        host.offline (2.0, false);
        EXPECT_EQ (p.liveResult.measurement.pass, exportPass);
        host.offline (1.0, true);
        host.prepare();
        h.processor.setNonRealtime (false);
        host.realtime (2.0, false);
        EXPECT_EQ (p.lastExport.measurement.pass, exportPass + 1);
        EXPECT_EQ (p.lastExport.measurement.seconds, h.secondsOf (Host::blocksIn (1.0) * blockSize));
    }
}

TEST (HostSequence, StateOperationsFromTheHostThreadWhileTheTimerRuns)
{
    ProcessorHarness h;
    auto& p = h.processor;
    p.finishPass ([] { Measurement m; m.kind = Measurement::exported; m.pass = 1; m.seconds = 30.0f; return m; }(), true);
    const auto state = saveOnHostThread (p);

    p.clearResults();
    ASSERT_EQ (p.lastExport.measurement.kind, Measurement::none);

    std::thread host ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    // Off the message thread the stored record changes at once, the shown one at the next tick.
    EXPECT_EQ (p.getStoredLastExport().measurement.seconds, 30.0f);
    EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
    const auto counter = p.changeCounter;
    h.tick (0.0);
    EXPECT_EQ (p.lastExport.measurement.seconds, 30.0f);
    EXPECT_EQ (p.changeCounter, counter + 1);

    h.tick (0.033);
    EXPECT_EQ (p.changeCounter, counter + 1);
}
