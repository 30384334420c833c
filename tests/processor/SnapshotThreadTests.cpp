#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Lexameter::History;
using Lexameter::HistorySnapshot;
using Lexameter::Measurement;
using Lexameter::MeasurementSnapshot;

namespace
{
    /** Every field follows from i, so a copy that mixes two writes shows. */
    Measurement measurementFor (int i)
    {
        Measurement m;
        m.kind = 1 + i % 2;
        m.finished = (i % 3) == 0;
        m.pass = i;
        m.seconds = (float) i * 0.5f;
        m.rms = -(float) (i % 1000);
        m.peak = m.rms + 1.0f;
        m.truePeak = m.rms + 2.0f;
        m.noise = m.rms - 40.0f;
        m.channels = 1 + i % 2;
        m.sampleRate = (float) (i % 100000);
        m.startSeconds = (float) i;
        return m;
    }

    void expectConsistent (const Measurement& m)
    {
        if (m.pass == 0)
        {
            ASSERT_EQ (m.kind, 0);
            return;
        }

        const auto expected = measurementFor (m.pass);
        ASSERT_EQ (m.toFloats(), expected.toFloats()) << "pass " << m.pass;
    }

    /** Lets a test hold the sequence counter odd, as in the middle of a write. */
    class StuckHistorySnapshot  : public HistorySnapshot
    {
    public:
        void beginWriteAndStall()   { sequence.fetch_add (1); }

        /** Counts no writer of this program produces, as a damaged block would hold them. */
        void setCounts (int bins, int events)
        {
            numBins.store (bins);
            numEvents.store (events);
        }
    };
}

TEST (SnapshotThreads, MeasurementReaderAlwaysGetsOneWholeWrite)
{
    MeasurementSnapshot snapshot;
    std::atomic<bool> done { false };
    std::atomic<int> written { 0 }, reads { 0 };

    std::thread writer ([&]
    {
        // Floats hold every whole number only up to 2^24, and the pass travels as a float.
        for (int i = 1; ! done.load (std::memory_order_relaxed) && i < (1 << 24); ++i)
        {
            snapshot.write (measurementFor (i));
            written.store (i, std::memory_order_relaxed);

            // Now and then the writer waits for one more read, so that it can never run ahead
            // of a reader the machine keeps from running.
            if (i % 256 == 0)
                for (const auto before = reads.load(); reads.load() == before && ! done.load();)
                    std::this_thread::yield();
        }
    });

    constexpr int changesWanted = 200;   // reads that found a newer pass than the read before
    int lastSequence = 0, lastPass = 0, changes = 0;

    while (changes < changesWanted)
    {
        Measurement m;
        int sequence = -1;
        snapshot.read (m, sequence);
        expectConsistent (m);

        // Sequences are even and never go back; so are the passes they carry.
        EXPECT_EQ (sequence % 2, 0);
        EXPECT_GE (sequence, lastSequence);
        EXPECT_GE (m.pass, lastPass);
        if (m.pass != lastPass)
            ++changes;
        lastSequence = sequence;
        lastPass = m.pass;
        ++reads;

        if (HasFailure())
            break;
    }

    done = true;
    writer.join();
    EXPECT_EQ (changes, changesWanted);
    EXPECT_GT (written.load(), changesWanted);
}

TEST (SnapshotThreads, HistoryReaderGetsOneWholeWriteOrReportsFailure)
{
    HistorySnapshot snapshot;
    std::atomic<bool> done { false };
    std::atomic<int> successes { 0 };

    std::thread writer ([&]
    {
        auto h = std::make_unique<History>();

        for (int i = 1; ! done.load (std::memory_order_relaxed); ++i)
        {
            h->numBins = 1 + i % History::maxBins;
            h->numEvents = i % (History::maxEvents + 1);
            h->eventsTotal = i;
            h->binSeconds = (double) i;

            for (int b = 0; b < h->numBins; ++b)
                h->power[b] = h->peak[b] = (float) i;

            for (int e = 0; e < h->numEvents; ++e)
                h->eventSeconds[e] = h->eventPeak[e] = (float) i;

            snapshot.write (*h, i);

            // Every sixteenth write the writer pauses until the reader has got one whole copy,
            // so that reads cannot fail for ever against writes that never stop.
            if (i % 16 == 0)
                for (const auto before = successes.load(); successes.load() == before && ! done.load();)
                    std::this_thread::yield();
        }
    });

    constexpr int successesWanted = 50;
    auto h = std::make_unique<History>();

    while (successes.load() < successesWanted && ! HasFailure())
    {
        int sequence = 0, pass = -1;

        if (! snapshot.read (*h, sequence, pass) || pass == 0)
            continue;

        const auto value = (float) pass;
        ASSERT_EQ (h->eventsTotal, pass);
        ASSERT_EQ (h->binSeconds, (double) pass);
        ASSERT_EQ (h->numBins, 1 + pass % History::maxBins);
        ASSERT_EQ (h->numEvents, pass % (History::maxEvents + 1));

        for (int b = 0; b < h->numBins; ++b)
            ASSERT_TRUE (h->power[b] == value && h->peak[b] == value) << "bin " << b << " of pass " << pass;

        for (int e = 0; e < h->numEvents; ++e)
            ASSERT_TRUE (h->eventSeconds[e] == value && h->eventPeak[e] == value) << "event " << e;

        ++successes;
    }

    done = true;
    writer.join();
    EXPECT_EQ (successes.load(), successesWanted);
}

TEST (SnapshotThreads, HistoryReadGivesUpAfterFiftyAttemptsDuringAWrite)
{
    StuckHistorySnapshot snapshot;
    History h;
    h.numBins = 3;
    snapshot.write (h, 4);

    History result;
    int sequence = 0, pass = 0;
    ASSERT_TRUE (snapshot.read (result, sequence, pass));
    EXPECT_EQ (sequence, 2);
    EXPECT_EQ (pass, 4);
    EXPECT_EQ (result.numBins, 3);

    snapshot.beginWriteAndStall();
    sequence = pass = -7;
    EXPECT_FALSE (snapshot.read (result, sequence, pass));
    EXPECT_EQ (sequence, -7);
    EXPECT_EQ (pass, -7);
    EXPECT_EQ (snapshot.getSequence() % 2, 1);
}

TEST (SnapshotThreads, HistoryReadClampsTheCountsToTheCapacity)
{
    struct Case { int bins, events, expectedBins, expectedEvents; };
    const Case cases[] { { 5000, 65, History::maxBins, History::maxEvents }, { -3, -1, 0, 0 },
                         { History::maxBins, History::maxEvents, History::maxBins, History::maxEvents } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bins) + " bins, " + juce::String (c.events) + " events");
        StuckHistorySnapshot snapshot;
        History written;
        written.eventsTotal = 70;
        written.binSeconds = 0.4;
        snapshot.write (written, 3);
        snapshot.setCounts (c.bins, c.events);

        History result;
        int sequence = 0, pass = 0;
        ASSERT_TRUE (snapshot.read (result, sequence, pass));
        EXPECT_EQ (result.numBins, c.expectedBins);
        EXPECT_EQ (result.numEvents, c.expectedEvents);
        EXPECT_EQ (result.eventsTotal, 70);
        EXPECT_EQ (result.binSeconds, 0.4);
        EXPECT_EQ (pass, 3);
    }
}

TEST (SnapshotThreads, ProcessorUnderAnAudioThreadAHostThreadAndTheMessageThread)
{
    Lexameter::test::ProcessorHarness h (48000.0, 2, 256);
    auto& p = h.processor;
    std::atomic<bool> done { false };
    std::atomic<int> audioBlocks { 0 };

    std::thread audio ([&]
    {
        Lexameter::test::ScriptedPlayHead head;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int64_t position = 0;

        for (int b = 0; ! done.load (std::memory_order_relaxed); ++b)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto x = 0.5f * (float) std::sin (0.05 * (b * 256 + i));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            // Passes of a few hundred blocks, each ended by a stop, some split by a jump.
            head.playing = (b % 400) < 390;
            head.samples = position;
            position += (b % 150) == 149 ? 50000 : 256;

            if (b == 0)
                p.setPlayHead (&head);

            p.processBlock (buffer, midi);
            audioBlocks.store (b + 1, std::memory_order_relaxed);
        }

        p.setPlayHead (nullptr);
    });

    std::thread host ([&]
    {
        juce::MemoryBlock state;

        while (! done.load (std::memory_order_relaxed))
        {
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Enough timer ticks and enough audio blocks (ten passes) have run side by side, however
    // the machine shares its processors out among the threads.
    const auto start = std::chrono::steady_clock::now();
    int ticks = 0;

    while (ticks < 150 || audioBlocks.load() < 4000)
    {
        h.tick (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        const auto readings = p.getMeterReadings();
        EXPECT_LE (readings.numChannels, 2);

        if (++ticks % 10 == 0)
            p.peakHoldResetRequested = true;

        if (ticks % 25 == 0)
            p.clearResults();

        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    done = true;
    audio.join();
    host.join();
    EXPECT_GT (p.changeCounter, 0);
}
