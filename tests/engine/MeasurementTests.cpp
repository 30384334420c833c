/*
 * Tests how Measurement flattens to an array of 18 floats and how fromFloats reads such an array
 * back, including truncation, thresholding, invalid values and clamping. Also checks that
 * PassResult copies share one History, and what a new History holds.
 */
#include "Measurement.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Lexameter;

TEST (Measurement, DefaultRecordInFieldOrder)
{
    // Expected defaults, index by index. Index 0 is kind, 1 is finished and 14 is channels, as the
    // next test shows.
    const std::array<float, 18> expected { 0, 0, 0, 0, -100, -100, -100, -100, -1, -1, 0, 0, 0, 0, 0, 0, 0, -1 };
    EXPECT_EQ (Measurement().toFloats(), expected);
}

TEST (Measurement, IntAndBoolFieldsAsFloats)
{
    Measurement m;
    m.kind = Measurement::exported;
    m.finished = true;
    m.channels = 2;
    const auto f = m.toFloats();
    // The exported kind flattens to 2.0.
    EXPECT_EQ (f[0], 2.0f);
    EXPECT_EQ (f[1], 1.0f);
    EXPECT_EQ (f[14], 2.0f);
}

TEST (Measurement, ReadingBackTruncatesIntsAndThresholdsBools)
{
    struct Row { int index; float value; float expected; };
    // A bool reads back true only strictly above 0.5. An int truncates toward zero. NaN and
    // infinity read back as 0. 3.0e9 reads back as 2.0e9.
    const Row rows[] = {
        { 1, 0.5f, 0.0f },   // bool: exactly one half is false
        { 1, 0.51f, 1.0f },
        { 10, 0.51f, 1.0f },
        { 2, 1.9f, 1.0f },   // int: truncated toward zero
        { 14, -1.9f, -1.0f },
        { 0, std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 2, std::numeric_limits<float>::infinity(), 0.0f },   // not a number: missing
        { 2, 3.0e9f, 2.0e9f },                                   // out of range: clamped
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "index " << row.index << " value " << row.value);
        // Starting from defaults means only the slot under test differs.
        auto values = Measurement().toFloats();
        values[(size_t) row.index] = row.value;
        // fromFloats reads from a raw pointer, so the result is flattened again to compare the one
        // slot.
        EXPECT_EQ (Measurement::fromFloats (values.data()).toFloats()[(size_t) row.index], row.expected);
    }
}

TEST (Measurement, RoundTripKeepsEveryField)
{
    Measurement m;
    m.kind = Measurement::playback; m.finished = true; m.pass = 7; m.seconds = 12.5f;
    m.rms = -20.3f; m.peak = -3.1f; m.truePeak = -2.9f; m.noise = -62.0f; m.head = 1.2f; m.tail = 3.4f;
    m.headSilent = true; m.gapSilence = 0.26f; m.noiseGated = true; m.channels = 2; m.sameChannels = true;
    m.sampleRate = 44100.0f; m.startSeconds = 3.0f;
    // Comparing the flattened arrays means any field lost in the round trip shows up as a
    // mismatch.
    EXPECT_EQ (Measurement::fromFloats (m.toFloats().data()).toFloats(), m.toFloats());
}

TEST (PassResult, CopiesShareTheHistory)
{
    PassResult a;
    a.history = std::make_shared<History>();
    a.history->eventsTotal = 100;

    // A weak_ptr observes the History's lifetime without keeping it alive.
    std::weak_ptr<History> watch = a.history;
    {
        PassResult b = a;
        EXPECT_EQ (b.history.get(), a.history.get());
        // Resetting a drops its reference, but b still owns the History.
        a = PassResult();
        EXPECT_FALSE (watch.expired());
        EXPECT_EQ (b.history->eventsTotal, 100);
    }
    // When b leaves scope, the last owner is gone and the History is freed.
    EXPECT_TRUE (watch.expired());
}

TEST (History, StartsEmpty)
{
    const auto h = std::make_shared<History>();
    EXPECT_EQ (h->numBins, 0);
    EXPECT_EQ (h->binSeconds, 0.1);
    EXPECT_EQ (h->numEvents, 0);
    EXPECT_EQ (h->eventsTotal, 0);
    // The last element of power is zero, so the array is initialised all the way up to maxBins.
    EXPECT_EQ (h->power[History::maxBins - 1], 0.0f);
}
