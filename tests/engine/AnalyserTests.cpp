#include "Analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Lexameter;

namespace
{

/** Feeds frames [from, to) whose left and right samples come from the given functions of the frame. */
void feed (Analyser& analyser, int64_t frames, const std::function<float (int64_t)>& left,
           const std::function<float (int64_t)>& right = {}, int channels = 2)
{
    for (int64_t i = 0; i < frames; ++i)
    {
        const float l = left (i);
        analyser.process (l, right ? right (i) : l, channels);
    }
}

void feedLevel (Analyser& analyser, int64_t frames, float value, int channels = 2)
{
    for (int64_t i = 0; i < frames; ++i)
        analyser.process (value, value, channels);
}

float dcForDb (double db) { return (float) std::pow (10.0, db / 20.0); }

std::unique_ptr<Analyser> makeAnalyser (double rate = 48000.0)
{
    auto a = std::make_unique<Analyser>();
    a->prepare (rate);
    return a;
}

} // namespace

TEST (Analyser, ZerosMeasureNothing)
{
    for (const int64_t frames : { int64_t (0), int64_t (1), int64_t (20000), int64_t (48000 * 35) })
    {
        SCOPED_TRACE (frames);
        auto a = makeAnalyser();
        feedLevel (*a, frames, 0.0f);
        const auto m = a->getMeasurement();

        EXPECT_EQ (m.rms, -100.0f);
        EXPECT_EQ (m.peak, -100.0f);
        EXPECT_EQ (m.truePeak, -100.0f);
        EXPECT_EQ (m.noise, -100.0f);
        EXPECT_EQ (m.gapSilence, 0.0f);
        EXPECT_EQ (m.head, -1.0f);
        EXPECT_EQ (m.tail, -1.0f);
        EXPECT_FALSE (m.noiseGated);
        EXPECT_EQ (m.seconds, (float) ((double) frames / 48000.0));
        EXPECT_EQ (m.sampleRate, 48000.0f);
        EXPECT_EQ (m.channels, frames > 0 ? 2 : 0);
        EXPECT_EQ (m.sameChannels, frames > 0);
        EXPECT_EQ (m.kind, Measurement::none);
        EXPECT_EQ (m.startSeconds, -1.0f);
    }
}

TEST (Analyser, LevelsOfASteadySignal)
{
    auto a = makeAnalyser();
    feed (*a, 48000, [] (int64_t) { return 0.5f; }, [] (int64_t) { return -0.25f; });
    const auto m = a->getMeasurement();

    EXPECT_NEAR (m.rms, 10.0 * std::log10 ((0.25 + 0.0625) * 0.5), 1e-4);
    EXPECT_NEAR (m.peak, 20.0 * std::log10 (0.5), 1e-4);
    EXPECT_GE (m.truePeak, m.peak);
    EXPECT_LT (m.truePeak, m.peak + 1.5f);   // only the onset of the step rings over
    EXPECT_NEAR (m.noise, m.rms, 1e-4);
    EXPECT_EQ (m.channels, 2);
    EXPECT_FALSE (m.sameChannels);

    // A tiny but non-zero peak reads −120 dB.
    auto tiny = makeAnalyser();
    feedLevel (*tiny, 10, 1.0e-7f);
    EXPECT_FLOAT_EQ (tiny->getMeasurement().peak, -120.0f);
}

TEST (Analyser, OneChannelIgnoresRight)
{
    auto a = makeAnalyser();
    feed (*a, 24000, [] (int64_t i) { return (float) std::sin (0.01 * (double) i) * 0.3f; },
          [] (int64_t) { return 0.9f; }, 1);
    const auto m = a->getMeasurement();
    EXPECT_EQ (m.channels, 1);
    EXPECT_FALSE (m.sameChannels);
    EXPECT_NEAR (m.peak, 20.0 * std::log10 (0.3), 0.01);
    EXPECT_NEAR (m.rms, 20.0 * std::log10 (0.3 / std::sqrt (2.0)), 0.1);
}

TEST (Analyser, ShortStreamHasNoNoiseFloor)
{
    // Five complete 100 ms windows are needed.
    auto a = makeAnalyser();
    feedLevel (*a, 5 * 4800 - 1, 0.01f);
    EXPECT_EQ (a->getMeasurement().noise, -100.0f);
    a->process (0.01f, 0.01f, 2);
    EXPECT_NEAR (a->getMeasurement().noise, -40.0f, 1e-4);
}

TEST (Analyser, BlockAndWindowLengthsFollowTheRate)
{
    struct Row { double rate; int block; int window; };
    const Row rows[] = { { 48000.0, 960, 4800 }, { 44100.0, 882, 4410 }, { 11025.0, 221, 1103 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);

        // The noise floor appears with the last frame of the fifth window.
        auto a = makeAnalyser (row.rate);
        feedLevel (*a, 5 * row.window - 1, 0.1f);
        EXPECT_EQ (a->getMeasurement().noise, -100.0f);
        a->process (0.1f, 0.1f, 2);
        EXPECT_NE (a->getMeasurement().noise, -100.0f);

        // A loud block followed by 100 frames of silence: the open block's frames are the tail.
        auto b = makeAnalyser (row.rate);
        feedLevel (*b, row.block, 0.5f);
        feedLevel (*b, 100, 0.0f);
        EXPECT_FLOAT_EQ (b->getMeasurement().tail, (float) (100.0 / row.rate));
    }
}

TEST (Analyser, EventsJoinWithinHalfASecond)
{
    struct Row { int64_t apart; int events; };
    const Row rows[] = { { 24000, 1 }, { 24001, 2 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.apart);
        auto a = makeAnalyser();
        feed (*a, row.apart + 1, [&] (int64_t i) { return i == 0 ? 0.8f : (i == row.apart ? 0.9f : 0.0f); });

        EXPECT_EQ (a->history.eventsTotal, row.events);
        EXPECT_EQ (a->history.numEvents, row.events);
        EXPECT_EQ (a->history.eventSeconds[0], 0.0f);
        EXPECT_EQ (a->history.eventPeak[0], row.events == 1 ? 0.9f : 0.8f);
        if (row.events == 2)
        {
            EXPECT_EQ (a->history.eventSeconds[1], (float) (24001.0 / 48000.0));
        }
    }
}

TEST (Analyser, EventThresholdIsStrict)
{
    const float threshold = 0.70794576f;
    struct Row { float value; int channels; int events; };
    const Row rows[] = {
        { threshold, 2, 0 },
        { std::nextafter (threshold, 1.0f), 2, 1 },
        { -std::nextafter (threshold, 1.0f), 1, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        auto a = makeAnalyser();
        a->process (0.0f, 0.0f, row.channels);
        a->process (row.channels == 2 ? 0.1f : row.value, row.channels == 2 ? row.value : 0.1f, row.channels);
        EXPECT_EQ (a->history.eventsTotal, row.events);
        if (row.events > 0)
        {
            EXPECT_FLOAT_EQ (a->history.eventSeconds[0], (float) (1.0 / 48000.0));
            EXPECT_EQ (a->history.eventPeak[0], std::abs (row.value));
        }
    }
}

TEST (Analyser, SixtyFiveEventsStoreSixtyFour)
{
    auto a = makeAnalyser();
    const int64_t spacing = 30000;
    for (int e = 0; e < 65; ++e)
    {
        a->process (0.8f, 0.8f, 2);
        feedLevel (*a, 1000, 0.0f);
        // The 64th stored event rises within itself; the 65th, not stored, raises nothing.
        a->process (e == 63 ? 0.85f : (e == 64 ? 0.99f : 0.8f), 0.0f, 2);
        feedLevel (*a, spacing - 1002, 0.0f);
    }
    EXPECT_EQ (a->history.numEvents, 64);
    EXPECT_EQ (a->history.eventsTotal, 65);
    EXPECT_EQ (a->history.eventPeak[63], 0.85f);
    EXPECT_FLOAT_EQ (a->history.eventSeconds[63], (float) (63.0 * spacing / 48000.0));
    EXPECT_EQ (a->history.eventPeak[62], 0.8f);
}

TEST (Analyser, LevelMapMergesWhenFull)
{
    // Each 0.1 s bin carries its own level, so merged bins can be checked.
    const auto level = [] (int64_t bin) { return 0.01f * (float) (bin % 7 + 1); };
    auto a = makeAnalyser();
    const auto& h = a->history;

    feed (*a, 1024 * 4800, [&] (int64_t i) { return level (i / 4800); });
    ASSERT_EQ (h.numBins, 1024);
    EXPECT_EQ (h.binSeconds, 0.1);
    EXPECT_FLOAT_EQ (h.power[5], level (5) * level (5));
    EXPECT_EQ (h.peak[5], level (5));

    // At 102.5 s the bins merge, but the open bin is not stored yet.
    feed (*a, 4800, [&] (int64_t) { return level (1024); });
    EXPECT_EQ (h.numBins, 512);
    EXPECT_EQ (h.binSeconds, 0.2);
    for (const int i : { 0, 3, 511 })
    {
        SCOPED_TRACE (i);
        const float p0 = level (2 * i) * level (2 * i), p1 = level (2 * i + 1) * level (2 * i + 1);
        EXPECT_FLOAT_EQ (h.power[i], (p0 + p1) * 0.5f);
        EXPECT_EQ (h.peak[i], std::max (level (2 * i), level (2 * i + 1)));
    }

    // At 102.6 s it is stored at index 512, covering 0.2 s.
    feed (*a, 4799, [&] (int64_t) { return level (1025); });
    EXPECT_EQ (h.numBins, 512);
    a->process (level (1025), level (1025), 2);
    ASSERT_EQ (h.numBins, 513);
    const float p0 = level (1024) * level (1024), p1 = level (1025) * level (1025);
    EXPECT_FLOAT_EQ (h.power[512], (p0 + p1) * 0.5f);
    EXPECT_EQ (h.peak[512], std::max (level (1024), level (1025)));
}

TEST (Analyser, DigitalSilenceBetweenSounds)
{
    struct Row { const char* name; int leading, gap1, gap2, trailing; float gapSilence; };
    const Row rows[] = {
        { "12 blocks", 0, 12, 0, 0, 0.0f },
        { "13 blocks", 0, 13, 0, 0, 0.26f },
        { "two gaps", 0, 13, 20, 0, 0.66f },
        { "start and end", 40, 0, 0, 40, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto a = makeAnalyser();
        feedLevel (*a, row.leading * 960, 0.0f);
        feedLevel (*a, 50 * 960, 0.1f);
        feedLevel (*a, row.gap1 * 960, 0.0f);
        feedLevel (*a, 50 * 960, 0.1f);
        if (row.gap2 > 0)
        {
            feedLevel (*a, row.gap2 * 960, 0.0f);
            feedLevel (*a, 50 * 960, 0.1f);
        }
        feedLevel (*a, row.trailing * 960, 0.0f);
        EXPECT_FLOAT_EQ (a->getMeasurement().gapSilence, row.gapSilence);
    }
}

TEST (Analyser, DigitalSilenceMasksANoiseFloorNearTheLevel)
{
    struct Row { const char* name; double floorDb; int leading; int trailing; int shortGaps; float noise; bool gated; };
    const Row rows[] = {
        { "low floor is kept", -40.0, 25, 0, 0, -40.0f, false },
        { "25 silent blocks at the start mask", -30.0, 25, 0, 0, -100.0f, true },
        { "25 silent blocks at the end mask", -30.0, 0, 25, 0, -100.0f, true },
        { "24 do not", -30.0, 0, 24, 0, -30.0f, false },
        { "gaps of 12 blocks add nothing", -30.0, 13, 0, 2, -30.0f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto a = makeAnalyser();
        feedLevel (*a, row.leading * 960, 0.0f);
        feedLevel (*a, 2 * 48000, dcForDb (row.floorDb));
        for (int g = 0; g < row.shortGaps; ++g)
        {
            feedLevel (*a, 12 * 960, 0.0f);
            feedLevel (*a, 48000, dcForDb (-18.0));
        }
        feedLevel (*a, 3 * 48000, dcForDb (-18.0));
        feedLevel (*a, row.trailing * 960, 0.0f);

        const auto m = a->getMeasurement();
        EXPECT_NEAR (m.rms, -20.0, 1.0);
        EXPECT_NEAR (m.noise, row.noise, 1e-3);
        EXPECT_EQ (m.noiseGated, row.gated);
    }
}

TEST (Analyser, SteadyToneHasNoRoomTone)
{
    struct Row { double seconds; float head, tail; };
    const Row rows[] = { { 10.0, -1.0f, -1.0f }, { 40.0, 30.0f, 30.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.seconds);
        auto a = makeAnalyser();
        feed (*a, (int64_t) (row.seconds * 48000), [] (int64_t i) { return 0.1f * (float) std::sin (0.1309 * (double) i); });
        const auto m = a->getMeasurement();
        EXPECT_EQ (m.head, row.head);
        EXPECT_EQ (m.tail, row.tail);
        EXPECT_FALSE (m.headSilent);
        EXPECT_FALSE (m.tailSilent);
    }
}

TEST (Analyser, RoomToneAtBothEnds)
{
    // Head: digital silence, then room tone at −65 dB, then 10 s of voice; the tail mirrors it.
    struct Row { const char* name; int headSilence, headRoom, tailRoom, tailSilence, openFrames;
                 float head, tail; bool headSilent, tailSilent; };
    const Row rows[] = {
        { "digital silence", 50, 0, 0, 75, 0, 1.0f, 1.5f, true, true },
        { "room tone", 0, 50, 75, 0, 0, 1.0f, 1.5f, false, false },
        { "half silent", 30, 30, 30, 30, 0, 1.2f, 1.2f, true, true },
        { "just under half silent", 29, 31, 31, 29, 0, 1.2f, 1.2f, false, false },
        { "open block", 0, 50, 0, 0, 480, 1.0f, 0.01f, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto a = makeAnalyser();
        feedLevel (*a, row.headSilence * 960, 0.0f);
        feedLevel (*a, row.headRoom * 960, dcForDb (-65.0));
        feedLevel (*a, 10 * 48000, 0.1f);
        feedLevel (*a, row.tailRoom * 960, dcForDb (-65.0));
        feedLevel (*a, row.tailSilence * 960, 0.0f);
        feedLevel (*a, row.openFrames, 0.0f);

        const auto m = a->getMeasurement();
        EXPECT_FLOAT_EQ (m.head, row.head);
        EXPECT_FLOAT_EQ (m.tail, row.tail);
        EXPECT_EQ (m.headSilent, row.headSilent);
        EXPECT_EQ (m.tailSilent, row.tailSilent);
    }
}

TEST (Analyser, ResetForgetsThePreviousPass)
{
    auto a = makeAnalyser (44100.0);
    feed (*a, 44100 * 3, [] (int64_t i) { return i % 5000 == 0 ? 0.95f : 0.05f; }, [] (int64_t) { return -0.2f; });
    ASSERT_GT (a->history.numBins, 0);
    ASSERT_GT (a->history.eventsTotal, 0);

    a->reset();
    EXPECT_EQ (a->framesProcessed, 0);
    EXPECT_EQ (a->sampleRate, 44100.0);
    EXPECT_EQ (a->history.numBins, 0);
    EXPECT_EQ (a->history.numEvents, 0);
    EXPECT_EQ (a->history.eventsTotal, 0);
    EXPECT_EQ (a->history.binSeconds, 0.1);

    const auto empty = a->getMeasurement();
    EXPECT_EQ (empty.peak, -100.0f);
    EXPECT_EQ (empty.truePeak, -100.0f);
    EXPECT_EQ (empty.channels, 0);
    EXPECT_EQ (empty.seconds, 0.0f);

    // A quiet mono pass must not inherit the last pass's peak or its differing channels.
    feedLevel (*a, 44100, 0.01f, 1);
    const auto m = a->getMeasurement();
    EXPECT_FLOAT_EQ (m.peak, -40.0f);
    EXPECT_LT (m.truePeak, -38.0f);
    EXPECT_EQ (m.channels, 1);
    EXPECT_EQ (a->history.eventsTotal, 0);
    EXPECT_EQ (a->history.numBins, 10);

    feedLevel (*a, 10, 0.01f, 2);
    EXPECT_TRUE (a->getMeasurement().sameChannels);
}

TEST (Analyser, GetMeasurementChangesNothing)
{
    auto a = makeAnalyser();
    feed (*a, 100000, [] (int64_t i) { return (float) std::sin (0.05 * (double) i) * (i < 50000 ? 0.5f : 0.001f); });
    const auto first = a->getMeasurement().toFloats();
    EXPECT_EQ (a->getMeasurement().toFloats(), first);
    EXPECT_EQ (a->framesProcessed, 100000);
}
