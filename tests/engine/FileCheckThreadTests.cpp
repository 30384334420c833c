/*
 * Checks each of four generated audio files once on its own, then checks every file twice on eight
 * threads at once. Each concurrent result must match the sequential result for its file in error
 * text, info description, flattened measurement and history bin count.
 */
#include "FileCheck.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Lexameter;
using namespace Lexameter::test;

TEST (FileCheckThreads, FilesCheckedAtTheSameTimeMatchOneByOne)
{
    TemporaryFolder folder;
    const auto source = folder.getFile ("speech.wav");
    // The sources are a WAV of speech-like signal, a FLAC of noise, and two MP3s encoded from the
    // WAV with different encoder arguments.
    ASSERT_TRUE (writeAudioFile (source, speechLike (44100, 2.0)));
    ASSERT_TRUE (writeAudioFile (folder.getFile ("noise.flac"), noise (48000, 1.5, -25.0)));
    ASSERT_TRUE (encodeMp3 (source, folder.getFile ("a.mp3"), "-b 192"));
    ASSERT_TRUE (encodeMp3 (source, folder.getFile ("b.mp3"), "-V 2"));

    const juce::File files[] = { source, folder.getFile ("noise.flac"), folder.getFile ("a.mp3"), folder.getFile ("b.mp3") };
    constexpr int numFiles = 4;

    // The baseline is computed sequentially before any thread starts, using a callback that always
    // returns true.
    FileResult alone[numFiles];
    for (int i = 0; i < numFiles; ++i)
        alone[i] = checkFile (files[i], [] (float) { return true; });

    // Every file twice, all at once: the shared format list and the decoders must not interfere.
    FileResult together[numFiles * 2];
    std::vector<std::thread> threads;
    for (int i = 0; i < numFiles * 2; ++i)
        threads.emplace_back ([&, i] { together[i] = checkFile (files[i % numFiles], [] (float) { return true; }); });
    for (auto& t : threads)
        t.join();

    for (int i = 0; i < numFiles * 2; ++i)
    {
        SCOPED_TRACE (files[i % numFiles].getFileName().toStdString());
        const auto& expected = alone[i % numFiles];
        EXPECT_TRUE (together[i].error.isEmpty());
        EXPECT_EQ (together[i].info.getDescription(), expected.info.getDescription());
        EXPECT_EQ (together[i].measurement.toFloats(), expected.measurement.toFloats());
        // The ASSERT stops this iteration before a null history would be dereferenced on the next
        // line.
        ASSERT_NE (together[i].history, nullptr);
        EXPECT_EQ (together[i].history->numBins, expected.history->numBins);
    }
}
