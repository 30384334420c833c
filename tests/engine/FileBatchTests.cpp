/*
 * Tests FileBatch, the list of files checked in the background, and FileBatch::Job, which checks
 * one entry. addFiles drops paths repeated within a call or already listed, using path keys that
 * follow the file system's case rules. It returns the index of the first entry it added, or -1,
 * and raises changeCounter on every call. clear empties the list, raises the counter and starts a
 * new generation. A Job reads one Entry's file and stores progress rounded down to steps of 0.02.
 * It stops once its generation is old or it is told to exit, and it leaves the entry done or
 * unreadable. getSnapshot returns copies of the entries that share their history objects.
 */
#include "FileBatch.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

using Lexameter::FileBatch;
using Entry = Lexameter::FileBatch::Entry;
namespace test = Lexameter::test;

namespace
{
    // This is the exact error text a Job stores for any file it cannot read.
    const juce::String unreadableText ("Couldn't read this file.");

    // Done and unreadable are the only final states; an entry in any other state is still being
    // checked.
    bool isSettled (const Entry& e)
    {
        return e.state == Entry::done || e.state == Entry::unreadable;
    }

    /** Waits until every listed entry has been checked, so that the change counter stays still. */
    bool waitUntilSettled (const FileBatch& batch, int timeOutMs = 30000)
    {
        // Polls every 5 ms for up to timeOutMs, 30 s by default, and returns false if any entry is
        // still unsettled when time runs out.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeOutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            const auto entries = batch.getSnapshot();
            // all_of is true for an empty snapshot, so an empty batch counts as settled
            // immediately.
            if (std::all_of (entries.begin(), entries.end(), isSettled))
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    juce::StringArray pathsOf (const std::vector<Entry>& entries)
    {
        juce::StringArray paths;
        for (const auto& e : entries)
            paths.add (e.path);
        return paths;
    }
}

//==============================================================================
TEST (FileBatch, ThreadsAreHalfTheProcessorsFromOneToFour)
{
    // Half the processor count, kept between 1 and 4. For example, 7 processors give 3 threads, 1
    // gives 0 which is raised to 1, and 16 gives 8 which is capped at 4.
    const struct { int processors, threads; } rows[] = {
        { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 5, 2 }, { 6, 3 }, { 7, 3 }, { 8, 4 }, { 9, 4 }, { 16, 4 }, { 64, 4 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.processors);
        EXPECT_EQ (FileBatch::getNumThreadsFor (row.processors), row.threads);
    }

    FileBatch batch;
    // The constructor sizes the pool from this machine's CPU count.
    EXPECT_EQ (batch.getNumThreads(), FileBatch::getNumThreadsFor (juce::SystemStats::getNumCpus()));
}

TEST (FileBatch, StartsEmpty)
{
    FileBatch batch;
    EXPECT_TRUE (batch.getSnapshot().empty());
    EXPECT_EQ (batch.changeCounter.load(), 0);
    EXPECT_EQ (batch.getGeneration(), 0);
}

TEST (FileBatch, PathsDifferingInCaseAreOneOnlyWhereTheFileSystemIgnoresCase)
{
    // Case is ignored only in insensitive mode. A trailing space always makes two paths different.
    const struct { const char* a; const char* b; bool caseSensitive, same; } rows[] = {
        { "C:\\Book\\ch1.wav", "c:\\book\\CH1.WAV", false, true },
        { "C:\\Book\\ch1.wav", "c:\\book\\CH1.WAV", true, false },
        { "/book/ch1.wav", "/book/ch1.wav", true, true },
        { "/book/ch1.wav", "/book/ch1.wav", false, true },
        { "/book/ch1.wav", "/book/ch2.wav", false, false },
        { "/book/ch1.wav", "/book/ch1.wav ", false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.a) + " / " + row.b + (row.caseSensitive ? " sensitive" : " insensitive"));
        EXPECT_EQ (FileBatch::isSamePath (row.a, row.b, row.caseSensitive), row.same);
    }
}

TEST (FileBatch, DuplicatesInOneCallAndAcrossCallsGiveOneEntry)
{
    FileBatch batch;

    // The repeated ch1 is added once, and 0 is the index of ch1, the first new entry.
    EXPECT_EQ (batch.addFiles ({ "/nowhere/book/ch1.wav", "/nowhere/book/ch1.wav", "/nowhere/book/ch2.wav" }), 0);
    EXPECT_EQ (pathsOf (batch.getSnapshot()), juce::StringArray ({ "/nowhere/book/ch1.wav", "/nowhere/book/ch2.wav" }));

    // Index of the first entry this call added, not of the first path given.
    EXPECT_EQ (batch.addFiles ({ "/nowhere/book/ch2.wav", "/nowhere/book/ch3.wav", "/nowhere/book/ch3.wav" }), 2);
    EXPECT_EQ (pathsOf (batch.getSnapshot()),
               juce::StringArray ({ "/nowhere/book/ch1.wav", "/nowhere/book/ch2.wav", "/nowhere/book/ch3.wav" }));

    // This path differs from an existing one only in case.
    const auto variant = batch.addFiles ({ "/NOWHERE/Book/CH1.WAV" });
    const auto entries = batch.getSnapshot();

    if (juce::File::areFileNamesCaseSensitive())
    {
        // Two distinct files here: merging them would lose one.
        EXPECT_EQ (variant, 3);
        ASSERT_EQ (entries.size(), 4u);
        EXPECT_EQ (entries[3].path, "/NOWHERE/Book/CH1.WAV");
    }
    else
    {
        // -1 means this call added no entry.
        EXPECT_EQ (variant, -1);
        EXPECT_EQ (entries.size(), 3u);
    }
}

TEST (FileBatch, PathKeysAreEqualExactlyWhenThePathsAreTheSame)
{
    // U+017F (long s) and U+212A (Kelvin sign) have upper-case forms that plain letters share.
    const juce::String longS (juce::CharPointer_UTF8 ("/book/\xc5\xbf.wav"));
    const juce::String kelvin (juce::CharPointer_UTF8 ("/book/\xe2\x84\xaa.wav"));
    const juce::String sharpS (juce::CharPointer_UTF8 ("/book/stra\xc3\x9f" "e.wav"));
    const juce::String paths[] = { "/book/ch1.wav", "/BOOK/CH1.WAV", "/book/ch1.wav ", "/book/s.wav", "/book/S.wav",
                                   "/book/k.wav", longS, kelvin, sharpS, "/book/STRASSE.wav", "" };

    // Compares every pair of paths in both modes, including the empty path and ß against SS.
    // Whenever isSamePath says two paths are the same, their keys must be equal, and whenever it
    // says they differ, their keys must differ, so the keys are safe to use for lookup.
    for (const bool caseSensitive : { true, false })
        for (const auto& a : paths)
            for (const auto& b : paths)
            {
                SCOPED_TRACE ((a + " / " + b + (caseSensitive ? " sensitive" : " insensitive")).toStdString());
                EXPECT_EQ (FileBatch::getPathKey (a, caseSensitive) == FileBatch::getPathKey (b, caseSensitive),
                           FileBatch::isSamePath (a, b, caseSensitive));
            }
}

TEST (FileBatch, ManyPathsAddedToALongListKeepOneEntryEach)
{
    // Spreads the paths over folders of 100 files each: i = 3456 gives "/nowhere/book
    // 34/ch3456.wav".
    const auto pathFor = [] (int i) { return "/nowhere/book " + juce::String (i / 100) + "/ch" + juce::String (i) + ".wav"; };

    FileBatch batch;
    juce::StringArray listed;
    for (int i = 0; i < 3000; ++i)
        listed.add (pathFor (i));
    ASSERT_EQ (batch.addFiles (listed), 0);

    // New paths, each twice in the call, between paths already listed and their upper-case forms,
    // which name distinct files where case counts.
    const bool caseCounts = juce::File::areFileNamesCaseSensitive();
    juce::StringArray more, expected (listed);
    for (int i = 3000; i < 9000; ++i)
    {
        // Four paths per step: a new path, an already listed path, the new path again, and the
        // upper-case form of the listed one.
        for (const auto& path : { pathFor (i), pathFor (i - 3000), pathFor (i), pathFor (i - 3000).toUpperCase() })
            more.add (path);
        expected.add (pathFor (i));
        // The upper-case forms are new entries only where case matters, so the list grows to 15000
        // entries there and to 9000 elsewhere.
        if (caseCounts)
            expected.add (pathFor (i - 3000).toUpperCase());
    }

    // 3000 is the size of the list before this call, which is the index of the first entry it
    // adds.
    EXPECT_EQ (batch.addFiles (more), 3000);
    EXPECT_EQ (pathsOf (batch.getSnapshot()), expected);

    // Everything again adds nothing; after a clear, everything is new.
    EXPECT_EQ (batch.addFiles (expected), -1);
    EXPECT_EQ ((int) batch.getSnapshot().size(), expected.size());

    batch.clear();
    // After the clear, every path in more is new again. Deduplicated, more holds the same set of
    // paths as expected, so the counts match even though the order differs.
    EXPECT_EQ (batch.addFiles (more), 0);
    EXPECT_EQ ((int) batch.getSnapshot().size(), expected.size());
}

TEST (FileBatch, DistinctFilesDifferingOnlyInCaseAreBothChecked)
{
    if (! juce::File::areFileNamesCaseSensitive())
        GTEST_SKIP() << "file names ignore case here";

    test::TemporaryFolder folder;
    const auto lower = folder.getFile ("take.wav");
    const auto upper = folder.getFile ("TAKE.WAV");
    // The two files differ in length and channel count, so each entry can be matched to its file:
    // the lower-case one is 0.5 s mono, the upper-case one 1.5 s stereo.
    ASSERT_TRUE (test::writeAudioFile (lower, test::sine (44100.0, 0.5, 1000.0, 0.5, 1)));
    ASSERT_TRUE (test::writeAudioFile (upper, test::sine (44100.0, 1.5, 1000.0, 0.5, 2)));

    FileBatch batch;
    // The upper-case path is given first, so entry 0 is the 1.5 s stereo file: entries follow the
    // order of the call.
    EXPECT_EQ (batch.addFiles ({ upper.getFullPathName(), lower.getFullPathName() }), 0);
    ASSERT_TRUE (waitUntilSettled (batch));

    const auto entries = batch.getSnapshot();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].state, Entry::done);
    EXPECT_EQ (entries[1].state, Entry::done);
    EXPECT_EQ (entries[0].info.channels, 2);
    EXPECT_EQ (entries[1].info.channels, 1);
    EXPECT_NEAR (entries[0].measurement.seconds, 1.5f, 0.01f);
    EXPECT_NEAR (entries[1].measurement.seconds, 0.5f, 0.01f);
}

TEST (FileBatch, OnlyKnownPathsReturnMinusOneAndStillRaiseTheCounter)
{
    FileBatch batch;
    batch.addFiles ({ "/nowhere/a.wav", "/nowhere/b.wav" });
    ASSERT_TRUE (waitUntilSettled (batch));

    const auto before = batch.changeCounter.load();
    EXPECT_EQ (batch.addFiles ({ "/nowhere/b.wav", "/nowhere/a.wav" }), -1);
    // The counter rises even when a call adds nothing, so each call is reported once.
    EXPECT_EQ (batch.changeCounter.load(), before + 1);

    EXPECT_EQ (batch.addFiles ({}), -1);
    EXPECT_EQ (batch.changeCounter.load(), before + 2);
    EXPECT_EQ (batch.getSnapshot().size(), 2u);
}

TEST (FileBatch, ClearEmptiesTheListAndStartsANewGeneration)
{
    FileBatch batch;
    batch.addFiles ({ "/nowhere/a.wav", "/nowhere/b.wav" });
    ASSERT_TRUE (waitUntilSettled (batch));

    const auto before = batch.changeCounter.load();
    batch.clear();

    EXPECT_TRUE (batch.getSnapshot().empty());
    EXPECT_EQ (batch.changeCounter.load(), before + 1);
    // One clear moves the generation from 0 to 1.
    EXPECT_EQ (batch.getGeneration(), 1);

    // A cleared path may be added again, and indices start afresh.
    EXPECT_EQ (batch.addFiles ({ "/nowhere/b.wav" }), 0);
    ASSERT_TRUE (waitUntilSettled (batch));
    ASSERT_EQ (batch.getSnapshot().size(), 1u);
    // No file exists under /nowhere, so the re-added path ends unreadable.
    EXPECT_EQ (batch.getSnapshot()[0].state, Entry::unreadable);
}

//==============================================================================
TEST (FileBatchJob, ProgressIsStoredInStepsOfTwoHundredths)
{
    FileBatch batch;
    auto entry = std::make_shared<Entry>();
    // The job is made for the current generation but never queued; the test calls its methods
    // directly on this thread.
    FileBatch::Job job (batch, entry, batch.getGeneration());

    EXPECT_EQ (job.getJobName(), "Lexameter file");

    // Progress is rounded down to a multiple of 0.02, and the counter rises only when the stored
    // value changes. 0.039 stays at 0.02 with no raise. 0.5 jumps from 0.04 in a single raise.
    // 0.515 rounds back down to 0.5, so there is no raise.
    const struct { float fraction, stored; int counter; } steps[] = {
        { 0.01f,  0.0f,  0 },
        { 0.019f, 0.0f,  0 },
        { 0.02f,  0.02f, 1 },
        { 0.039f, 0.02f, 1 },
        { 0.04f,  0.04f, 2 },
        { 0.5f,   0.5f,  3 },
        { 0.515f, 0.5f,  3 },
        { 1.0f,   1.0f,  4 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.fraction);
        // true means the job should go on.
        EXPECT_TRUE (job.reportProgress (step.fraction));
        EXPECT_EQ (entry->progress, step.stored);
        EXPECT_EQ (batch.changeCounter.load(), step.counter);
    }
}

TEST (FileBatchJob, FineGrainedProgressWakesTheEditorAtMostFiftyTimes)
{
    // Block counts just below, at and above 50, and far above it.
    for (const int blocks : { 49, 50, 51, 99, 100, 1000, 4999 })
    {
        SCOPED_TRACE (blocks);
        FileBatch batch;
        auto entry = std::make_shared<Entry>();
        FileBatch::Job job (batch, entry, batch.getGeneration());

        float last = 0.0f;
        for (int i = 1; i <= blocks; ++i)
        {
            job.reportProgress ((float) i / (float) blocks);
            EXPECT_GE (entry->progress, last);
            last = entry->progress;
        }

        // There are only 50 steps above zero, from 0.02 to 1.0, so the counter can rise at most 50
        // times. The lower bound requires that the counter is not raised only rarely.
        EXPECT_LE (batch.changeCounter.load(), 50);
        EXPECT_GE (batch.changeCounter.load(), std::min (blocks, 25));
        // Allows the last stored step to fall one step short of 1.0.
        EXPECT_GE (entry->progress, 0.98f);
    }
}

TEST (FileBatchJob, ProgressAsksToStopOnceTheBatchIsCleared)
{
    FileBatch batch;
    auto entry = std::make_shared<Entry>();
    FileBatch::Job job (batch, entry, batch.getGeneration());

    EXPECT_TRUE (job.reportProgress (0.1f));
    batch.clear();
    // The clear moved the batch to a new generation, so the job asks to stop.
    EXPECT_FALSE (job.reportProgress (0.11f));

    // Being told to exit also makes reportProgress return false.
    job.signalJobShouldExit();
    EXPECT_FALSE (job.reportProgress (0.5f));
}

TEST (FileBatchJob, ReadableFileEndsDoneWithItsResult)
{
    test::TemporaryFolder folder;
    const auto file = folder.getFile ("chapter.wav");
    ASSERT_TRUE (test::writeAudioFile (file, test::speechLike (44100.0, 3.0)));

    FileBatch batch;
    auto entry = std::make_shared<Entry>();
    entry->path = file.getFullPathName();
    FileBatch::Job job (batch, entry, batch.getGeneration());

    // runJob runs to the end on this thread and reports jobHasFinished.
    EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);

    EXPECT_EQ (entry->state, Entry::done);
    EXPECT_EQ (entry->progress, 1.0f);
    EXPECT_TRUE (entry->error.isEmpty());
    EXPECT_EQ (entry->info.type, Lexameter::FileInfo::wav);
    // The info holds the file name alone, while the entry keeps the full path.
    EXPECT_EQ (entry->info.name, "chapter.wav");
    EXPECT_EQ (entry->info.channels, 2);
    EXPECT_EQ (entry->measurement.kind, Lexameter::Measurement::exported);
    EXPECT_TRUE (entry->measurement.finished);
    EXPECT_NEAR (entry->measurement.seconds, 3.0f, 0.01f);
    EXPECT_NE (entry->history, nullptr);
    EXPECT_EQ (entry->path, file.getFullPathName());

    // checking, then a few progress steps, then done
    EXPECT_GE (batch.changeCounter.load(), 3);
}

TEST (FileBatchJob, UnreadableFileEndsUnreadableWithProgressOne)
{
    test::TemporaryFolder folder;
    const auto garbage = folder.getFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("this is not a RIFF file, only text pretending to be one"));
    const auto empty = folder.getFile ("empty.flac");
    ASSERT_TRUE (empty.create());

    // Four ways to be unreadable: text posing as a WAV, an empty FLAC, a missing file and a
    // folder.
    for (const auto& path : { garbage.getFullPathName(), empty.getFullPathName(), folder.getFile ("missing.mp3").getFullPathName(),
                              folder.get().getFullPathName() })
    {
        SCOPED_TRACE (path);
        FileBatch batch;
        auto entry = std::make_shared<Entry>();
        entry->path = path;
        FileBatch::Job job (batch, entry, batch.getGeneration());

        EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);
        EXPECT_EQ (entry->state, Entry::unreadable);
        EXPECT_EQ (entry->progress, 1.0f);
        EXPECT_EQ (entry->error, unreadableText);
        EXPECT_EQ (entry->measurement.kind, Lexameter::Measurement::none);
        EXPECT_EQ (entry->history, nullptr);
        EXPECT_EQ (entry->info.sampleRate, 0.0f);
        EXPECT_EQ (batch.changeCounter.load(), 2);   // checking, then unreadable
    }
}

TEST (FileBatchJob, JobOfAnOlderGenerationDoesNothing)
{
    test::TemporaryFolder folder;
    const auto file = folder.getFile ("chapter.wav");
    ASSERT_TRUE (test::writeAudioFile (file, test::sine (44100.0, 1.0, 440.0, 0.1)));

    FileBatch batch;
    auto entry = std::make_shared<Entry>();
    entry->path = file.getFullPathName();
    // The job keeps the generation it was made for, so the clear below makes that generation old.
    FileBatch::Job job (batch, entry, batch.getGeneration());

    batch.clear();
    const auto counter = batch.changeCounter.load();

    // The stale job still reports that it finished, but it leaves the entry and the counter as
    // they were.
    EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_EQ (entry->state, Entry::waiting);
    EXPECT_EQ (entry->progress, 0.0f);
    EXPECT_EQ (entry->measurement.kind, Lexameter::Measurement::none);
    EXPECT_EQ (batch.changeCounter.load(), counter);
}

TEST (FileBatch, UnreadableFileThroughTheBatch)
{
    test::TemporaryFolder folder;
    const auto garbage = folder.getFile ("garbage.aiff");
    ASSERT_TRUE (garbage.replaceWithText ("FORM but not really"));
    const auto good = folder.getFile ("good.flac");
    // A 48 kHz mono file, whose rate and channel count are checked below.
    ASSERT_TRUE (test::writeAudioFile (good, test::noise (48000.0, 1.0, -30.0, 1)));

    FileBatch batch;
    EXPECT_EQ (batch.addFiles ({ garbage.getFullPathName(), good.getFullPathName() }), 0);
    ASSERT_TRUE (waitUntilSettled (batch));

    const auto entries = batch.getSnapshot();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].state, Entry::unreadable);
    EXPECT_EQ (entries[0].progress, 1.0f);
    EXPECT_EQ (entries[0].error, unreadableText);
    // The type comes from the aiff extension even though the file could not be read.
    EXPECT_EQ (entries[0].info.type, Lexameter::FileInfo::aiff);

    EXPECT_EQ (entries[1].state, Entry::done);
    EXPECT_EQ (entries[1].progress, 1.0f);
    EXPECT_EQ (entries[1].info.type, Lexameter::FileInfo::flac);
    EXPECT_EQ (entries[1].info.sampleRate, 48000.0f);
    EXPECT_EQ (entries[1].info.channels, 1);
}

TEST (FileBatch, SnapshotsAreCopiesThatShareTheHistory)
{
    test::TemporaryFolder folder;
    const auto file = folder.getFile ("chapter.wav");
    ASSERT_TRUE (test::writeAudioFile (file, test::sine (44100.0, 1.0, 440.0, 0.1)));

    FileBatch batch;
    batch.addFiles ({ file.getFullPathName() });
    ASSERT_TRUE (waitUntilSettled (batch));

    auto first = batch.getSnapshot();
    const auto second = batch.getSnapshot();
    ASSERT_EQ (first.size(), 1u);
    ASSERT_NE (first[0].history, nullptr);
    // Both copies point to the same history object; it is shared, not duplicated.
    EXPECT_EQ (first[0].history.get(), second[0].history.get());

    // Changing a copy leaves the batch's own entry as it was.
    first[0].state = Entry::waiting;
    first[0].path = "changed";
    EXPECT_EQ (batch.getSnapshot()[0].state, Entry::done);
    EXPECT_EQ (batch.getSnapshot()[0].path, file.getFullPathName());
}
