// Real worker threads; also run under ThreadSanitizer, so the files stay short.
#include "FileBatch.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using Lexameter::FileBatch;
using Entry = Lexameter::FileBatch::Entry;
namespace test = Lexameter::test;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int blockFrames = 16384;   // frames the file check reads between two progress reports

    bool isSettled (const Entry& e)
    {
        return e.state == Entry::done || e.state == Entry::unreadable;
    }

    template <typename Predicate>
    bool waitFor (Predicate&& predicate, int timeOutMs = 60000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeOutMs);
        while (Clock::now() < end)
        {
            if (predicate())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return false;
    }

    bool allSettled (const FileBatch& batch)
    {
        const auto entries = batch.getSnapshot();
        return std::all_of (entries.begin(), entries.end(), isSettled);
    }

    /** A mono file of the given number of 16384-frame blocks, quick to write. */
    juce::File writeBlocks (const test::TemporaryFolder& folder, const juce::String& name, int blocks, uint32_t seed = 1)
    {
        const auto file = folder.getFile (name);
        const double seconds = (double) blocks * blockFrames / 44100.0;
        EXPECT_TRUE (test::writeAudioFile (file, test::noise (44100.0, seconds, -24.0, 1, seed)));
        return file;
    }

    /** Where held checks wait: each at its first stored progress, until the test opens the gate or
        the check is cancelled. The test thus acts while it knows how far every worker got. */
    class Gate
    {
    public:
        /** Worker: waits here until the gate opens or the check is cancelled. */
        void hold (const std::function<bool()>& isCancelled)
        {
            std::unique_lock<std::mutex> guard (mutex);
            ++arrivals;
            changed.notify_all();

            // A cancellation raises no signal of its own, so look for it now and then.
            while (! isOpen)
            {
                if (isCancelled())
                {
                    ++letGoByCancellation;
                    changed.notify_all();
                    return;
                }

                changed.wait_for (guard, std::chrono::milliseconds (1));
            }
        }

        void open()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            isOpen = true;
            changed.notify_all();
        }

        /** Test: blocks until this many checks have reached the gate. */
        void waitForArrivals (int count)
        {
            std::unique_lock<std::mutex> guard (mutex);
            changed.wait (guard, [&] { return arrivals >= count; });
        }

        int getArrivals()               { const std::lock_guard<std::mutex> guard (mutex); return arrivals; }
        int getLetGoByCancellation()    { const std::lock_guard<std::mutex> guard (mutex); return letGoByCancellation; }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool isOpen = false;
        int arrivals = 0, letGoByCancellation = 0;
    };

    /** A check that stops at the gate once it has stored its first progress. */
    class HeldJob  : public FileBatch::Job
    {
    public:
        HeldJob (FileBatch& owner, std::shared_ptr<Entry> e, int generationWhenMade, Gate& g)
            : FileBatch::Job (owner, e, generationWhenMade), entry (std::move (e)), gate (g) {}

        bool reportProgress (float fraction) override
        {
            const bool goOn = FileBatch::Job::reportProgress (fraction);

            // Only this worker writes the entry, so it may read its own progress without the lock.
            if (! held && entry->progress > 0.0f)
            {
                held = true;
                gate.hold ([this] { return isCancelled(); });
            }

            return goOn && ! isCancelled();
        }

    private:
        std::shared_ptr<Entry> entry;
        Gate& gate;
        bool held = false;
    };

    /** A batch whose checks all stop at the gate. The gate must outlive the batch. */
    class HeldBatch  : public FileBatch
    {
    public:
        explicit HeldBatch (Gate& g) : gate (g) {}

    protected:
        std::unique_ptr<Job> createJob (std::shared_ptr<Entry> e, int generationWhenMade) override
        {
            return std::make_unique<HeldJob> (*this, std::move (e), generationWhenMade, gate);
        }

    private:
        Gate& gate;
    };
}

//==============================================================================
TEST (FileBatchThreads, ManyFilesAddedAtOnceAllEndCheckedInOrder)
{
    test::TemporaryFolder folder;
    juce::StringArray paths;
    std::map<juce::String, float> seconds;

    for (int i = 0; i < 24; ++i)
    {
        const auto file = folder.getFile ("chapter" + juce::String (i).paddedLeft ('0', 2) + ".wav");
        const double length = 0.2 + 0.05 * i;
        ASSERT_TRUE (test::writeAudioFile (file, test::sine (44100.0, length, 200.0 + 10.0 * i, 0.25, 1 + i % 2)));
        paths.add (file.getFullPathName());
        seconds[file.getFullPathName()] = (float) length;
    }

    const auto broken = folder.getFile ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("RIFF...."));
    paths.add (broken.getFullPathName());
    paths.add (folder.getFile ("missing.flac").getFullPathName());

    FileBatch batch;
    EXPECT_EQ (batch.addFiles (paths), 0);

    // Meanwhile the message thread keeps reading: list order, sizes and per-entry progress hold.
    std::vector<float> lastProgress (paths.size(), 0.0f);
    std::vector<int> lastState (paths.size(), Entry::waiting);
    int lastCounter = 0;

    const bool settled = waitFor ([&]
    {
        const auto counter = batch.changeCounter.load();
        EXPECT_GE (counter, lastCounter);
        lastCounter = counter;

        const auto entries = batch.getSnapshot();
        EXPECT_EQ ((int) entries.size(), paths.size());

        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].path, paths[(int) i]);
            EXPECT_GE (entries[i].progress, lastProgress[i]);
            EXPECT_GE (entries[i].state, lastState[i]);
            lastProgress[i] = entries[i].progress;
            lastState[i] = entries[i].state;
        }

        return std::all_of (entries.begin(), entries.end(), isSettled);
    });
    ASSERT_TRUE (settled);

    // A second, overlapping call while nothing runs adds only the new file.
    const auto extra = folder.getFile ("extra.wav");
    ASSERT_TRUE (test::writeAudioFile (extra, test::sine (44100.0, 0.3, 500.0, 0.25)));
    EXPECT_EQ (batch.addFiles ({ paths[3], extra.getFullPathName(), paths[0] }), paths.size());
    ASSERT_TRUE (waitFor ([&] { return allSettled (batch); }));

    const auto entries = batch.getSnapshot();
    ASSERT_EQ ((int) entries.size(), paths.size() + 1);

    for (size_t i = 0; i < 24; ++i)
    {
        SCOPED_TRACE (entries[i].path);
        EXPECT_EQ (entries[i].state, Entry::done);
        EXPECT_EQ (entries[i].progress, 1.0f);
        EXPECT_EQ (entries[i].info.name, juce::File (entries[i].path).getFileName());
        EXPECT_EQ (entries[i].info.channels, 1 + (int) i % 2);
        EXPECT_NEAR (entries[i].measurement.seconds, seconds[entries[i].path], 0.001f);
        EXPECT_NE (entries[i].history, nullptr);
    }

    EXPECT_EQ (entries[24].state, Entry::unreadable);
    EXPECT_EQ (entries[25].state, Entry::unreadable);
    EXPECT_EQ (entries[26].state, Entry::done);
    EXPECT_EQ (entries[26].path, extra.getFullPathName());
}

TEST (FileBatchThreads, ProgressRisesSteadilyAndWakesTheEditorAtMostAboutFiftyTimes)
{
    // More blocks than stored steps, so that a report per block would show.
    test::TemporaryFolder folder;
    const auto file = writeBlocks (folder, "long.wav", 64);

    Gate gate;
    HeldBatch batch (gate);
    batch.addFiles ({ file.getFullPathName() });
    const auto afterAdd = batch.changeCounter.load();

    // The worker waits after its first stored progress: the message thread sees it part-way.
    gate.waitForArrivals (1);
    const auto partWay = batch.getSnapshot()[0];
    EXPECT_EQ (partWay.state, Entry::checking);
    EXPECT_GT (partWay.progress, 0.0f);
    EXPECT_LT (partWay.progress, 0.1f);
    gate.open();

    float lastProgress = partWay.progress;
    const bool settled = waitFor ([&]
    {
        const auto entries = batch.getSnapshot();
        EXPECT_GE (entries[0].progress, lastProgress);
        lastProgress = entries[0].progress;
        return isSettled (entries[0]);
    });
    ASSERT_TRUE (settled);

    const auto entry = batch.getSnapshot()[0];
    EXPECT_EQ (entry.state, Entry::done);
    EXPECT_EQ (entry.progress, 1.0f);
    EXPECT_EQ (gate.getLetGoByCancellation(), 0);

    // checking, at most fifty progress steps, done
    const auto changes = batch.changeCounter.load() - afterAdd;
    EXPECT_LE (changes, 52);
    EXPECT_GE (changes, 20);
}

TEST (FileBatchThreads, ClearWhileChecksRunEmptiesTheListAtOnceAndStoresNothing)
{
    test::TemporaryFolder folder;
    juce::StringArray paths;
    for (int i = 0; i < 4; ++i)
        paths.add (writeBlocks (folder, "long" + juce::String (i) + ".wav", 40, (uint32_t) i + 1).getFullPathName());

    // The checks wait part-way until cancelled, so none can end before the clear.
    Gate gate;
    HeldBatch batch (gate);
    batch.addFiles (paths);
    const int running = std::min (paths.size(), batch.getNumThreads());
    gate.waitForArrivals (running);

    const auto before = batch.changeCounter.load();
    batch.clear();

    EXPECT_TRUE (batch.getSnapshot().empty());
    EXPECT_GT (batch.changeCounter.load(), before);

    // clear stopped the running checks itself rather than waiting for them to end, and the
    // queued ones never started.
    EXPECT_EQ (gate.getLetGoByCancellation(), running);
    EXPECT_EQ (gate.getArrivals(), running);

    // Nothing changes any more.
    const auto afterClear = batch.changeCounter.load();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (batch.changeCounter.load(), afterClear);
    EXPECT_TRUE (batch.getSnapshot().empty());

    // The batch goes on working after a clear.
    gate.open();
    const auto shortFile = writeBlocks (folder, "short.wav", 1);
    EXPECT_EQ (batch.addFiles ({ shortFile.getFullPathName(), paths[0] }), 0);
    ASSERT_TRUE (waitFor ([&] { return allSettled (batch); }));
    const auto entries = batch.getSnapshot();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].state, Entry::done);
    EXPECT_EQ (entries[1].state, Entry::done);
}

TEST (FileBatchThreads, ACheckCancelledByClearLeavesItsEntryUntouched)
{
    test::TemporaryFolder folder;
    const auto file = writeBlocks (folder, "long.wav", 60);

    FileBatch batch;
    auto entry = std::make_shared<Entry>();
    entry->path = file.getFullPathName();
    Gate gate;
    HeldJob job (batch, entry, batch.getGeneration(), gate);

    std::thread worker ([&] { job.runJob(); });

    // The worker waits after its first stored progress until the clear has made it old.
    gate.waitForArrivals (1);
    batch.clear();
    worker.join();

    EXPECT_EQ (gate.getLetGoByCancellation(), 1);
    EXPECT_EQ (entry->state, Entry::checking);
    EXPECT_GT (entry->progress, 0.0f);
    EXPECT_LT (entry->progress, 1.0f);
    EXPECT_EQ (entry->measurement.kind, Lexameter::Measurement::none);
    EXPECT_EQ (entry->history, nullptr);
    EXPECT_TRUE (entry->error.isEmpty());
    EXPECT_EQ (entry->info.type, Lexameter::FileInfo::unknown);
}

TEST (FileBatchThreads, DestroyingTheBatchWhileChecksRunStopsThemQuickly)
{
    test::TemporaryFolder folder;
    juce::StringArray paths;
    for (int i = 0; i < 4; ++i)
        paths.add (writeBlocks (folder, "long" + juce::String (i) + ".wav", 40, (uint32_t) i + 1).getFullPathName());

    Gate gate;
    auto batch = std::make_unique<HeldBatch> (gate);
    batch->addFiles (paths);
    const int running = std::min (paths.size(), batch->getNumThreads());
    gate.waitForArrivals (running);

    // The held checks end only when cancelled: the destructor must have stopped every one.
    batch.reset();
    EXPECT_EQ (gate.getLetGoByCancellation(), running);
    EXPECT_EQ (gate.getArrivals(), running);
}

TEST (FileBatchThreads, DestroyingTheBatchRightAfterAddingIsSafe)
{
    test::TemporaryFolder folder;
    const auto file = writeBlocks (folder, "short.wav", 2);

    for (int round = 0; round < 10; ++round)
    {
        FileBatch batch;
        batch.addFiles ({ file.getFullPathName(), folder.getFile ("missing.wav").getFullPathName() });
        if (round % 2 == 1)
            batch.clear();
    }
}

TEST (FileBatchThreads, AddsClearsAndSnapshotsFromTheMessageThreadWhileWorkersRun)
{
    test::TemporaryFolder folder;
    juce::StringArray paths;
    for (int i = 0; i < 8; ++i)
        paths.add (writeBlocks (folder, "f" + juce::String (i) + ".wav", 2, (uint32_t) i + 1).getFullPathName());

    FileBatch batch;
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        for (int i = 0; i < paths.size(); ++i)
        {
            batch.addFiles ({ paths[i] });
            EXPECT_EQ ((int) batch.getSnapshot().size(), i + 1);
        }

        if (round % 2 == 0)
        {
            batch.clear();
            EXPECT_TRUE (batch.getSnapshot().empty());
        }
        else
        {
            ASSERT_TRUE (waitFor ([&] { return allSettled (batch); }));
            for (const auto& e : batch.getSnapshot())
                EXPECT_EQ (e.state, Entry::done);
            batch.clear();
        }
    }
    EXPECT_EQ (batch.getGeneration(), 6);
}

#if JUCE_LINUX
TEST (FileBatchThreads, WorkerThreadsCarryTheBatchName)
{
    test::TemporaryFolder folder;
    const auto file = writeBlocks (folder, "short.wav", 1);

    FileBatch batch;
    batch.addFiles ({ file.getFullPathName() });
    ASSERT_TRUE (waitFor ([&] { return allSettled (batch); }));

    int named = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "Lexameter files")
            ++named;

    EXPECT_GE (named, 1);
    EXPECT_LE (named, batch.getNumThreads());
}
#endif
