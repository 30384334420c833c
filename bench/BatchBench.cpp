// Checks eight hour-long chapters through one file batch and compares the wall time with checking
// them one after another; then times snapshots of a 500-entry list while four checks run.
//
//   BatchBench [cache folder, default /tmp/lexameter-bench] [--files N]
#include "FileBatch.h"
#include "LongSpeechFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using Lexameter::FileBatch;
using Clock = std::chrono::steady_clock;

namespace
{
    constexpr double chapterSeconds = 3600.0;
    constexpr double sampleRate = 44100.0;
    // The whole list timed by timeSnapshots, short files and long checks together.
    constexpr int snapshotEntries = 500;
    constexpr int snapshotRuns = 2000;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Only done and unreadable count as settled; every other state keeps the caller waiting. An
    // empty batch counts as settled at once.
    bool allSettled (const FileBatch& batch)
    {
        const auto entries = batch.getSnapshot();
        return std::all_of (entries.begin(), entries.end(), [] (const FileBatch::Entry& e)
                            { return e.state == FileBatch::Entry::done || e.state == FileBatch::Entry::unreadable; });
    }

    // Polls every 10 ms, so a measured wall time may run up to about 10 ms past the moment the
    // batch actually settled.
    void waitUntilSettled (const FileBatch& batch)
    {
        while (! allSettled (batch))
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    /** The chapter and its copies, each a distinct file as a narrator's folder would hold them. */
    std::vector<juce::File> prepareChapters (const juce::File& folder, int count)
    {
        const auto original = folder.getChildFile ("speech-1h-44k1-16bit.wav");
        std::printf ("Preparing %s ...\n", original.getFullPathName().toRawUTF8());
        const auto start = Clock::now();

        // An empty vector tells main that preparing failed.
        if (! Lexameter::test::ensureLongSpeechLikeWav (original, chapterSeconds, sampleRate, 2))
            return {};

        std::vector<juce::File> files { original };
        for (int i = 1; i < count; ++i)
        {
            const auto copy = folder.getChildFile ("speech-1h-44k1-16bit-copy" + juce::String (i) + ".wav");
            // A copy whose size already equals the original's is kept, so running again on the
            // same folder skips the copying. A failed copy gives up with an empty list.
            if (copy.getSize() != original.getSize() && ! original.copyFileTo (copy))
                return {};
            files.push_back (copy);
        }

        std::printf ("  ready in %.1f s (%.0f MB each)\n", secondsSince (start), (double) original.getSize() / 1.0e6);
        return files;
    }

    double checkOneAfterAnother (const std::vector<juce::File>& files)
    {
        const auto start = Clock::now();
        for (const auto& file : files)
        {
            const auto fileStart = Clock::now();
            const auto result = Lexameter::checkFile (file, [] (float) { return true; });
            std::printf ("  %s: %.2f s (%s, rms %.1f dB)\n", file.getFileName().toRawUTF8(), secondsSince (fileStart),
                         result.error.isEmpty() ? "read" : "unreadable", (double) result.measurement.rms);
        }
        return secondsSince (start);
    }

    double checkThroughBatch (const std::vector<juce::File>& files, int& doneCount)
    {
        FileBatch batch;
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());

        // The clock starts before addFiles, so queuing the files is part of the measured wall
        // time.
        const auto start = Clock::now();
        batch.addFiles (paths);
        waitUntilSettled (batch);
        const auto seconds = secondsSince (start);

        // Only done entries are counted. Any unreadable chapter lowers the count, and main then
        // returns 1.
        doneCount = 0;
        for (const auto& e : batch.getSnapshot())
            doneCount += e.state == FileBatch::Entry::done ? 1 : 0;
        return seconds;
    }

    void timeSnapshots (const juce::File& folder, const std::vector<juce::File>& chapters)
    {
        // Many short, already checked files, then four long checks that keep running.
        const auto shortDir = folder.getChildFile ("short");
        shortDir.createDirectory();
        const auto shortOriginal = shortDir.getChildFile ("short0.wav");
        Lexameter::test::ensureLongSpeechLikeWav (shortOriginal, 1.0, sampleRate, 2);

        // With 8 chapters this gives 4 long checks and 496 short files; with --files 2 it gives 2
        // long and 498 short, so the list always holds snapshotEntries entries.
        const int longCount = std::min<int> (4, (int) chapters.size());
        juce::StringArray shortPaths;
        for (int i = 0; i < snapshotEntries - longCount; ++i)
        {
            const auto copy = shortDir.getChildFile ("short" + juce::String (i) + ".wav");
            // Index 0 is the original itself, so it is never copied onto itself. The other copies
            // are skipped when their size already matches.
            if (i > 0 && copy.getSize() != shortOriginal.getSize())
                shortOriginal.copyFileTo (copy);
            shortPaths.add (copy.getFullPathName());
        }

        FileBatch batch;
        batch.addFiles (shortPaths);
        waitUntilSettled (batch);

        juce::StringArray longPaths;
        for (int i = 0; i < longCount; ++i)
            longPaths.add (chapters[(size_t) i].getFullPathName());
        batch.addFiles (longPaths);

        // Waits until as many long checks as can run at once report progress above zero, so the
        // snapshots are timed while files are being read rather than queued. For example, with 4
        // long files and 2 threads it waits for 2.
        for (;;)
        {
            const auto entries = batch.getSnapshot();
            const auto checking = std::count_if (entries.begin(), entries.end(), [] (const FileBatch::Entry& e)
                                                 { return e.state == FileBatch::Entry::checking && e.progress > 0.0f; });
            // This uses the same smaller-of-the-two count that the result line prints.
            if (checking >= std::min (longCount, batch.getNumThreads()))
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        std::vector<double> microseconds;
        microseconds.reserve (snapshotRuns);
        size_t size = 0;
        for (int i = 0; i < snapshotRuns; ++i)
        {
            const auto start = Clock::now();
            const auto entries = batch.getSnapshot();
            microseconds.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
            size = entries.size();
        }

        std::sort (microseconds.begin(), microseconds.end());
        // Picks a value by truncating the index. With 2000 runs, 0.5 gives index 999 and 0.99
        // gives index 1979.
        const auto at = [&] (double q) { return microseconds[(size_t) (q * (double) (microseconds.size() - 1))]; };
        // The PASS or FAIL shown here is printed only; it does not change the exit code.
        std::printf ("getSnapshot of %zu entries while %d checks run (%d runs): median %.1f us, p99 %.1f us, max %.1f us "
                     "(target: median < 1000 us) %s\n",
                     size, std::min (longCount, batch.getNumThreads()), snapshotRuns, at (0.5), at (0.99), microseconds.back(),
                     at (0.5) < 1000.0 ? "PASS" : "FAIL");
    }
}

int main (int argc, char** argv)
{
    // Line buffering makes each line appear at once even when stdout goes to a pipe or file, where
    // it would otherwise be fully buffered.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);   // progress shows while the long checks run

    juce::File folder ("/tmp/lexameter-bench");
    int numFiles = 8;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // A non-numeric count reads as 0 and is clamped to 1. Any other argument is taken as the
        // folder; a later one replaces an earlier one.
        if (arg == "--files" && i + 1 < argc)
            numFiles = juce::jlimit (1, 64, juce::String (argv[++i]).getIntValue());
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "Cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto chapters = prepareChapters (folder, numFiles);
    if (chapters.empty())
    {
        std::fprintf (stderr, "Cannot write the chapters into %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("Machine: %d processors; the batch uses %d threads (half the processors, 1 to 4)\n",
                 juce::SystemStats::getNumCpus(), FileBatch::getNumThreadsFor (juce::SystemStats::getNumCpus()));

    std::printf ("One after another:\n");
    const auto sequential = checkOneAfterAnother (chapters);
    std::printf ("  total %.2f s\n", sequential);

    int done = 0;
    const auto batched = checkThroughBatch (chapters, done);
    // The speed-up is sequential time over batched time. For example, 40 s one after another
    // against 12 s through the batch prints 3.33x.
    std::printf ("Through one batch: %.2f s wall time, %d of %zu done, speed-up %.2fx over one after another\n",
                 batched, done, chapters.size(), sequential / batched);
    // Each chapter is one hour long, so chapters per second equals hours per second. For example,
    // 8 chapters in 12 s gives 0.67.
    std::printf ("  (%.2f hours of audio checked per second)\n", (double) chapters.size() / batched);

    timeSnapshots (folder, chapters);
    // The exit status is 0 only when every chapter checked through the batch ended done.
    return done == (int) chapters.size() ? 0 : 1;
}
