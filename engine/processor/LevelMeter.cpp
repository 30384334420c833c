/*
 * Meters up to two channels in 50 ms meter blocks. process() splits each host block at meter-block
 * boundaries. completeBlock() stores each finished block's mean square and peak in rings and
 * raises the hold. publish() turns the rings into dB values in atomics. getReadings() reads those
 * atomics from any thread, each value separately.
 */
#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Lexameter
{

namespace
{
    float peakToDb (float magnitude) noexcept
    {
        // Zero reads as -100 dB. For example, 0.5 gives 20·log10(0.5) ≈ -6.02 dB.
        return magnitude > 0.0f ? 20.0f * std::log10 (std::max (magnitude, 0.000001f)) : -100.0f;
    }
}

void LevelMeter::prepare (double sampleRate) noexcept
{
    // At 48 kHz this gives round(2400.0) = 2400 samples. The floor of 1 keeps the loop in
    // process() advancing and the division in completeBlock() defined.
    meterBlockLength = std::max (1, (int) std::round (sampleRate * 0.05));

    for (int c = 0; c < 2; ++c)
    {
        std::fill (std::begin (meterRmsRing[c]), std::end (meterRmsRing[c]), 0.0);
        std::fill (std::begin (meterPeakRing[c]), std::end (meterPeakRing[c]), 0.0f);
        meterSum[c] = 0.0;
        meterBlockPeak[c] = 0.0f;
        meterHold[c] = 0.0f;
    }

    meterRmsIndex = 0;
    meterPeakIndex = 0;
    meterBlockCount = 0;
}

void LevelMeter::resetHold() noexcept
{
    meterHold[0] = meterHold[1] = 0.0f;
}

void LevelMeter::process (const float* left, const float* right, int numSamples, int numChannels, uint32_t nowMs) noexcept
{
    const float* const input[2] { left, right };

    // Sums run in the same sample order as one sample at a time, a meter block's worth at once.
    for (int start = 0; start < numSamples;)
    {
        // For example, with a length of 2400 and 2000 samples already in the block, a 512-sample
        // host block is handled as 400 samples, then completeBlock(), then 112 samples.
        const auto count = std::min (numSamples - start, meterBlockLength - meterBlockCount);

        // Both channels are always summed; for mono, right points at left, so both read the same
        // samples.
        for (int c = 0; c < 2; ++c)
        {
            const auto* x = input[c] + start;
            auto sum = meterSum[c];
            auto blockPeak = meterBlockPeak[c];

            for (int i = 0; i < count; ++i)
            {
                sum += (double) x[i] * (double) x[i];
                blockPeak = std::max (blockPeak, std::abs (x[i]));
            }

            meterSum[c] = sum;
            meterBlockPeak[c] = blockPeak;
        }

        start += count;
        meterBlockCount += count;

        if (meterBlockCount >= meterBlockLength)
            completeBlock();
    }

    publish (numChannels, nowMs);
}

void LevelMeter::completeBlock() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        meterRmsRing[c][meterRmsIndex] = meterSum[c] / meterBlockLength;
        meterPeakRing[c][meterPeakIndex] = meterBlockPeak[c];
        meterHold[c] = std::max (meterHold[c], meterBlockPeak[c]);
        meterSum[c] = 0.0;
        meterBlockPeak[c] = 0.0f;
    }

    // The rings overwrite their oldest entry: eight blocks for RMS and forty for peak.
    meterRmsIndex = (meterRmsIndex + 1) % rmsBlocks;
    meterPeakIndex = (meterPeakIndex + 1) % peakBlocks;
    meterBlockCount = 0;
}

void LevelMeter::publish (int numChannels, uint32_t nowMs) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        double sum = 0.0;

        for (auto meanSquare : meterRmsRing[c])
            sum += meanSquare;

        const auto peak = *std::max_element (std::begin (meterPeakRing[c]), std::end (meterPeakRing[c]));

        // Multiplying by 0.125 divides by the eight ring entries. Entries not yet filled since
        // prepare() count as zero and pull the reading down.
        meterRmsDb[c].store (sum > 0.0 ? (float) (10.0 * std::log10 (sum * 0.125)) : -100.0f, std::memory_order_relaxed);
        meterPeakDb[c].store (peakToDb (peak), std::memory_order_relaxed);
        meterHoldDb[c].store (peakToDb (meterHold[c]), std::memory_order_relaxed);
    }

    meterChannels.store (numChannels, std::memory_order_relaxed);
    lastAudioMs.store (nowMs, std::memory_order_relaxed);
}

MeterReadings LevelMeter::getReadings (uint32_t nowMs) const noexcept
{
    MeterReadings r;

    for (int c = 0; c < 2; ++c)
    {
        r.rmsDb[c] = meterRmsDb[c].load (std::memory_order_relaxed);
        r.peakDb[c] = meterPeakDb[c].load (std::memory_order_relaxed);
        r.holdDb[c] = meterHoldDb[c].load (std::memory_order_relaxed);
    }

    r.numChannels = meterChannels.load (std::memory_order_relaxed);
    const auto last = lastAudioMs.load (std::memory_order_relaxed);
    // The unsigned difference stays correct when the millisecond counter wraps. A stamp of 0 means
    // nothing has been metered yet.
    r.active = last != 0 && (uint32_t) (nowMs - last) < 300u;
    return r;
}

} // namespace Lexameter
