/*
 * Implements the detector's inner loops three times over (plain C++, four-lane SSE2 and eight-lane
 * AVX) and picks one form per call from the VectorSet the caller passes. The filter forms add each
 * phase's products in tap order, with a separate multiply and add, which is what makes their
 * outputs identical. The bound forms compute (sum + outer or tail) × boundMargin + boundFloor and
 * set a mask bit whenever that value is not at most limit, so in every form a bound that is not a
 * number counts as one that may beat limit. The AVX functions are compiled with a per-function
 * target attribute, and the dispatchers do not check that the set can run: a caller must consult
 * canRun or getWidest first.
 */
#include "TruePeakKernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined (__SSE2__) || defined (_M_X64)
 #include <immintrin.h>
 // _M_X64 covers MSVC on 64-bit, where SSE2 is always present even though __SSE2__ is not defined.
 #define LEXAMETER_TRUE_PEAK_X86 1
#else
 #define LEXAMETER_TRUE_PEAK_X86 0
#endif

#if LEXAMETER_TRUE_PEAK_X86 && (defined (__GNUC__) || defined (__clang__))
 // AVX needs GCC or Clang, because the kernels use a per-function target attribute and
 // __builtin_cpu_supports; other compilers on x86 stop at SSE2.
 #define LEXAMETER_TRUE_PEAK_AVX 1
 #define LEXAMETER_AVX __attribute__ ((target ("avx")))
#else
 #define LEXAMETER_TRUE_PEAK_AVX 0
#endif

namespace Lexameter::TruePeakKernels
{

namespace
{
    /** The largest of the lanes as the plain form takes it: a lane that is not a number never counts. */
    float largestAbs (const float* lanes) noexcept
    {
        float m = 0.0f;
        for (int p = 0; p < numPhases; ++p)
            m = std::max (m, std::abs (lanes[p]));
        return m;
    }

    // A sample that is not a number fails a >= 0 and maps to 0, as in magnitudeSse2 and
    // magnitudeAvx, where max with zero yields zero for such a lane.
    float magnitude (float x) noexcept
    {
        const float a = std::abs (x);
        return a >= 0.0f ? a : 0.0f;
    }

    //==============================================================================
    float filterMaxPlain (const float (*byTap)[numPhases], const float* newest) noexcept
    {
        // Phases are accumulated tap by tap, k from 0 to 47, the same order each vector lane uses,
        // which lets the three forms agree bit for bit; newest[-47] must be readable.
        float y[numPhases] {};
        for (int k = 0; k < numTaps; ++k)
            for (int p = 0; p < numPhases; ++p)
            {
                const float product = byTap[k][p] * newest[-k];
                y[p] = y[p] + product;
            }

        return largestAbs (y);
    }

    // left and right are read from index 0 to 47, oldest first to match the envelope. The single
    // running sum rounds in a different order from the vector forms' three accumulators, which the
    // header allows for this sum.
    float envelopeSumPlain (const float* envelope, const float* left, const float* right) noexcept
    {
        float sum = 0.0f;
        for (int j = 0; j < numTaps; ++j)
            sum += envelope[j] * (right == nullptr ? magnitude (left[j]) : std::max (magnitude (left[j]), magnitude (right[j])));
        return sum;
    }

    unsigned int magnitudeMaskPlain (const float* centreEnvelope, const float* window, float outer, float limit) noexcept
    {
        unsigned int mask = 0;
        // Frame i's window starts at window[i], so a group of 16 reads window[0] to window[30].
        for (int i = 0; i < groupFrames; ++i)
        {
            float sum = 0.0f;
            for (int j = 0; j < centreTaps; ++j)
                sum += centreEnvelope[j] * window[i + j];
            // Example: sum 0.5, outer 0.1, limit 1 give 0.6 × 1.0001 + 1e-30 ≈ 0.60006, which is
            // at most 1, so the frame is settled and its bit stays clear; a bound that is not a
            // number fails the test and sets the bit.
            if (! ((sum + outer) * boundMargin + boundFloor <= limit))
                mask |= 1u << i;
        }
        return mask;
    }

    constexpr int pairs = SignedTaps::pairs;

    unsigned int signedMaskPlain (const SignedTaps& taps, const float* newest, float tail, float limit) noexcept
    {
        unsigned int mask = 0;
        for (int i = 0; i < groupFrames; ++i)
        {
            float sums[pairs], differences[pairs];
            for (int j = 0; j < pairs; ++j)
            {
                // Tap k weighs newest[i - k], so u is the sample at tap 20 + j and v the one at
                // tap 27 − j; with four pairs the reads run from newest[i - 27] to newest[i - 20].
                const float u = newest[i - signedFirstTap - j], v = newest[i - signedFirstTap - signedTaps + 1 + j];
                sums[j] = u + v;
                differences[j] = u - v;
            }

            float largest = 0.0f;
            // Each q bounds phase q and its time-reversed twin 7 − q together, so four passes
            // cover all eight phases; only lane 0 of each tap row is read here.
            for (int q = 0; q < numPhases / 2; ++q)
            {
                float plus = 0.0f, minus = 0.0f;
                for (int j = 0; j < pairs; ++j)
                {
                    plus += taps.plus[q][j][0] * sums[j];
                    minus += taps.minus[q][j][0] * differences[j];
                }

                const float a = std::abs (plus) + std::abs (minus);
                // The test keeps largest only when a is at most it and otherwise takes a, exactly
                // the lane rule of max_ps (largest, a), so the plain and vector forms agree even
                // on sums that are not numbers.
                if (! (a <= largest))
                    largest = a;    // a sum that is not a number stays
            }
            if (! ((largest + tail) * boundMargin + boundFloor <= limit))
                mask |= 1u << i;
        }
        return mask;
    }

#if LEXAMETER_TRUE_PEAK_X86
    //==============================================================================
    // SSE2: four lanes. A lane of the filter is one phase; a lane of the bounds is one frame.

    float filterMaxSse2 (const float (*byTap)[numPhases], const float* newest) noexcept
    {
        // low holds phases 0 to 3 and high phases 4 to 7; the aligned loads need each byTap row on
        // a 16-byte boundary, which the detector's alignas (32) kernelByTap provides.
        __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
        for (int k = 0; k < numTaps; ++k)
        {
            const __m128 sample = _mm_set1_ps (newest[-k]);
            low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (byTap[k]), sample));
            high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (byTap[k] + 4), sample));
        }

        alignas (16) float y[numPhases];
        _mm_store_ps (y, low);
        _mm_store_ps (y + 4, high);
        return largestAbs (y);
    }

    // max_ps yields its second operand when either is not a number, so such a value counts as 0.
    inline __m128 magnitudeSse2 (const float* samples) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        return _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples), absMask), _mm_setzero_ps());
    }

    float envelopeSumSse2 (const float* envelope, const float* left, const float* right) noexcept
    {
        const auto size = [&] (int j)
        {
            const __m128 l = magnitudeSse2 (left + j);
            return right == nullptr ? l : _mm_max_ps (l, magnitudeSse2 (right + j));
        };

        __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps();
        // Three independent four-lane accumulators take 12 positions a step, so four steps cover
        // 48; their lanes are combined pairwise at the end.
        for (int j = 0; j < numTaps; j += 12)
        {
            a = _mm_add_ps (a, _mm_mul_ps (_mm_loadu_ps (envelope + j), size (j)));
            b = _mm_add_ps (b, _mm_mul_ps (_mm_loadu_ps (envelope + j + 4), size (j + 4)));
            c = _mm_add_ps (c, _mm_mul_ps (_mm_loadu_ps (envelope + j + 8), size (j + 8)));
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_add_ps (_mm_add_ps (a, b), c));
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    unsigned int magnitudeMaskSse2 (const float* centreEnvelope, const float* window, float outer, float limit) noexcept
    {
        // sums[q] holds frames 4q to 4q + 3, one per lane, each lane summing its 16 centre
        // positions in order of j, as the plain form does.
        __m128 sums[groupFrames / 4];
        for (auto& sum : sums)
            sum = _mm_setzero_ps();

        for (int j = 0; j < centreTaps; ++j)
        {
            const __m128 weight = _mm_set1_ps (centreEnvelope[j]);
            for (int q = 0; q < groupFrames / 4; ++q)
                sums[q] = _mm_add_ps (sums[q], _mm_mul_ps (weight, _mm_loadu_ps (window + 4 * q + j)));
        }

        const __m128 outerSum = _mm_set1_ps (outer), bar = _mm_set1_ps (limit);
        unsigned int mask = 0;
        for (int q = 0; q < groupFrames / 4; ++q)
        {
            const __m128 bound = _mm_add_ps (_mm_mul_ps (_mm_add_ps (sums[q], outerSum), _mm_set1_ps (boundMargin)),
                                             _mm_set1_ps (boundFloor));
            // cmpnle is true when the bound is not at most limit, including a bound that is not a
            // number, matching the plain test; movemask packs the four lanes and the shift puts
            // frame 4q + l at bit 4q + l.
            mask |= (unsigned int) _mm_movemask_ps (_mm_cmpnle_ps (bound, bar)) << (4 * q);
        }
        return mask;
    }

    // Four frames a call: in a loop over the group the compiler would keep all 32 tap vectors
    // aside on the stack instead of reading them from the table where they are used.
    [[gnu::noinline]] unsigned int signedMaskSse2 (const SignedTaps& taps, const float* frames, float tail, float limit) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

        __m128 sums[pairs], differences[pairs];
        #pragma GCC unroll 4
        // Lane l reads frames[l - …], so the four lanes are four consecutive frames, each handled
        // as frame i is in the plain form.
        for (int j = 0; j < pairs; ++j)
        {
            const __m128 u = _mm_loadu_ps (frames - signedFirstTap - j);
            const __m128 v = _mm_loadu_ps (frames - signedFirstTap - signedTaps + 1 + j);
            sums[j] = _mm_add_ps (u, v);
            differences[j] = _mm_sub_ps (u, v);
        }

        __m128 largest = _mm_setzero_ps();
        #pragma GCC unroll 4
        for (int p = 0; p < numPhases / 2; ++p)
        {
            // Every tap row holds one value in all eight lanes, so an aligned load hands it to
            // each frame. Starting from the first product gives the same value as the plain 0 +
            // product, since adding 0 changes a finite product only in the sign of a zero, which
            // the absolute value drops.
            __m128 plus = _mm_mul_ps (_mm_load_ps (taps.plus[p][0]), sums[0]);
            __m128 minus = _mm_mul_ps (_mm_load_ps (taps.minus[p][0]), differences[0]);
            #pragma GCC unroll 4
            for (int j = 1; j < pairs; ++j)
            {
                plus = _mm_add_ps (plus, _mm_mul_ps (_mm_load_ps (taps.plus[p][j]), sums[j]));
                minus = _mm_add_ps (minus, _mm_mul_ps (_mm_load_ps (taps.minus[p][j]), differences[j]));
            }
            largest = _mm_max_ps (largest, _mm_add_ps (_mm_and_ps (plus, absMask), _mm_and_ps (minus, absMask)));
        }

        const __m128 bound = _mm_add_ps (_mm_mul_ps (_mm_add_ps (largest, _mm_set1_ps (tail)), _mm_set1_ps (boundMargin)),
                                         _mm_set1_ps (boundFloor));
        return (unsigned int) _mm_movemask_ps (_mm_cmpnle_ps (bound, _mm_set1_ps (limit)));
    }
#endif

#if LEXAMETER_TRUE_PEAK_AVX
    //==============================================================================
    // AVX: eight lanes, the same sums as SSE2 (a multiply, then an add: never fused).

    LEXAMETER_AVX float filterMaxAvx (const float (*byTap)[numPhases], const float* newest) noexcept
    {
        // One eight-lane accumulator holds all phases; _mm256_load_ps needs every byTap row on a
        // 32-byte boundary.
        __m256 y = _mm256_setzero_ps();
        for (int k = 0; k < numTaps; ++k)
            y = _mm256_add_ps (y, _mm256_mul_ps (_mm256_load_ps (byTap[k]), _mm256_broadcast_ss (newest - k)));

        alignas (32) float lanes[numPhases];
        _mm256_store_ps (lanes, y);
        return largestAbs (lanes);
    }

    LEXAMETER_AVX inline __m256 magnitudeAvx (const float* samples) noexcept
    {
        const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        return _mm256_max_ps (_mm256_and_ps (_mm256_loadu_ps (samples), absMask), _mm256_setzero_ps());
    }

    LEXAMETER_AVX float envelopeSumAvx (const float* envelope, const float* left, const float* right) noexcept
    {
        __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps(), c = _mm256_setzero_ps();
        // Three eight-lane accumulators take 24 positions a step, so two steps cover 48.
        for (int j = 0; j < numTaps; j += 24)
        {
            __m256 s[3];
            for (int i = 0; i < 3; ++i)
            {
                s[i] = magnitudeAvx (left + j + 8 * i);
                if (right != nullptr)
                    s[i] = _mm256_max_ps (s[i], magnitudeAvx (right + j + 8 * i));
            }
            a = _mm256_add_ps (a, _mm256_mul_ps (_mm256_loadu_ps (envelope + j), s[0]));
            b = _mm256_add_ps (b, _mm256_mul_ps (_mm256_loadu_ps (envelope + j + 8), s[1]));
            c = _mm256_add_ps (c, _mm256_mul_ps (_mm256_loadu_ps (envelope + j + 16), s[2]));
        }

        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, _mm256_add_ps (_mm256_add_ps (a, b), c));
        return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    }

    LEXAMETER_AVX unsigned int magnitudeMaskAvx (const float* centreEnvelope, const float* window, float outer, float limit) noexcept
    {
        // low holds frames 0 to 7 and high frames 8 to 15, each lane summing its centre positions
        // in order of j.
        __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
        for (int j = 0; j < centreTaps; ++j)
        {
            const __m256 weight = _mm256_broadcast_ss (centreEnvelope + j);
            low = _mm256_add_ps (low, _mm256_mul_ps (weight, _mm256_loadu_ps (window + j)));
            high = _mm256_add_ps (high, _mm256_mul_ps (weight, _mm256_loadu_ps (window + 8 + j)));
        }

        const __m256 outerSum = _mm256_set1_ps (outer), bar = _mm256_set1_ps (limit);
        const __m256 margin = _mm256_set1_ps (boundMargin), floor = _mm256_set1_ps (boundFloor);
        const __m256 lowBound = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (low, outerSum), margin), floor);
        const __m256 highBound = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (high, outerSum), margin), floor);
        // _CMP_NLE_UQ is the unordered not-less-or-equal test, true for a bound that is not a
        // number, as in the SSE2 and plain forms; the high half's bits are shifted to 8 to 15.
        return (unsigned int) _mm256_movemask_ps (_mm256_cmp_ps (lowBound, bar, _CMP_NLE_UQ))
             | (unsigned int) _mm256_movemask_ps (_mm256_cmp_ps (highBound, bar, _CMP_NLE_UQ)) << 8;
    }

    // Eight frames a call, for the same reason as above.
    LEXAMETER_AVX unsigned int signedMaskAvx (const SignedTaps& taps, const float* frames, float tail, float limit) noexcept
    {
        const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));

        __m256 sums[pairs], differences[pairs];
        #pragma GCC unroll 4
        for (int j = 0; j < pairs; ++j)
        {
            const __m256 u = _mm256_loadu_ps (frames - signedFirstTap - j);
            const __m256 v = _mm256_loadu_ps (frames - signedFirstTap - signedTaps + 1 + j);
            sums[j] = _mm256_add_ps (u, v);
            differences[j] = _mm256_sub_ps (u, v);
        }

        __m256 largest = _mm256_setzero_ps();
        #pragma GCC unroll 4
        for (int p = 0; p < numPhases / 2; ++p)
        {
            __m256 plus = _mm256_mul_ps (_mm256_load_ps (taps.plus[p][0]), sums[0]);
            __m256 minus = _mm256_mul_ps (_mm256_load_ps (taps.minus[p][0]), differences[0]);
            #pragma GCC unroll 4
            for (int j = 1; j < pairs; ++j)
            {
                plus = _mm256_add_ps (plus, _mm256_mul_ps (_mm256_load_ps (taps.plus[p][j]), sums[j]));
                minus = _mm256_add_ps (minus, _mm256_mul_ps (_mm256_load_ps (taps.minus[p][j]), differences[j]));
            }
            largest = _mm256_max_ps (largest, _mm256_add_ps (_mm256_and_ps (plus, absMask), _mm256_and_ps (minus, absMask)));
        }

        const __m256 bound = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (largest, _mm256_set1_ps (tail)), _mm256_set1_ps (boundMargin)),
                                            _mm256_set1_ps (boundFloor));
        return (unsigned int) _mm256_movemask_ps (_mm256_cmp_ps (bound, _mm256_set1_ps (limit), _CMP_NLE_UQ));
    }
#endif
}

bool canRun (VectorSet set) noexcept
{
    switch (set)
    {
        case VectorSet::plain:
            return true;
        case VectorSet::sse2:
            return LEXAMETER_TRUE_PEAK_X86 != 0;
        case VectorSet::avx:
           #if LEXAMETER_TRUE_PEAK_AVX
            // true only when the system also saves the wide registers; the processor is looked
            // at first in case a detector is made before the runtime's own constructors ran
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx");
           #else
            return false;
           #endif
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

VectorSet getWidest() noexcept
{
    // A function-local static, so the checks run once, on the first call (initialisation happens
    // once even across threads), trying the widest set first.
    static const VectorSet widest = canRun (VectorSet::avx) ? VectorSet::avx
                                  : canRun (VectorSet::sse2) ? VectorSet::sse2
                                                             : VectorSet::plain;
    return widest;
}

float filterMax (VectorSet set, const float (*byTap)[numPhases], const float* newest) noexcept
{
   #if LEXAMETER_TRUE_PEAK_AVX
    if (set == VectorSet::avx)
        return filterMaxAvx (byTap, newest);
   #endif
   #if LEXAMETER_TRUE_PEAK_X86
    // Any set other than plain reaches SSE2 here, including avx on a build without the AVX
    // kernels. The set is not checked against canRun, so a caller passing avx must have confirmed
    // it already.
    if (set != VectorSet::plain)
        return filterMaxSse2 (byTap, newest);
   #endif
    (void) set;
    return filterMaxPlain (byTap, newest);
}

float envelopeSum (VectorSet set, const float* envelope, const float* left, const float* right) noexcept
{
   #if LEXAMETER_TRUE_PEAK_AVX
    if (set == VectorSet::avx)
        return envelopeSumAvx (envelope, left, right);
   #endif
   #if LEXAMETER_TRUE_PEAK_X86
    if (set != VectorSet::plain)
        return envelopeSumSse2 (envelope, left, right);
   #endif
    (void) set;
    return envelopeSumPlain (envelope, left, right);
}

unsigned int magnitudeMask (VectorSet set, const float* centreEnvelope, const float* window, float outer, float limit) noexcept
{
   #if LEXAMETER_TRUE_PEAK_AVX
    if (set == VectorSet::avx)
        return magnitudeMaskAvx (centreEnvelope, window, outer, limit);
   #endif
   #if LEXAMETER_TRUE_PEAK_X86
    if (set != VectorSet::plain)
        return magnitudeMaskSse2 (centreEnvelope, window, outer, limit);
   #endif
    (void) set;
    return magnitudeMaskPlain (centreEnvelope, window, outer, limit);
}

SignedTaps makeSignedTaps (const float (*kernel)[numTaps]) noexcept
{
    SignedTaps taps;
    // last is 27; pair j joins tap 20 + j with tap 27 − j, so j from 0 to 3 covers all eight
    // centre taps.
    constexpr int last = signedFirstTap + signedTaps - 1;
    for (int q = 0; q < numPhases / 2; ++q)
        for (int j = 0; j < SignedTaps::pairs; ++j)
        {
            // Example: a = 0.3, b = 0.1, u = 1, v = 0 give plus 0.2 × 1 and minus 0.1 × 1. Output
            // q is 0.2 + 0.1 = 0.3 = a·u + b·v, its reversed twin is 0.2 − 0.1 = 0.1, and |0.2| +
            // |0.1| is the larger of the two. Halving by 0.5 is exact.
            const float a = kernel[q][signedFirstTap + j], b = kernel[q][last - j];
            // Each value fills all eight lanes, so SSE2 and AVX load it straight into a register
            // without a shuffle.
            std::fill (std::begin (taps.plus[q][j]), std::end (taps.plus[q][j]), (a + b) * 0.5f);
            std::fill (std::begin (taps.minus[q][j]), std::end (taps.minus[q][j]), (a - b) * 0.5f);
        }
    return taps;
}

unsigned int signedMask (VectorSet set, const SignedTaps& taps, const float* newest, float tail, float limit) noexcept
{
   #if LEXAMETER_TRUE_PEAK_AVX
    // Two eight-frame calls cover the group of 16, the second shifted to bits 8 to 15.
    if (set == VectorSet::avx)
        return signedMaskAvx (taps, newest, tail, limit) | signedMaskAvx (taps, newest + 8, tail, limit) << 8;
   #endif
   #if LEXAMETER_TRUE_PEAK_X86
    if (set != VectorSet::plain)
    {
        unsigned int mask = 0;
        // Four calls of four frames each, call q filling bits 4q to 4q + 3.
        for (int q = 0; q < groupFrames / 4; ++q)
            mask |= signedMaskSse2 (taps, newest + 4 * q, tail, limit) << (4 * q);
        return mask;
    }
   #endif
    (void) set;
    return signedMaskPlain (taps, newest, tail, limit);
}

} // namespace Lexameter::TruePeakKernels
