#pragma once

#include "Measurement.h"
#include "TruePeakDetector.h"

#include <cstdint>

namespace Lexameter
{

/** Turns a stream of sample frames into one Measurement and one History in constant memory:
    average level, sample and true peak, noise floor, room tone at both ends, digital silence
    between sounds, peak events over −3 dBFS and the level over time.
    One thread at a time feeds and reads it; process() allocates nothing and takes no lock. */
class Analyser
{
public:
    static constexpr int maxStoredBlocks = 1500;   // 20 ms blocks in 30 s
    static constexpr int numWindowMeans = 5;       // 100 ms windows judged together for the noise floor

    /** A reset analyser for 48000 Hz. */
    Analyser();

    /** Sets the sample rate in Hz, derives the block and window lengths from it, then resets. */
    void prepare (double newSampleRate);

    /** Starts a new measurement at the current sample rate. */
    void reset() noexcept;

    /** Takes one frame; numChannels is 1 or 2, and with 1 right is ignored. */
    void process (float left, float right, int numChannels) noexcept;

    /** Takes numFrames frames at once, with exactly the result of taking them one by one;
        numChannels is 1 or 2, and with 1 right is not read (it may be null). */
    void process (const float* left, const float* right, int numFrames, int numChannels) noexcept;

    /** Everything measured since the last reset (levels −100 dB where nothing was measured);
        kind, finished, pass and startSeconds are left for the caller. Changes no state. */
    Measurement getMeasurement() const noexcept;

private:
    double totalPower = 0.0;          // sum of frame powers since the reset
    double windowPower = 0.0;         // sum of frame powers in the current 100 ms window
    double noiseFloorPower = -1.0;    // quietest candidate, linear power; −1 while there is none
    int windowLength = 4800;          // frames per 100 ms window
    int windowFrames = 0;             // frames in the current window
    int windowsStored = 0;            // window means in the ring, 0 to 5
    int windowIndex = 0;              // next position in the ring
    double windowMeans[numWindowMeans] {};
    TruePeakDetector truePeak;

public:
    double sampleRate = 48000.0;      // Hz

private:
    double blockPower = 0.0;          // sum of frame powers in the current 20 ms block
    float samplePeak = 0.0f;          // linear

public:
    int64_t framesProcessed = 0;      // frames taken since the reset

private:
    int blockLength = 960;            // frames per 20 ms block
    int blockFrames = 0;              // frames in the current block
    float headBlocks[maxStoredBlocks];    // mean power of each of the first 1500 blocks
    float tailBlocks[maxStoredBlocks];    // ring of the mean power of the last 1500 blocks
    int headBlockCount = 0;
    int tailBlockCount = 0;
    int tailBlockIndex = 0;           // next position in the tail ring
    bool atStart = true;              // no block louder than digital silence has closed yet
    int silentRun = 0;                // blocks in the current run of digitally silent blocks
    int64_t gapBlocks = 0;            // blocks of silent runs of at least 13 blocks between sounds
    int64_t leadingSilentBlocks = 0;  // blocks of the silent run before the first sound
    int channels = 0;                 // channel count of the last frame
    bool channelsDiffer = false;      // some two-channel frame had different samples

public:
    History history;                  // the level map built so far

private:
    double binPower = 0.0;            // sum of frame powers in the open bin
    float binPeak = 0.0f;             // largest frame peak in the open bin, linear
    int64_t binFrames = 0;            // frames in the open bin
    int64_t samplesPerBin = 4800;     // frames per bin; doubled at each merge
    int64_t lastOverFrame = -1;       // last frame over the event threshold; −1 when none

    void takeSpan (const float* left, const float* right, int numFrames, bool stereo) noexcept;
    void takeOverFrame (float framePeak) noexcept;
    void closeWindow() noexcept;
    void closeBlock() noexcept;
    void closeBin() noexcept;
    void findRoomTone (Measurement& m) const noexcept;
};

} // namespace Lexameter
