/*
 * Runs file checks on a low-priority thread pool, one job per distinct path, and keeps each path's
 * Entry current for readers that take snapshots. The entry list and every Entry field are changed
 * under lock, and each change bumps changeCounter so a poller can tell that something moved.
 * clear() bumps generation under the same lock. A job compares the generation it was made with and
 * stops, or drops its result, once the two differ. Entries are shared pointers, so an entry stays
 * alive for its job after clear() drops it from the list.
 */
#include "FileBatch.h"

namespace Lexameter
{

namespace
{
    const juce::String poolThreadName ("Lexameter files");
    const juce::String fileJobName ("Lexameter file");
    constexpr float progressStep = 0.02f;   // fraction read between two stored progress values
}

//==============================================================================
FileBatch::Job::Job (FileBatch& owner, std::shared_ptr<Entry> entryToCheck, int generationWhenMade)
    : juce::ThreadPoolJob (fileJobName),
      batch (&owner),
      entry (std::move (entryToCheck)),
      generation (generationWhenMade)
{
}

bool FileBatch::Job::isCancelled() const
{
    // shouldExit covers removal from the pool; the generation test covers a clear that has not yet
    // reached the pool.
    return shouldExit() || generation != batch->generation.load();
}

juce::ThreadPoolJob::JobStatus FileBatch::Job::runJob()
{
    // A job that starts after a clear leaves its entry untouched.
    if (isCancelled())
        return jobHasFinished;

    // This JUCE's pool names its threads itself; give the system thread ours for debuggers and profilers.
    juce::Thread::setCurrentThreadName (poolThreadName);

    juce::String path;
    {
        // The path is copied under the lock so the check itself runs without holding it.
        const std::lock_guard<std::mutex> guard (batch->lock);
        path = entry->path;
        entry->state = Entry::checking;
        ++batch->changeCounter;
    }

    lastStoredProgress = 0.0f;
    // The callback returns false once the job is cancelled.
    auto result = checkFile (juce::File (path), [this] (float fraction) { return reportProgress (fraction); });

    // A cancelled check's result is discarded, and its entry stays in the checking state.
    if (isCancelled())
        return jobHasFinished;

    const std::lock_guard<std::mutex> guard (batch->lock);

    // A clear between the check above and this lock must still win.
    if (generation != batch->generation.load())
        return jobHasFinished;

    // Any error makes the entry unreadable, whatever else the result holds.
    entry->state = result.error.isNotEmpty() ? Entry::unreadable : Entry::done;
    entry->progress = 1.0f;
    entry->info = std::move (result.info);
    entry->measurement = result.measurement;
    entry->history = std::move (result.history);
    entry->error = std::move (result.error);
    ++batch->changeCounter;
    return jobHasFinished;
}

bool FileBatch::Job::reportProgress (float fraction)
{
    // A fraction is stored only once it has grown by 0.02 since the last store, so the lock is
    // taken about 50 times per file. After storing 0.02, 0.03 is skipped and 0.04 is stored.
    // lastStoredProgress is used only by this job's own thread.
    if (fraction - lastStoredProgress >= progressStep)
    {
        lastStoredProgress = fraction;
        const std::lock_guard<std::mutex> guard (batch->lock);
        entry->progress = fraction;
        ++batch->changeCounter;
    }

    // Cancellation is reported on every call, even when nothing was stored.
    return ! isCancelled();
}

//==============================================================================
FileBatch::FileBatch()
    : pool (getNumThreadsFor (juce::SystemStats::getNumCpus()), 0, juce::Thread::Priority::low)
{
}

FileBatch::~FileBatch()
{
    pool.removeAllJobs (true, removalTimeOutMs);
}

int FileBatch::getNumThreadsFor (int numProcessors) noexcept
{
    // Half the processors, kept between 1 and 4: 1 CPU gives 1, 8 give 4 and 16 give 4.
    return juce::jlimit (1, 4, numProcessors / 2);
}

bool FileBatch::isSamePath (const juce::String& a, const juce::String& b, bool caseSensitive)
{
    return caseSensitive ? a == b : a.equalsIgnoreCase (b);
}

int FileBatch::addFiles (const juce::StringArray& paths)
{
    // Duplicates follow the file system's case rule. Each new entry is listed before the next path
    // is tested, so repeats within one call are dropped too.
    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();
    int firstAdded = -1;

    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& path : paths)
    {
        const bool listed = std::any_of (entries.begin(), entries.end(), [&] (const auto& e)
                                         { return isSamePath (e->path, path, caseSensitive); });
        if (listed)
            continue;

        auto entry = std::make_shared<Entry>();
        entry->path = path;

        // The index of the first new entry, or −1 when every path was already listed or none was
        // given.
        if (firstAdded < 0)
            firstAdded = (int) entries.size();

        entries.push_back (entry);
        // Passing true lets the pool delete the job when it finishes.
        pool.addJob (createJob (std::move (entry), generation.load()).release(), true);
    }

    // The counter is bumped even when nothing was added.
    ++changeCounter;
    return firstAdded;
}

std::unique_ptr<FileBatch::Job> FileBatch::createJob (std::shared_ptr<Entry> entry, int generationWhenMade)
{
    return std::make_unique<Job> (*this, std::move (entry), generationWhenMade);
}

void FileBatch::clear()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        ++generation;
        entries.clear();
        ++changeCounter;
    }

    // The pool is emptied outside the lock, because it waits for running jobs that may themselves
    // be waiting on the lock.
    pool.removeAllJobs (true, removalTimeOutMs);
}

std::vector<FileBatch::Entry> FileBatch::getSnapshot() const
{
    const std::lock_guard<std::mutex> guard (lock);

    std::vector<Entry> copies;
    copies.reserve (entries.size());

    // Entries are copied by value under the lock, so one snapshot never mixes two states of an
    // entry.
    for (const auto& e : entries)
        copies.push_back (*e);

    return copies;
}

} // namespace Lexameter
