// Times FileBatch::addFiles on the message thread for a long list: 20,000 files handed to a
// batch that lists 5,000, then the same 25,000 again (every one already listed).
//
//   AddFilesBench
#include "FileBatch.h"

#include <chrono>
#include <cstdio>

using Lexameter::FileBatch;
using Clock = std::chrono::steady_clock;

namespace
{
    constexpr int listedFiles = 5000;
    constexpr int addedFiles = 20000;

    /** Paths as a narrator's folders would hold them; none exists, so each check ends at once. */
    juce::StringArray makePaths (int first, int count)
    {
        juce::StringArray paths;
        paths.ensureStorageAllocated (count);
        for (int i = first; i < first + count; ++i)
            paths.add ("/nonexistent/lexameter-bench/Book " + juce::String (i / 100) + "/Chapter " + juce::String (i) + ".wav");
        return paths;
    }

    double millisecondsToAdd (FileBatch& batch, const juce::StringArray& paths, int& firstAdded)
    {
        const auto start = Clock::now();
        firstAdded = batch.addFiles (paths);
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }
}

int main()
{
    const auto listed = makePaths (0, listedFiles);
    const auto added = makePaths (listedFiles, addedFiles);
    auto everything = listed;
    everything.addArray (added);

    FileBatch batch;
    int firstAdded = -1;
    const auto listMs = millisecondsToAdd (batch, listed, firstAdded);
    const auto addMs = millisecondsToAdd (batch, added, firstAdded);
    const auto addedAt = firstAdded;
    const auto againMs = millisecondsToAdd (batch, everything, firstAdded);

    std::printf ("addFiles, %d files into an empty list:        %8.1f ms\n", listedFiles, listMs);
    std::printf ("addFiles, %d files into a list of %d:      %8.1f ms (first added at %d)\n", addedFiles, listedFiles, addMs, addedAt);
    std::printf ("addFiles, the %d again (all listed):         %8.1f ms (added: %s)\n", listedFiles + addedFiles, againMs,
                 firstAdded < 0 ? "none" : "some");
    std::printf ("entries listed: %d\n", (int) batch.getSnapshot().size());

    batch.clear();
    return 0;
}
