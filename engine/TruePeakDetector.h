#pragma once

#include "TruePeakKernels.h"

#include <algorithm>
#include <cmath>

namespace Lexameter
{

/** Estimates the largest absolute value the signal reaches between samples by oversampling it
    eight times with a fixed polyphase interpolation filter. Fed one frame at a time by a single
    thread (the audio thread or one file worker); allocates nothing and takes no lock. */
class TruePeakDetector
{
public:
    static constexpr int numPhases = 8;
    static constexpr int numTaps = 48;        // taps per phase
    static constexpr int maxChannels = 2;

    using VectorSet = TruePeakKernels::VectorSet;

    /** Builds the filter and starts from silence, on the default vector set. */
    TruePeakDetector();

    /** Chooses the instructions this detector filters with; every set gives the same bits. A set
        the machine cannot run falls back to the widest it can. */
    void setVectorSet (VectorSet set) noexcept;

    /** The instructions this detector filters with. */
    VectorSet getVectorSet() const noexcept { return vectors; }

    /** The set that detectors constructed from now on start with (the widest this machine runs
        unless changed); for tests that compare the sets. */
    static void setDefaultVectorSet (VectorSet set) noexcept;

    /** Clears the history of both channels and the running maximum; the filter stays. */
    void reset() noexcept;

    /** Takes one sample frame; numChannels is 1 or 2, and with 1 only left is used. */
    void process (float left, float right, int numChannels) noexcept
    {
        const bool stereo = numChannels >= 2;
        store (0, left);
        if (stereo)
            store (1, right);

        // A window whose outputs cannot beat maxAbs cannot change it; most frames are settled
        // without filtering. Here the cheap bound: every input of the last 48 frames below
        // quietLimit (slots of the right channel are renewed only by 48 two-channel frames in a row).
        const bool quiet = isQuiet (left) && (! stereo || isQuiet (right));
        quietFrames = quiet ? std::min (quietFrames + 1, numTaps) : 0;
        rightFrames = stereo ? std::min (rightFrames + 1, numTaps) : 0;

        if (quietFrames == numTaps && (! stereo || rightFrames == numTaps))
            advance();
        else
            processUnsettled (stereo);
    }

    /** Takes numFrames frames at once, with the same result as taking them one by one;
        numChannels is 1 or 2, and with 1 right is not read (it may be null). */
    void process (const float* left, const float* right, int numFrames, int numChannels) noexcept;

    /** Largest absolute oversampled value since the last reset, linear (0 after a reset). */
    float getMaximum() const noexcept { return maxAbs; }

    /** Tap k of phase p of the filter, as used by process(). */
    float getTap (int phase, int k) const noexcept { return kernel[phase][k]; }

private:
    float kernel[numPhases][numTaps];
    float history[maxChannels][2 * numTaps];  // each sample stored twice, at i and i + 48
    int writeIndex = 0;                       // position of the next input sample, 0 to 47
    float maxAbs = 0.0f;                      // linear

    // The same filter ordered by tap, one row of eight phases per tap, so that the eight phases
    // can be computed side by side with each phase still summed in order of k.
    alignas (32) float kernelByTap[numTaps][numPhases];
    alignas (32) float envelopeByAge[numTaps];  // largest |tap| over the phases, oldest sample first

    TruePeakKernels::SignedTaps signedTaps;     // the centre taps, for the signed bound
    VectorSet vectors = VectorSet::plain;
    double largestAbsSum = 0.0;                 // largest sum of absolute taps over the phases
    float quietLimit = 0.0f;                    // inputs below this cannot, 48 together, beat maxAbs
    int quietFrames = 0;                        // newest frames in a row below quietLimit, up to 48
    int rightFrames = 0;                        // newest frames in a row with a right sample, up to 48

    // The block form bounds frames in groups, first from the louder magnitude of the two channels
    // per sample, then channel by channel from the centre taps summed with their signs; only the
    // frames neither bound settles are filtered. Both read the 48 samples before the chunk
    // (oldest first), then the chunk.
    static constexpr int chunkFrames = 256;
    static constexpr int shortBlock = 16;       // blocks shorter than this go frame by frame
    static constexpr int groupFrames = TruePeakKernels::groupFrames;
    static constexpr int centreTaps = TruePeakKernels::centreTaps;
    static constexpr int magnitudeLength = numTaps + chunkFrames + groupFrames;
    alignas (32) float magnitude[magnitudeLength];
    alignas (32) float signal[maxChannels][magnitudeLength];   // the samples themselves, same positions
    float tileMax[magnitudeLength / groupFrames];
    float outerEnvelopeSum = 0.0f;              // sum of the envelope outside the centre positions, rounded up
    float signedTailSum = 0.0f;                 // the same outside the signed taps, with the rounding of both sums
    static constexpr int magnitudeRestGroups = 4;
    int magnitudeRest = 0;                      // groups left before the magnitude bound is tried again

    // An input below quietLimit, or zero, cannot help a window beat maxAbs.
    bool isQuiet (float x) const noexcept { return std::abs (x) < quietLimit || x == 0.0f; }

    void store (int channel, float x) noexcept
    {
        history[channel][writeIndex] = x;
        history[channel][writeIndex + numTaps] = x;
    }

    void advance() noexcept { writeIndex = writeIndex + 1 == numTaps ? 0 : writeIndex + 1; }

    void processUnsettled (bool stereo) noexcept;
    void updateQuietLimit() noexcept;
    bool storeSamples (const float* left, const float* right, int position, int numSamples) noexcept;
    bool historyIsFinite (int usedChannels) const noexcept;
    void processChunk (int numFrames, int usedChannels, bool finite) noexcept;
    void settleFrame (int frame, int usedChannels) noexcept;
    void settleChannels (int frame, unsigned int channelMask) noexcept;
    void raiseMaximum (float m) noexcept;
};

} // namespace Lexameter
