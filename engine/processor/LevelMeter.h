#pragma once

#include <atomic>
#include <cstdint>

namespace Lexameter
{

/** What the output meter shows: levels in dB (−100 when nothing was measured), index 0 the
    left and 1 the right channel. */
struct MeterReadings
{
    float rmsDb[2] { -100.0f, -100.0f };    // mean over the last 400 ms
    float peakDb[2] { -100.0f, -100.0f };   // largest sample of the last 2 s
    float holdDb[2] { -100.0f, -100.0f };   // largest sample since the hold was last reset
    int numChannels = 0;                    // channels metered in the latest block, 1 or 2
    bool active = false;                    // a block with input channels arrived in the last 300 ms
};

/** The output meter's running sums over 50 ms meter blocks and its published readings.
    The audio thread processes and resets; any thread reads the readings, each value whole. */
class LevelMeter
{
public:
    static constexpr int rmsBlocks = 8;     // meter blocks averaged for the RMS reading (400 ms)
    static constexpr int peakBlocks = 40;   // meter blocks searched for the peak reading (2 s)

    LevelMeter() noexcept = default;

    /** Sets the meter block to 50 ms at the given rate and clears the running state; the
        published readings stay. Not while a block is processed. */
    void prepare (double sampleRate) noexcept;

    /** Clears the held peaks; the published hold follows at the next process(). Audio thread. */
    void resetHold() noexcept;

    /** Meters one block of one or two channels (right may equal left) and publishes the
        readings, stamped with nowMs. Audio thread. */
    void process (const float* left, const float* right, int numSamples, int numChannels, uint32_t nowMs) noexcept;

    /** The published readings; active when the latest metered block lies less than 300 ms
        before nowMs. Any thread. */
    MeterReadings getReadings (uint32_t nowMs) const noexcept;

    /** Samples per meter block. */
    int getBlockLength() const noexcept     { return meterBlockLength; }

private:
    void completeBlock() noexcept;
    void publish (int numChannels, uint32_t nowMs) noexcept;

    double meterRmsRing[2][rmsBlocks] {};   // mean square of each recent meter block
    float meterPeakRing[2][peakBlocks] {};  // largest magnitude of each recent meter block
    double meterSum[2] {};                  // sum of squares of the block being filled
    float meterBlockPeak[2] {};             // largest magnitude in the block being filled
    float meterHold[2] {};                  // held peak magnitude, linear
    int meterBlockLength = 2400;            // samples per 50 ms meter block
    int meterBlockCount = 0;                // samples already in the block being filled
    int meterRmsIndex = 0;
    int meterPeakIndex = 0;

    std::atomic<float> meterRmsDb[2] { -100.0f, -100.0f };
    std::atomic<float> meterPeakDb[2] { -100.0f, -100.0f };
    std::atomic<float> meterHoldDb[2] { -100.0f, -100.0f };
    std::atomic<int> meterChannels { 0 };
    std::atomic<uint32_t> lastAudioMs { 0 };    // millisecond counter at the latest metered block; 0 for none
};

} // namespace Lexameter
