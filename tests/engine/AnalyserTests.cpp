/*
 * Checks Analyser, which is prepared for a sample rate and then fed stereo or mono frames, one at
 * a time or in blocks. Each call to getMeasurement reads the levels, the noise floor, the room
 * tone at the head and tail, the digital silence between sounds and the channel layout, while
 * history collects a level map of bins and a list of loud events. The first tests fix single rules
 * with hand-built signals: 20 ms blocks, 100 ms windows and 0.1 s bins at the rate, events joining
 * within half a second, storage limits, merging and masking. PlainAnalyser then restates every
 * rule frame by frame in double sums. Random speech-like streams are fed to it and to the fast
 * analyser, frame by frame and in blocks of many lengths, and must match bit for bit with every
 * true-peak vector set and with denormals flushed.
 */
#include "Analyser.h"
#include "ReferenceTruePeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined (__SSE2__)
 #include <xmmintrin.h>
#endif

using namespace Lexameter;

namespace
{

/** Feeds frames [from, to) whose left and right samples come from the given functions of the frame. */
void feed (Analyser& analyser, int64_t frames, const std::function<float (int64_t)>& left,
           const std::function<float (int64_t)>& right = {}, int channels = 2)
{
    // Without a right function the right sample copies the left one. The channel count is passed
    // through, so mono frames still carry a right value for the analyser to ignore.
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

// Amplitude for a level in dB: −20 dB gives 0.1 and −40 dB gives 0.01, so a steady value of
// dcForDb (x) measures x dB.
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
    // 35 s at 48 kHz is past the 30 s that the head and tail scans cover, so that limit is tried
    // on silence too.
    for (const int64_t frames : { int64_t (0), int64_t (1), int64_t (20000), int64_t (48000 * 35) })
    {
        SCOPED_TRACE (frames);
        auto a = makeAnalyser();
        feedLevel (*a, frames, 0.0f);
        const auto m = a->getMeasurement();

        // With no power at all every level reads the −100 sentinel and head and tail read −1 (not
        // found). The length and sample rate are still reported, and the channel count stays 0
        // only when no frame was fed.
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

    // The average is the mean over both channels of the squared samples: (0.5² + 0.25²) / 2 =
    // 0.15625, about −8.06 dB. The noise floor equals it because every 100 ms window has the same
    // mean.
    EXPECT_NEAR (m.rms, 10.0 * std::log10 ((0.25 + 0.0625) * 0.5), 1e-4);
    EXPECT_NEAR (m.peak, 20.0 * std::log10 (0.5), 1e-4);
    EXPECT_GE (m.truePeak, m.peak);
    EXPECT_LT (m.truePeak, m.peak + 1.5f);   // only the onset of the step rings over
    EXPECT_NEAR (m.noise, m.rms, 1e-4);
    EXPECT_EQ (m.channels, 2);
    EXPECT_FALSE (m.sameChannels);

    // A tiny but non-zero peak reads −120 dB.
    auto tiny = makeAnalyser();
    // 1e-7 would be −140 dB, but the peak amplitude is held at no less than 1e-6 before the log,
    // so it reads −120.
    feedLevel (*tiny, 10, 1.0e-7f);
    EXPECT_FLOAT_EQ (tiny->getMeasurement().peak, -120.0f);
}

TEST (Analyser, OneChannelIgnoresRight)
{
    auto a = makeAnalyser();
    // With one channel the right value of 0.9 must affect neither the peak nor the average, nor
    // mark the channels as different.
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
    // One frame short of five full 100 ms windows (4800 frames each at 48 kHz) gives no floor. The
    // next frame completes the fifth window, and 0.01² is −40 dB.
    feedLevel (*a, 5 * 4800 - 1, 0.01f);
    EXPECT_EQ (a->getMeasurement().noise, -100.0f);
    a->process (0.01f, 0.01f, 2);
    EXPECT_NEAR (a->getMeasurement().noise, -40.0f, 1e-4);
}

TEST (Analyser, BlockAndWindowLengthsFollowTheRate)
{
    struct Row { double rate; int block; int window; };
    // Lengths are rounded, with halves going away from zero: 11025 × 0.02 = 220.5 gives 221, and
    // 11025 × 0.1 = 1102.5 gives 1103.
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
        // The last complete block is loud, so the tail is just the open block's 100 frames, 100 /
        // rate seconds.
        EXPECT_FLOAT_EQ (b->getMeasurement().tail, (float) (100.0 / row.rate));
    }
}

TEST (Analyser, EventsJoinWithinHalfASecond)
{
    struct Row { int64_t apart; int events; };
    // Two loud frames join when the second comes at most rate × 0.5 frames after the first, 24000
    // at 48 kHz. A joined event keeps the first time and the larger peak (0.9); one frame more
    // apart makes two events.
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

TEST (Analyser, EventsJoinWithinHalfASecondFromTheLastFrameOfARunInBlocks)
{
    // A run of frames over the threshold, then one more frame over it half a second (24000
    // frames at 48 kHz) or one frame more after the run's last frame; the run starts at every
    // position within four frames and is of every length up to five.
    for (int start = 100; start < 104; ++start)
        for (int length = 1; length <= 5; ++length)
            for (const int64_t apart : { 24000, 24001 })
            {
                SCOPED_TRACE ("run at " + std::to_string (start) + " of " + std::to_string (length) + ", next "
                              + std::to_string (apart) + " after it");
                // The gap is measured from the run's last frame, not its first. 4096-frame calls
                // put block boundaries at different places relative to the run.
                const int64_t next = start + length - 1 + apart;
                std::vector<float> left ((size_t) next + 50, 0.0f);
                for (int i = start; i < start + length; ++i)
                    left[(size_t) i] = 0.8f + 0.01f * (float) (i - start);
                left[(size_t) next] = 0.95f;

                auto a = makeAnalyser();
                for (size_t done = 0; done < left.size(); done += 4096)
                    a->process (left.data() + done, left.data() + done, (int) std::min<size_t> (4096, left.size() - done), 2);

                EXPECT_EQ (a->history.eventsTotal, apart == 24000 ? 1 : 2);
                // A joined event takes the later 0.95. Otherwise the first event keeps the run's
                // largest sample, which is its last one.
                EXPECT_EQ (a->history.eventPeak[0], apart == 24000 ? 0.95f : 0.8f + 0.01f * (float) (length - 1));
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
        // The first zero frame makes the loud frame's index 1, so its event time is 1 / 48000 s.
        a->process (0.0f, 0.0f, row.channels);
        // In stereo the loud value goes to the right channel; in mono it goes to the left and the
        // right 0.1 is ignored. A negative mono value counts by its magnitude.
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
    // Events start every 30000 frames, more than 24000 apart, so each is new. The second loud
    // frame, 1001 frames after the first, joins its event.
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

    // 1024 bins of 4800 frames fill the map at 0.1 s each. The level changes only at bin
    // boundaries, so each stored bin holds one level.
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
    // Blocks are 960 frames. Digital silence counts only in runs of 13 blocks or more between
    // sounds: 13 × 0.02 = 0.26 s, and 13 + 20 blocks give 0.66 s. Silence before the first sound
    // or after the last is never part of gapSilence.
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
    // The floor is masked (−100, noiseGated) when it lies within 15 dB of the average and the
    // digital silence adds up to at least 0.5 s, 25 blocks. A −40 floor against a −20 average is
    // further off, so it is kept. The 12-block gaps are too short to count, and 13 leading blocks
    // give only 0.26 s.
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
    // A steady tone's floor equals its average, so the threshold (floor + 10 dB) is never crossed.
    // Within the first 30 s head and tail stay −1. Once 1500 blocks (30 s) have been scanned
    // without a find, they report 30.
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
    // Head and tail count the blocks before or after the voice: 50 blocks is 1.0 s and 75 blocks
    // is 1.5 s. They are marked silent when at least half of those blocks are digital silence, so
    // 30 of 60 is enough and 29 is not. In the last row the 480 open frames after a loud last
    // block give a tail of 0.01 s.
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

    // reset keeps the prepared rate, empties the history and sets the bin length back to 0.1 s.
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

    // Ten identical stereo frames are the only stereo frames since reset, so the channels count as
    // the same.
    feedLevel (*a, 10, 0.01f, 2);
    EXPECT_TRUE (a->getMeasurement().sameChannels);
}

TEST (Analyser, GetMeasurementChangesNothing)
{
    auto a = makeAnalyser();
    // Loud for the first half and quiet after, so head, tail and the floor all have something to
    // find.
    feed (*a, 100000, [] (int64_t i) { return (float) std::sin (0.05 * (double) i) * (i < 50000 ? 0.5f : 0.001f); });
    const auto first = a->getMeasurement().toFloats();
    EXPECT_EQ (a->getMeasurement().toFloats(), first);
    EXPECT_EQ (a->framesProcessed, 100000);
}

//==============================================================================
// The analyser written out frame by frame in its plainest form, true peak included, to hold
// the fast analyser (frame by frame and in blocks of any length) to exactly the same results.
namespace
{

// Reference analyser that works on one frame at a time, summing power in double. The fast Analyser
// must reproduce its measurement and history bit for bit.
class PlainAnalyser
{
public:
    explicit PlainAnalyser (double rate)
    {
        sampleRate = rate;
        // Each length is at least one frame, so very low rates still complete blocks, windows and
        // bins.
        blockLength = (int) std::max (1.0, std::round (rate * 0.02));
        windowLength = (int) std::max (1.0, std::round (rate * 0.1));
        samplesPerBin = (int64_t) std::max (1.0, std::round (rate * 0.1));
    }

    void process (float left, float right, int numChannels)
    {
        const double l = left, r = right;
        // A frame's power is the mean of both squared channels, or the left squared in mono. The
        // same value feeds every sum below.
        const double p = numChannels >= 2 ? (l * l + r * r) * 0.5 : l * l;
        totalPower = totalPower + p;
        windowPower = windowPower + p;
        ++windowFrames;
        // Each complete window goes into a ring of five means. Once five are held, their largest
        // mean is a candidate, and the floor is the smallest candidate above 1e-9. Quiet stretches
        // at or below −90 dB are therefore skipped, and −1 marks that no floor has been found.
        if (windowFrames == windowLength)
        {
            windowMeans[windowIndex] = windowPower / windowLength;
            windowPower = 0.0;
            windowFrames = 0;
            windowIndex = (windowIndex + 1) % 5;
            windowsStored = std::min (windowsStored + 1, 5);
            if (windowsStored == 5)
            {
                double m = 0.0;
                for (const double mean : windowMeans)
                    m = std::max (m, mean);
                if (m > 1e-9 && (noiseFloorPower < 0.0 || m < noiseFloorPower))
                    noiseFloorPower = m;
            }
        }

        // channels follows the latest frame. channelsDiffer stays set once any stereo frame has
        // differing samples; a NaN never sets it, because its comparison is false.
        channels = numChannels;
        if (numChannels >= 2 && ! channelsDiffer && std::abs (left - right) > 0.0f)
            channelsDiffer = true;

        truePeak.process (left, right, numChannels);

        // std::max keeps its first argument when the comparison fails. A NaN in the right channel
        // therefore leaves the left value, and a NaN framePeak, passed second below, never
        // replaces samplePeak or binPeak.
        const float framePeak = numChannels >= 2 ? std::max (std::abs (left), std::abs (right)) : std::abs (left);
        samplePeak = std::max (samplePeak, framePeak);
        blockPower = blockPower + p;

        binPower = binPower + p;
        binPeak = std::max (binPeak, framePeak);
        ++binFrames;
        // When a bin completes with the map full, the map merges instead of storing, and the bin
        // sums keep running. The open bin then completes at the doubled length and lands at index
        // 512.
        if (binFrames == samplesPerBin)
        {
            if (history.numBins == 1024)
            {
                for (int i = 0; i < 512; ++i)
                {
                    history.power[i] = (history.power[2 * i] + history.power[2 * i + 1]) * 0.5f;
                    history.peak[i] = std::max (history.peak[2 * i], history.peak[2 * i + 1]);
                }
                samplesPerBin *= 2;
                history.binSeconds *= 2.0;
                history.numBins = 512;
            }
            else
            {
                history.power[history.numBins] = (float) (binPower / (double) binFrames);
                history.peak[history.numBins] = binPeak;
                ++history.numBins;
                binPower = 0.0;
                binPeak = 0.0f;
                binFrames = 0;
            }
        }

        // The threshold is strict. A new event needs a first loud frame, or a gap of more than
        // rate × 0.5 frames since the last loud one. Otherwise the frame joins the last event,
        // whose peak is raised only while every event is still stored.
        if (framePeak > 0.70794576f)
        {
            if (lastOverFrame < 0 || framesProcessed - lastOverFrame > (int64_t) (sampleRate * 0.5))
            {
                if (history.numEvents < 64)
                {
                    history.eventSeconds[history.numEvents] = (float) ((double) framesProcessed / sampleRate);
                    history.eventPeak[history.numEvents] = framePeak;
                    ++history.numEvents;
                }
                ++history.eventsTotal;
            }
            else if (history.numEvents > 0 && history.eventsTotal == history.numEvents)
            {
                history.eventPeak[history.numEvents - 1] = std::max (history.eventPeak[history.numEvents - 1], framePeak);
            }
            // Updated on every loud frame, so the half second is measured from the end of a run.
            lastOverFrame = framesProcessed;
        }

        // Incremented after the event logic, so an event's time is its frame's index divided by
        // the rate.
        ++framesProcessed;

        ++blockFrames;
        if (blockFrames == blockLength)
        {
            const double mean = blockPower / blockLength;
            blockPower = 0.0;
            blockFrames = 0;
            // The first 1500 block means (30 s) are kept for the head, and a ring holds the latest
            // 1500 for the tail.
            if (headCount < 1500)
                headBlocks[headCount++] = (float) mean;
            tailBlocks[tailIndex] = (float) mean;
            tailIndex = (tailIndex + 1) % 1500;
            tailCount = std::min (tailCount + 1, 1500);

            // A block under 1e-9 is digital silence. When a run ends, the first run becomes the
            // leading silence, and later runs of 13 or more blocks add to the gaps. A run still
            // open at the end stays in silentRun and counts only toward masking.
            if (mean < 1e-9)
            {
                ++silentRun;
            }
            else
            {
                if (atStart)
                    leadingSilentBlocks = silentRun;
                else if (silentRun >= 13)
                    gapBlocks += silentRun;
                atStart = false;
                silentRun = 0;
            }
        }
    }

    Measurement getMeasurement() const
    {
        Measurement m;
        m.seconds = (float) ((double) framesProcessed / sampleRate);
        m.rms = framesProcessed > 0 && totalPower > 0.0 ? (float) (10.0 * std::log10 (totalPower / (double) framesProcessed)) : -100.0f;
        m.noise = noiseFloorPower > 0.0 ? (float) (10.0 * std::log10 (noiseFloorPower)) : -100.0f;
        m.truePeak = samplePeak > 0.0f && truePeak.maxAbs > 0.0f ? 20.0f * std::log10 (std::max (1.0e-6f, truePeak.maxAbs)) : -100.0f;
        m.peak = samplePeak > 0.0f ? 20.0f * std::log10 (std::max (1.0e-6f, samplePeak)) : -100.0f;
        m.gapSilence = (float) ((double) gapBlocks * 0.02);
        m.channels = channels;
        m.sameChannels = channels >= 2 && ! channelsDiffer;
        m.sampleRate = (float) sampleRate;
        // At or below −99 dB nothing more is judged: gating, head and tail keep Measurement's
        // defaults.
        if (m.rms <= -99.0f)
            return m;

        // Masking adds up the trailing run, the leading run and the counted gaps: 25 blocks of
        // 0.02 s reach the 0.5 s needed.
        if (m.noise > m.rms - 15.0f && (double) (silentRun + leadingSilentBlocks + gapBlocks) * 0.02 >= 0.5)
        {
            m.noise = -100.0f;
            m.noiseGated = true;
        }

        // With no floor the noise reads −100, so its side of the threshold is −90 dB. For a −20 dB
        // average the threshold is max (−50, floor + 10).
        const float thresholdDb = std::max (m.rms - 30.0f, m.noise + 10.0f);
        const double threshold = std::pow (10.0, (double) thresholdDb / 10.0);

        int silent = 0;
        bool found = false;
        for (int i = 0; i < headCount && ! found; ++i)
        {
            // The head is the time of the first block over the threshold. It is marked silent when
            // at least half of the blocks before it are digital silence.
            if ((double) headBlocks[i] > threshold)
            {
                m.head = (float) (i * 0.02);
                m.headSilent = i > 0 && 2 * silent >= i;
                found = true;
            }
            else if ((double) headBlocks[i] < 1e-9)
            {
                ++silent;
            }
        }
        // Without a find, 30 s is reported only once all 1500 head blocks are filled; a shorter
        // stream keeps the default.
        if (! found && headCount == 1500)
            m.head = 30.0f;

        silent = 0;
        for (int j = 0; j < tailCount; ++j)
        {
            // Walks the ring from the newest block back. j stays under 1500, so adding 1500 keeps
            // the index non-negative.
            const float power = tailBlocks[(tailIndex - 1 - j + 1500) % 1500];
            if ((double) power > threshold)
            {
                // The open block's frames count toward the tail before the j complete blocks after
                // the sound.
                m.tail = (float) ((double) blockFrames / sampleRate + j * 0.02);
                m.tailSilent = j > 0 && 2 * silent >= j;
                return m;
            }
            if ((double) power < 1e-9)
                ++silent;
        }
        if (tailCount == 1500)
            m.tail = 30.0f;
        return m;
    }

    // Public so that expectSame can compare them with the fast analyser's.
    History history;
    int64_t framesProcessed = 0;

private:
    test::ReferenceTruePeak truePeak;

    double sampleRate;
    int blockLength, windowLength;
    double totalPower = 0.0, windowPower = 0.0, blockPower = 0.0, binPower = 0.0, noiseFloorPower = -1.0;
    int windowFrames = 0, windowsStored = 0, windowIndex = 0;
    double windowMeans[5] {};
    float samplePeak = 0.0f, binPeak = 0.0f;
    int blockFrames = 0, headCount = 0, tailCount = 0, tailIndex = 0, silentRun = 0, channels = 0;
    // Only the entries below headCount and tailCount are ever read.
    float headBlocks[1500], tailBlocks[1500];
    bool atStart = true, channelsDiffer = false;
    // lastOverFrame of −1 means no frame has gone over the event threshold yet.
    int64_t gapBlocks = 0, leadingSilentBlocks = 0, binFrames = 0, samplesPerBin, lastOverFrame = -1;
};

struct Stream
{
    std::vector<float> left, right;
    // The right samples are kept for mono frames too; the plain analyser receives them and must
    // ignore them.
    std::vector<int> channels;     // per frame
};

// Compares bit patterns, so two identical NaNs match while 0 and −0 differ.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** Every field of the measurement and of the history, bit for bit (entries past the counts included). */
void expectSame (const Measurement& fast, const History& fastHistory, int64_t fastFrames,
                 const PlainAnalyser& plain, const std::string& where)
{
    SCOPED_TRACE (where);
    const auto a = fast.toFloats(), b = plain.getMeasurement().toFloats();
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE (sameBits (a[i], b[i])) << "field " << i << ": " << a[i] << " vs " << b[i];

    const auto& h = plain.history;
    EXPECT_EQ (fastFrames, plain.framesProcessed);
    EXPECT_EQ (fastHistory.numBins, h.numBins);
    EXPECT_EQ (fastHistory.binSeconds, h.binSeconds);
    EXPECT_EQ (fastHistory.numEvents, h.numEvents);
    EXPECT_EQ (fastHistory.eventsTotal, h.eventsTotal);
    // Whole arrays are compared, including entries past the counts, so stale values left by
    // merging must match too.
    EXPECT_EQ (std::memcmp (fastHistory.power, h.power, sizeof (h.power)), 0);
    EXPECT_EQ (std::memcmp (fastHistory.peak, h.peak, sizeof (h.peak)), 0);
    EXPECT_EQ (std::memcmp (fastHistory.eventSeconds, h.eventSeconds, sizeof (h.eventSeconds)), 0);
    EXPECT_EQ (std::memcmp (fastHistory.eventPeak, h.eventPeak, sizeof (h.eventPeak)), 0);
}

/** Feeds the stream to the plain analyser frame by frame and to the fast one frame by frame and
    in blocks of the given lengths (in turn, the channel count changing only between blocks),
    comparing everything after every few blocks and at the end. */
void expectSameAsPlain (const Stream& s, double rate, const std::vector<int>& blockLengths)
{
    PlainAnalyser plain (rate);
    auto byFrame = makeAnalyser (rate);
    auto byBlock = makeAnalyser (rate);

    const auto total = (int64_t) s.left.size();
    int64_t position = 0;
    size_t turn = 0;
    while (position < total)
    {
        // A block ends early where the channel count changes.
        int64_t n = std::min<int64_t> (blockLengths[turn % blockLengths.size()], total - position);
        const int ch = s.channels[(size_t) position];
        for (int64_t i = 1; i < n; ++i)
            if (s.channels[(size_t) (position + i)] != ch)
            {
                n = i;
                break;
            }

        for (int64_t i = position; i < position + n; ++i)
        {
            plain.process (s.left[(size_t) i], s.right[(size_t) i], ch);
            // The frame-by-frame analyser gets the left sample as its right in mono, and the block
            // call gets no right pointer at all. Both must match the plain analyser, which gets
            // the real right samples.
            byFrame->process (s.left[(size_t) i], ch == 2 ? s.right[(size_t) i] : s.left[(size_t) i], ch);
        }
        byBlock->process (s.left.data() + position, ch == 2 ? s.right.data() + position : nullptr, (int) n, ch);
        position += n;

        // Comparing every 37th block and at the end catches a mismatch near where it begins. After
        // the first failure the remaining stream is skipped.
        if (++turn % 37 == 0 || position == total)
        {
            const auto where = "after frame " + std::to_string (position);
            expectSame (byFrame->getMeasurement(), byFrame->history, byFrame->framesProcessed, plain, where + " frame by frame");
            expectSame (byBlock->getMeasurement(), byBlock->history, byBlock->framesProcessed, plain, where + " in blocks");
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

/** Speech-like material: noise under a slow random envelope, with runs of digital silence of
    random lengths, loud bursts over −3 dBFS at random spacings,
    stretches of identical channels, and the channel count changing now and then. */
Stream makeStream (uint32_t seed, int64_t frames, double rate, float loudness, bool channelChanges)
{
    // Seeded, so every run and every vector set sees the same stream.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick (0, 99);
    Stream s;
    s.left.resize ((size_t) frames);
    s.right.resize ((size_t) frames);
    s.channels.resize ((size_t) frames);

    const auto block = (int64_t) std::round (rate * 0.02);
    float envelope = 0.1f;
    int channels = 2;
    for (int64_t i = 0; i < frames;)
    {
        const int kind = pick (rng);
        // Segment lengths are 1 to 30 blocks, plus or minus up to 18 frames, so segments start
        // both on and off block boundaries; the length is at least 1 and stops at the end of the
        // stream.
        int64_t length = block * (1 + pick (rng) % 30) + pick (rng) % 37 - 18;
        length = std::max<int64_t> (1, std::min (length, frames - i));
        if (channelChanges && pick (rng) < 10)
            channels = 3 - channels;

        for (int64_t k = 0; k < length; ++k, ++i)
        {
            float l = 0.0f, r = 0.0f;
            // From the pick of 0 to 99: 15 in 100 segments are digital silence, 10 bursts, 10
            // identical quiet channels and the rest enveloped noise.
            if (kind < 15)
            {
                // digital silence
            }
            else if (kind < 25)
            {
                // a burst over the event threshold
                const float peak = 0.72f + 0.27f * std::abs (u (rng));
                // Within a burst, every fifth left sample and every seventh right sample carries
                // the peak, the left one with a random sign.
                l = k % 5 == 0 ? peak * (u (rng) < 0 ? -1.0f : 1.0f) : u (rng) * 0.3f;
                r = k % 7 == 0 ? peak : u (rng) * 0.3f;
            }
            else if (kind < 35)
            {
                // identical channels near the noise floor
                l = r = u (rng) * 1.0e-3f;
            }
            else
            {
                // A slow random walk of the envelope, held between 1e-4 and 0.5.
                envelope = std::clamp (envelope * (1.0f + 0.001f * u (rng)), 1.0e-4f, 0.5f);
                l = u (rng) * envelope * loudness;
                r = u (rng) * envelope * loudness;
            }
            s.left[(size_t) i] = l;
            s.right[(size_t) i] = r;
            s.channels[(size_t) i] = channels;
        }
    }
    return s;
}

} // namespace

TEST (Analyser, BlocksAndFramesGiveThePlainResultsBitForBit)
{
    // Lengths of 1 and 2, odd lengths and lengths just around 16, 32, 64, 256 and 4096 frames.
    const std::vector<int> odd { 1, 7, 4097, 63, 64, 65, 257, 1000, 2, 4096, 17, 47, 16, 33 };

    struct Row { const char* name; uint32_t seed; double rate; int64_t frames; float loudness; bool channelChanges; std::vector<int> blocks; };
    const Row rows[] = {
        { "speech, stereo, odd blocks", 1, 44100.0, 44100 * 8, 1.0f, false, odd },
        { "channel count changing", 2, 48000.0, 48000 * 6, 1.0f, true, odd },
        { "one frame at a time", 3, 8000.0, 8000 * 4, 1.0f, true, { 1 } },
        { "large blocks", 4, 44100.0, 44100 * 6, 2.0f, false, { 16384 } },
        { "quiet", 5, 22050.0, 22050 * 6, 1.0e-3f, true, { 4097, 7 } },
        // 20 ms blocks of 1 frame at 50 Hz and 100 ms windows of 5: every boundary, all the time
        { "tiny rate", 6, 50.0, 6000, 1.0f, true, { 1, 7, 3, 4097 } },
        // 1 kHz: 100-frame bins fill and merge twice
        { "bins merging", 7, 1000.0, 1000 * 400, 1.0f, true, { 4097, 255, 1, 20 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        expectSameAsPlain (makeStream (row.seed, row.frames, row.rate, row.loudness, row.channelChanges), row.rate, row.blocks);
    }
}

TEST (Analyser, BlocksAndFramesGiveThePlainResultsAroundValuesThatAreNotNumbers)
{
    auto s = makeStream (11, 48000 * 3, 48000.0, 1.0f, false);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // a value that is not a number in one channel must not hide the other channel's peaks
    for (const int64_t i : { 30000, 30020, 60000, 90001 })
        s.right[(size_t) i] = nan;
    // Loud samples sit next to the NaNs, so a NaN in one channel is tested against peaks in the
    // other.
    s.left[30010] = 0.95f;
    s.left[60004] = nan;
    s.right[60010] = 0.99f;
    expectSameAsPlain (s, 48000.0, { 4097, 7, 1 });

    // An infinite left sample turns the power sums infinite from that frame on.
    s.left[120000] = inf;
    expectSameAsPlain (s, 48000.0, { 513 });
}

TEST (Analyser, EveryVectorSetOfTheTruePeakFilterGivesThePlainResults)
{
    using VectorSet = TruePeakDetector::VectorSet;
    struct NamedSet { VectorSet set; const char* name; };
    for (const auto& s : { NamedSet { VectorSet::plain, "plain" }, NamedSet { VectorSet::sse2, "SSE2" }, NamedSet { VectorSet::avx, "AVX" } })
    {
        // A vector set the CPU cannot run is skipped.
        if (! TruePeakKernels::canRun (s.set))
            continue;

        SCOPED_TRACE (s.name);
        TruePeakDetector::setDefaultVectorSet (s.set);

        // speech-like material, then loud dense noise in which few frames can be settled by bounds
        expectSameAsPlain (makeStream (21, 44100 * 4, 44100.0, 1.0f, true), 44100.0, { 4097, 7, 16384, 63 });
        expectSameAsPlain (makeStream (22, 48000 * 3, 48000.0, 8.0f, false), 48000.0, { 16384, 1, 300 });
    }
    // Restores the widest vector set for the tests that follow.
    TruePeakDetector::setDefaultVectorSet (TruePeakKernels::getWidest());
}

#if defined (__SSE2__)
TEST (Analyser, BlocksAndFramesGiveThePlainResultsWithDenormalsFlushed)
{
    // The audio thread runs with denormals flushed to zero.
    const auto saved = _mm_getcsr();
    // Sets the flags that flush denormals, and restores the saved state after the comparison.
    _mm_setcsr (saved | 0x8040);

    auto s = makeStream (12, 44100 * 3, 44100.0, 1.0f, true);
    // Every third left sample is scaled into the denormal range, so flushing actually changes
    // those values.
    for (size_t i = 0; i < s.left.size(); i += 3)
        s.left[i] *= 1.0e-37f;
    expectSameAsPlain (s, 44100.0, { 4097, 7, 64 });

    _mm_setcsr (saved);
}
#endif

//==============================================================================
namespace
{

/** Feeds frames of one constant value to both channels through the block interface. */
void feedBlocks (Analyser& analyser, int64_t frames, float value)
{
    // Feeds up to 4096 frames per call, with the same buffer for both channels.
    std::vector<float> block (4096, value);
    for (int64_t done = 0; done < frames;)
    {
        const int n = (int) std::min<int64_t> ((int64_t) block.size(), frames - done);
        analyser.process (block.data(), block.data(), n, 2);
        done += n;
    }
}

} // namespace

TEST (Analyser, NothingIsJudgedAtOrBelowMinus99Db)
{
    // Every block lies below −90 dB: if judged, the stream's digital silence masks the missing floor.
    struct Row { double db; bool gated; };
    // −120 and −99.5 return before any judgement, so they are not gated. −98.5 is judged: every
    // block is under 1e-9, so the whole 2 s is one trailing silent run, the floor stays −100, and
    // −100 is within 15 dB of −98.5, which gates it. The −90 threshold is never crossed, so head
    // and tail stay −1.
    const Row rows[] = { { -120.0, false }, { -99.5, false }, { -98.5, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.db);
        auto a = makeAnalyser();
        feedBlocks (*a, 2 * 48000, dcForDb (row.db));
        const auto m = a->getMeasurement();
        EXPECT_NEAR (m.rms, row.db, 1e-3);
        EXPECT_EQ (m.noise, -100.0f);
        EXPECT_EQ (m.noiseGated, row.gated);
        EXPECT_EQ (m.head, -1.0f);
        EXPECT_EQ (m.tail, -1.0f);
    }
}

TEST (Analyser, RoomToneThresholdTakesMinus90WithoutAFloor)
{
    // A quiet stream whose level minus 30 dB lies under −90 dB: blocks at −93 dB are below the
    // threshold only through its noise side, which is −90 dB when there is no floor (too short
    // for one, or masked by digital silence).
    struct Row { const char* name; int silentBlocks, quietBlocks, loudBlocks; bool gated; float head; };
    // 20 blocks are only four windows, too few for a floor, and the head is 5 × 0.02 = 0.1 s. With
    // 25 silent blocks in front, the 30 blocks under 1e-9 mask the −64 floor, which sits within 15
    // dB of the average, and the head is 0.6 s.
    const Row rows[] = {
        { "no floor yet", 0, 5, 15, false, 0.1f },
        { "masked floor", 25, 5, 50, true, 0.6f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto a = makeAnalyser();
        feedBlocks (*a, row.silentBlocks * 960, 0.0f);
        feedBlocks (*a, row.quietBlocks * 960, dcForDb (-93.0));
        feedBlocks (*a, row.loudBlocks * 960, dcForDb (-64.0));

        const auto m = a->getMeasurement();
        ASSERT_LT (m.rms - 30.0f, -93.0f);
        EXPECT_EQ (m.noise, -100.0f);
        EXPECT_EQ (m.noiseGated, row.gated);
        EXPECT_FLOAT_EQ (m.head, row.head);
        EXPECT_TRUE (m.headSilent);          // the −93 dB blocks are digital silence
        EXPECT_EQ (m.tail, 0.0f);
        EXPECT_FALSE (m.tailSilent);
    }
}

TEST (Analyser, NoiseFloorSkipsStretchesBelowMinus90Db)
{
    // Five windows of mean power 0.8e−9 (each: two blocks at 2e−9, three silent blocks, so no
    // silent run reaches 13 blocks) are not a candidate; the floor is the louder stretch after them.
    auto a = makeAnalyser();
    const auto quiet = (float) std::sqrt (2.0e-9);
    for (int w = 0; w < 5; ++w)
    {
        feedBlocks (*a, 2 * 960, quiet);
        feedBlocks (*a, 3 * 960, 0.0f);
    }
    // These full windows give a candidate of 1e-4, −40 dB, the only one above 1e-9.
    feedBlocks (*a, 48000, 0.01f);

    const auto m = a->getMeasurement();
    EXPECT_NEAR (m.noise, -40.0f, 1e-4);
    EXPECT_FALSE (m.noiseGated);
}

TEST (Analyser, MaskingSumsEveryKindOfDigitalSilence)
{
    // Level about −20 dB, floor −30 dB. A leading run starts with one loud block after it, so the
    // windows around the run's end hold no stretch quieter than the floor.
    struct Row { const char* name; int leading; std::vector<int> gaps; bool gated; };
    // At 0.02 s per block, masking needs 25 blocks in all: 24 is not enough, while 25, 13 + 13 and
    // 12 + 13 are. 11 + 13 is one block short.
    const Row rows[] = {
        { "0.48 s at the start", 24, {}, false },
        { "0.5 s at the start", 25, {}, true },
        { "two gaps of 13 blocks", 0, { 13, 13 }, true },
        { "12 at the start and a gap of 13", 12, { 13 }, true },
        { "11 at the start and a gap of 13", 11, { 13 }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto a = makeAnalyser();
        feedBlocks (*a, row.leading * 960, 0.0f);
        feedBlocks (*a, 960, dcForDb (-18.0));
        feedBlocks (*a, 2 * 48000, dcForDb (-30.0));
        for (const int gap : row.gaps)
        {
            feedBlocks (*a, 48000, dcForDb (-18.0));
            feedBlocks (*a, gap * 960, 0.0f);
        }
        feedBlocks (*a, 3 * 48000, dcForDb (-18.0));

        const auto m = a->getMeasurement();
        EXPECT_NEAR (m.rms, -20.0, 1.0);
        EXPECT_EQ (m.noiseGated, row.gated);
        EXPECT_NEAR (m.noise, row.gated ? -100.0 : -30.0, 1e-3);
    }
}

TEST (Analyser, LengthsAtLowRatesAreAtLeastOneFrame)
{
    // At 4 Hz a 20 ms block, a 100 ms window and a 0.1 s bin all round to 0 frames; each is 1.
    auto a = makeAnalyser (4.0);
    // Four frames are only four windows. The fifth frame completes the fifth and gives the −40 dB
    // floor.
    feedBlocks (*a, 4, 0.01f);
    EXPECT_EQ (a->getMeasurement().noise, -100.0f);
    feedBlocks (*a, 1, 0.01f);
    feedBlocks (*a, 1, 0.5f);
    feedBlocks (*a, 2, 0.0f);

    // Floor −40 dB from the first five windows; the loud frame is block 5, two silent blocks follow.
    const auto m = a->getMeasurement();
    EXPECT_NEAR (m.noise, -40.0f, 1e-4);
    // The loud frame is block 5, so the head is 5 × 0.02 = 0.1 s. Nothing before it is silent. The
    // two silent blocks after it give a tail of 0.04 s, marked silent since 2 of 2 are silence.
    EXPECT_FLOAT_EQ (m.head, 0.1f);
    EXPECT_FALSE (m.headSilent);
    EXPECT_FLOAT_EQ (m.tail, 0.04f);
    EXPECT_TRUE (m.tailSilent);
    // Each of the 8 frames is a bin of its own, and bin 5 holds the loud frame's 0.5² = 0.25.
    EXPECT_EQ (a->history.numBins, 8);
    EXPECT_EQ (a->history.power[5], 0.25f);
}

TEST (Analyser, ConstructedAnalyserMeasuresAt48000Hz)
{
    // Never prepared, yet it must measure like an analyser prepared at 48 kHz. 2 s give 20 bins of
    // 0.1 s.
    Analyser constructed;
    auto prepared = makeAnalyser (48000.0);
    const auto s = makeStream (41, 48000 * 2, 48000.0, 1.0f, false);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        constructed.process (s.left[i], s.right[i], 2);
        prepared->process (s.left[i], s.right[i], 2);
    }

    EXPECT_EQ (constructed.sampleRate, 48000.0);
    EXPECT_EQ (constructed.getMeasurement().toFloats(), prepared->getMeasurement().toFloats());
    EXPECT_EQ (constructed.history.numBins, 20);
    EXPECT_EQ (std::memcmp (constructed.history.power, prepared->history.power, sizeof (History::power)), 0);
}

TEST (Analyser, EventsBeyondSixtyFourAreCountedOnly)
{
    auto a = makeAnalyser();
    for (int e = 0; e < 100; ++e)
    {
        // Each loud frame is 24001 frames after the previous one, one more than the half second,
        // so all 100 are separate events.
        feedBlocks (*a, 1, 0.9f);
        feedBlocks (*a, 24000, 0.0f);
    }
    EXPECT_EQ (a->history.numEvents, 64);
    EXPECT_EQ (a->history.eventsTotal, 100);
    EXPECT_EQ (a->history.eventSeconds[63], (float) (63.0 * 24001.0 / 48000.0));
}

TEST (Analyser, HeadAndTailLookOnlyThirtySecondsIn)
{
    // Room tone at −70 dB with voice at −20 dB in blocks [voiceFrom, voiceTo) of a stream of
    // totalBlocks; the threshold lies at −60 dB.
    struct Row { int voiceFrom, voiceTo, totalBlocks; float head, tail; };
    // Voice at block 1499 is the last head block, giving 29.98 s; at 1500 it falls outside the
    // head, giving 30. The tail ring holds the last 1500 of 1600 blocks, so block 100 is its
    // oldest: voice ending there gives 29.98 s, and voice ending before it gives 30. The 150
    // blocks after the voice give the 3.0 s tails.
    const Row rows[] = {
        { 1499, 1600, 1750, 29.98f, 3.0f },   // the last head block holds the voice
        { 1500, 1600, 1750, 30.0f, 3.0f },    // just past the head blocks
        { 0, 101, 1600, 0.0f, 29.98f },       // the oldest block of the tail ring holds the voice
        { 0, 100, 1600, 0.0f, 30.0f },        // just before the ring
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.voiceFrom << " to " << row.voiceTo);
        auto a = makeAnalyser();
        feedBlocks (*a, row.voiceFrom * 960, dcForDb (-70.0));
        feedBlocks (*a, (row.voiceTo - row.voiceFrom) * 960, dcForDb (-20.0));
        feedBlocks (*a, (row.totalBlocks - row.voiceTo) * 960, dcForDb (-70.0));

        const auto m = a->getMeasurement();
        ASSERT_NEAR (std::max (m.rms - 30.0f, m.noise + 10.0f), -60.0f, 4.0f);
        EXPECT_FLOAT_EQ (m.head, row.head);
        EXPECT_FLOAT_EQ (m.tail, row.tail);
        EXPECT_FALSE (m.headSilent);
        EXPECT_FALSE (m.tailSilent);
    }
}
