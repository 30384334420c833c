#pragma once

#include "FileCheck.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Lexameter
{

/** The files the user added, each checked by a job on a small pool of low-priority threads.
    The message thread adds, clears and takes snapshots; workers fill in the entries. */
class FileBatch
{
public:
    /** One file of the batch. Shared between the list and its job; copies share the history. */
    struct Entry
    {
        enum State { waiting = 0, checking = 1, done = 2, unreadable = 3 };

        juce::String path;                  // the full path as added; never changes
        int state = waiting;
        float progress = 0.0f;              // fraction read, in steps of at least 0.02; 1 once settled
        FileInfo info;
        Measurement measurement;
        std::shared_ptr<History> history;
        juce::String error;
    };

    /** Checks one entry on a thread of the pool. A job made for an older generation stores nothing. */
    class Job  : public juce::ThreadPoolJob
    {
    public:
        Job (FileBatch& owner, std::shared_ptr<Entry> entryToCheck, int generationWhenMade);

        /** Reads and measures the file, then stores the result unless cancelled. Worker thread. */
        JobStatus runJob() override;

        /** Stores the fraction read (0 to 1) when it has grown by at least 0.02 since the last
            stored one. Returns false once the job should stop. Worker thread. */
        virtual bool reportProgress (float fraction);

    protected:
        /** True once the pool stops the job or a clear has made its generation old. */
        bool isCancelled() const;

    private:
        FileBatch* batch;
        std::shared_ptr<Entry> entry;
        int generation;
        float lastStoredProgress = 0.0f;    // fraction read, as last written into the entry

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Job)
    };

    /** Starts the pool: one thread per two processors, one to four threads. Empty list. */
    FileBatch();

    /** Stops running checks (waiting at most 4000 ms for them), then the pool's threads. */
    virtual ~FileBatch();

    /** Appends every path not yet listed and queues its check. Returns the index of the first
        entry added, or −1 when none was. The change counter rises also when nothing is added.
        Message thread. */
    int addFiles (const juce::StringArray& paths);

    /** Empties the list at once and cancels the checks, waiting at most 4000 ms for running
        ones to stop. Message thread. */
    void clear();

    /** A copy of every entry, in list order. Any thread. */
    std::vector<Entry> getSnapshot() const;

    /** The batch's generation: raised by one on every clear. Any thread. */
    int getGeneration() const noexcept          { return generation.load(); }

    /** Threads in the pool. */
    int getNumThreads() const noexcept          { return pool.getNumThreads(); }

    /** Threads used for a machine with the given number of processors: half of them, 1 to 4. */
    static int getNumThreadsFor (int numProcessors) noexcept;

    /** True when two paths name the same entry: letter case is ignored only where the file
        system ignores it, so that distinct files are never merged. */
    static bool isSamePath (const juce::String& a, const juce::String& b, bool caseSensitive);

    static constexpr int removalTimeOutMs = 4000;   // waited for running checks on clear and destruction

protected:
    /** Makes the job that checks one entry; a test makes jobs that stop at known points. */
    virtual std::unique_ptr<Job> createJob (std::shared_ptr<Entry> entry, int generationWhenMade);

private:
    mutable std::mutex lock;                        // guards entries and every field of every entry
    std::vector<std::shared_ptr<Entry>> entries;    // in the order added

public:
    /** Raised by one for every change of the list or of an entry; read it without a lock. */
    std::atomic<int> changeCounter { 0 };

private:
    std::atomic<int> generation { 0 };
    juce::ThreadPool pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBatch)
};

} // namespace Lexameter
