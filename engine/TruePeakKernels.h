#pragma once

namespace Lexameter
{

/** The inner loops of the true-peak detector, each written for plain C++, SSE2 and AVX. Every
    form of a loop gives the same bits: the filter sums each phase product by product in order
    of tap, and the bounds are exact enough for the margins the detector adds. AVX is chosen at
    run time, so the program still runs on the SSE2 baseline. */
namespace TruePeakKernels
{
    enum class VectorSet { plain, sse2, avx };

    constexpr int numPhases = 8;
    constexpr int numTaps = 48;
    constexpr int groupFrames = 16;     // frames judged together by the group bounds
    constexpr int centreTaps = 16;      // window positions weighed one by one in the magnitude bound
    constexpr int signedFirstTap = 20;  // taps summed with their signs in the signed bound: 20 to 27
    constexpr int signedTaps = 8;

    /** True when this machine (processor and system) runs the set. */
    bool canRun (VectorSet set) noexcept;

    /** The widest set this machine runs. */
    VectorSet getWidest() noexcept;

    /** Largest |output| of the eight phases for the window whose newest sample is newest[0]
        (tap k multiplies newest[-k]); byTap holds the filter one row of eight phases per tap. */
    float filterMax (VectorSet set, const float (*byTap)[numPhases], const float* newest) noexcept;

    /** Sum over the 48 positions of envelope[j] × the louder of |left[j]| and |right[j]|, a value
        that is not a number counting as 0; right may be null. Rounded in any order. */
    float envelopeSum (VectorSet set, const float* envelope, const float* left, const float* right) noexcept;

    /** Bit i set when frame i of a group of 16 may beat limit by the magnitude bound: the 16
        centre magnitudes weighed one by one (window[i] to window[i + 15]), plus outer. */
    unsigned int magnitudeMask (VectorSet set, const float* centreEnvelope, const float* window,
                                float outer, float limit) noexcept;

    /** The centre taps of the filter for the signed bound. Phase 7 − q is phase q reversed in
        time (to within a few units in the last place; the detector adds the difference to its
        margin), so the two are summed together: with u and v the samples at taps 20 + i and
        27 − i, a = tap 20 + i and b = tap 27 − i of phase q, the larger of |output q| and
        |output 7 − q| is |Σ (a + b) / 2 × (u + v)| + |Σ (a − b) / 2 × (u − v)|. */
    struct SignedTaps
    {
        static constexpr int pairs = signedTaps / 2;
        alignas (32) float plus[numPhases / 2][pairs][8];    // (a + b) / 2 of phase q, pair i, in eight lanes
        alignas (32) float minus[numPhases / 2][pairs][8];   // (a − b) / 2
    };

    /** The signed bound's taps from the filter (kernel[p][k]: tap k of phase p). */
    SignedTaps makeSignedTaps (const float (*kernel)[numTaps]) noexcept;

    /** Bit i set when frame i of a group of 16 may beat limit by the signed bound: the largest
        |sum over the centre taps| of any phase, plus tail. newest[i] is frame i's newest sample.
        A bound that is not a number sets its bit. */
    unsigned int signedMask (VectorSet set, const SignedTaps& taps, const float* newest, float tail, float limit) noexcept;

    /** The bound margins: relative for rounding, absolute for denormals flushed to zero. */
    constexpr float boundMargin = 1.0f + 1.0e-4f;
    constexpr float boundFloor = 1.0e-30f;
}

} // namespace Lexameter
