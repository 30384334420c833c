/*
 * Tests LevelMeter on its own and through ProcessorHarness. The tests cover: the meter block
 * length for each sample rate; RMS over eight blocks and peak over forty; the peak hold; floors
 * for silence and faint input; the activity window on a wrapping millisecond counter; identical
 * readings for any split of the input; and how hold-reset requests, new passes and prepareToPlay
 * affect the published readings. Readings change only when a meter block completes, which several
 * checks rely on.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Lexameter::LevelMeter;
using Lexameter::test::ProcessorHarness;

namespace
{
    // Allowed error in dB when readings are compared with closed-form values.
    constexpr float tolerance = 0.01f;

    // Each call starts the sine at phase 0. At 48 kHz a 1 kHz sine has 48 samples per cycle, so a
    // 2400-sample block holds whole cycles and has a mean square of exactly amplitude² / 2.
    std::vector<float> sineBlock (int n, float amplitude, double rate = 48000.0)
    {
        std::vector<float> v ((size_t) n);

        for (int i = 0; i < n; ++i)
            v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);

        return v;
    }

    // Converts amplitude to dB: 0.5 gives about −6.02 and 0.5 / √2 about −9.03.
    float db (double amplitude)     { return (float) (20.0 * std::log10 (amplitude)); }
}

TEST (LevelMeter, ReadingsBeforeAnyAudio)
{
    ProcessorHarness h;
    const auto r = h.processor.getMeterReadings();

    for (int c = 0; c < 2; ++c)
    {
        // −100 dB is what every reading shows before anything has been measured.
        EXPECT_EQ (r.rmsDb[c], -100.0f);
        EXPECT_EQ (r.peakDb[c], -100.0f);
        EXPECT_EQ (r.holdDb[c], -100.0f);
    }

    EXPECT_EQ (r.numChannels, 0);
    EXPECT_FALSE (r.active);
}

TEST (LevelMeter, MeterBlockIsFiftyMillisecondsRoundedHalfAway)
{
    struct Case { double rate; int length; };
    // 50 ms of samples, rounded half away from zero and at least 1. For example, 11025 gives
    // 551.25 → 551, 22050 gives 1102.5 → 1103, 10 Hz gives 0.5 → 1, and 1 Hz gives 0.05, which is
    // raised to 1.
    const Case cases[] { { 48000.0, 2400 }, { 44100.0, 2205 }, { 11025.0, 551 }, { 22050.0, 1103 }, { 10.0, 1 }, { 1.0, 1 } };

    for (const auto& c : cases)
    {
        LevelMeter meter;
        // A fresh meter assumes 2400 samples until prepare is called.
        EXPECT_EQ (meter.getBlockLength(), 2400);
        meter.prepare (c.rate);
        EXPECT_EQ (meter.getBlockLength(), c.length) << c.rate;
    }

    // Through the processor: at 44.1 kHz the readings change only once 2205 samples are in.
    ProcessorHarness h (44100.0);
    // 2204 samples leave the first meter block one sample short, so nothing is published yet.
    h.block (2204, false, 0, false, 0.5f);
    EXPECT_EQ (h.processor.getMeterReadings().rmsDb[0], -100.0f);
    h.block (1, false, 0, false, 0.5f);
    // The completing sample publishes the half-amplitude sine, which is above −30 dB even with
    // seven empty RMS slots.
    EXPECT_GT (h.processor.getMeterReadings().rmsDb[0], -30.0f);
}

TEST (LevelMeter, RmsOverFourHundredAndPeakOverTwoThousandMilliseconds)
{
    LevelMeter meter;
    meter.prepare (48000.0);
    const auto loudLeft = sineBlock (2400, 0.5f);
    const auto loudRight = sineBlock (2400, 0.25f);

    // One meter block: the RMS averages over eight slots, seven still empty.
    meter.process (loudLeft.data(), loudRight.data(), 2400, 2, 1000);
    auto r = meter.getReadings (1000);
    // Dividing the mean square by 8 lowers the sine's level by 10·log10 8 ≈ 9.03 dB.
    EXPECT_NEAR (r.rmsDb[0], db (0.5 / std::sqrt (2.0)) - 10.0f * std::log10 (8.0f), tolerance);

    // Seven more blocks fill all eight slots, so the RMS becomes the sine's own level.
    for (int b = 0; b < 7; ++b)
        meter.process (loudLeft.data(), loudRight.data(), 2400, 2, 1000);

    r = meter.getReadings (1000);
    EXPECT_NEAR (r.rmsDb[0], db (0.5 / std::sqrt (2.0)), tolerance);
    EXPECT_NEAR (r.rmsDb[1], db (0.25 / std::sqrt (2.0)), tolerance);
    EXPECT_NEAR (r.peakDb[0], db (0.5), tolerance);
    EXPECT_NEAR (r.peakDb[1], db (0.25), tolerance);
    EXPECT_NEAR (r.holdDb[0], db (0.5), tolerance);
    EXPECT_EQ (r.numChannels, 2);

    // Quiet for 8 meter blocks: the RMS has forgotten the loud part, the peak not yet.
    const auto quiet = sineBlock (2400, 0.01f);

    for (int b = 0; b < 8; ++b)
        meter.process (quiet.data(), quiet.data(), 2400, 2, 1000);

    r = meter.getReadings (1000);
    EXPECT_NEAR (r.rmsDb[0], db (0.01 / std::sqrt (2.0)), tolerance);
    EXPECT_NEAR (r.peakDb[0], db (0.5), tolerance);

    // 40 quiet blocks in all: the peak follows, the hold stays.
    for (int b = 0; b < 32; ++b)
        meter.process (quiet.data(), quiet.data(), 2400, 2, 1000);

    // After 40 quiet blocks the whole 2000 ms peak window is quiet, but the hold keeps the loudest
    // peak since its last reset.
    r = meter.getReadings (1000);
    EXPECT_NEAR (r.peakDb[0], db (0.01), tolerance);
    EXPECT_NEAR (r.holdDb[0], db (0.5), tolerance);
}

TEST (LevelMeter, PeaksBelowAMillionthReadAtTheirFloorButTheRmsHasNone)
{
    LevelMeter meter;
    // This meter is never prepared, so the default 2400-sample block applies.
    const std::vector<float> faint (2400, 1.0e-7f);
    meter.process (faint.data(), faint.data(), 2400, 2, 1000);
    const auto r = meter.getReadings (1000);

    const auto meanSquare = (double) 1.0e-7f * (double) 1.0e-7f;
    // The RMS is spread over eight slots and has no floor, so 1e−7 gives about −140 − 9.03 ≈ −149
    // dB.
    EXPECT_NEAR (r.rmsDb[0], 10.0 * std::log10 (meanSquare * 0.125), tolerance);
    EXPECT_LT (r.rmsDb[0], -140.0f);
    // A peak of 1e−7 would be −140 dB but reads at the −120 dB floor, and so does the hold.
    EXPECT_NEAR (r.peakDb[0], -120.0f, tolerance);
    EXPECT_NEAR (r.holdDb[1], -120.0f, tolerance);
}

TEST (LevelMeter, SplitBlocksGiveTheSameReadingsAsWholeOnes)
{
    LevelMeter whole, split;
    const auto x = sineBlock (48000, 0.3f);
    whole.process (x.data(), x.data(), 48000, 2, 5);

    for (int start = 0; start < 48000;)
    {
        // Block sizes run from 1 to 3001, scattered by the multiplier and capped by what is left,
        // so meter blocks are cut at many points.
        const auto n = std::min (48000 - start, 1 + (start * 7919) % 3001);
        split.process (x.data() + start, x.data() + start, n, 2, 5);
        start += n;
    }

    const auto a = whole.getReadings (5);
    const auto b = split.getReadings (5);
    // The readings are compared exactly, so splitting must give bit-identical results.
    EXPECT_EQ (a.rmsDb[0], b.rmsDb[0]);
    EXPECT_EQ (a.peakDb[1], b.peakDb[1]);
    EXPECT_EQ (a.holdDb[0], b.holdDb[0]);
}

TEST (LevelMeter, ActiveForThreeHundredMillisecondsAfterABlockAcrossTheCounterWrap)
{
    struct Case { uint32_t at, now; bool active; };
    // A reading is active while now − at, taken in wrapping 32-bit arithmetic, is below 300. Thus
    // 0x10 − 0xffffff00 = 272 is active, and 0x2c − 0xffffff00 = 300 is not.
    const Case cases[] { { 1000, 1000, true }, { 1000, 1299, true }, { 1000, 1300, false },
                         { 0xffffff00u, 0x10u, true }, { 0xffffff00u, 0x2cu, false } };

    for (const auto& c : cases)
    {
        LevelMeter meter;
        const float silence[4] {};
        // Four silent samples make the meter active and set one channel, but they complete no
        // meter block, so the RMS stays at −100.
        meter.process (silence, silence, 4, 1, c.at);
        const auto r = meter.getReadings (c.now);
        EXPECT_EQ (r.active, c.active) << c.at << " " << c.now;
        EXPECT_EQ (r.numChannels, 1);
        EXPECT_EQ (r.rmsDb[0], -100.0f);
    }
}

TEST (LevelMeter, HoldResetWaitsForABlockWithInputChannels)
{
    ProcessorHarness h;
    h.block (2400, false, 0, false, 0.8f);
    ASSERT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.8), 0.05f);

    h.processor.peakHoldResetRequested = true;
    juce::AudioBuffer<float> none (0, 2400);
    // A buffer with no channels leaves the request pending and the hold unchanged.
    h.processor.processBlock (none, h.midi);
    EXPECT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.8), 0.05f);
    EXPECT_TRUE (h.processor.peakHoldResetRequested.load());

    // A short block with input: the hold is cleared and reads −100 until a meter block completes.
    h.block (100, false, 0, false, 0.1f);
    EXPECT_FALSE (h.processor.peakHoldResetRequested.load());
    EXPECT_EQ (h.processor.getMeterReadings().holdDb[0], -100.0f);
    // Only the hold is cleared; the peak window still holds the loud block.
    EXPECT_NEAR (h.processor.getMeterReadings().peakDb[0], db (0.8), 0.05f);

    // 2300 more samples complete the 2400-sample meter block, which publishes a new hold from the
    // 0.1 sine.
    h.block (2300, false, 0, false, 0.1f);
    EXPECT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.1), 0.05f);
}

TEST (LevelMeter, HoldRestartsWithEveryPass)
{
    ProcessorHarness h;
    h.block (2400, false, 0, false, 0.9f);
    ASSERT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.9), 0.05f);

    // The starting block still publishes the old hold; the next computation shows the new one.
    h.block (2400, true, 0, false, 0.2f);
    EXPECT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.9), 0.05f);
    h.block (2400, true, 2400, false, 0.2f);
    EXPECT_NEAR (h.processor.getMeterReadings().holdDb[0], db (0.2), 0.05f);
}

TEST (LevelMeter, PrepareKeepsThePublishedReadingsButEmptiesTheRings)
{
    ProcessorHarness h;

    // Eight blocks fill every RMS slot.
    for (int b = 0; b < 8; ++b)
        h.block (2400, false, 0, false, 0.5f);

    const auto before = h.processor.getMeterReadings();
    // Re-preparing at the same rate keeps the published levels and the channel count.
    h.processor.prepareToPlay (48000.0, 2400);
    const auto after = h.processor.getMeterReadings();
    EXPECT_EQ (after.rmsDb[0], before.rmsDb[0]);
    EXPECT_EQ (after.holdDb[1], before.holdDb[1]);
    EXPECT_EQ (after.numChannels, 2);

    h.block (2400, false, 0, false, 0.5f);
    // After re-preparing, only one of the eight RMS slots holds audio, so the reading drops by
    // about 9.03 dB.
    EXPECT_NEAR (h.processor.getMeterReadings().rmsDb[0], before.rmsDb[0] - 10.0f * std::log10 (8.0f), tolerance);
}
