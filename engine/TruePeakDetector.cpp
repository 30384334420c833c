#include "TruePeakDetector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define LEXAMETER_TRUE_PEAK_SSE 1
#else
 #define LEXAMETER_TRUE_PEAK_SSE 0
#endif

namespace Lexameter
{

TruePeakDetector::TruePeakDetector()
{
    constexpr int length = numPhases * numTaps;
    const double pi = 3.14159265358979323846;

    for (int i = 0; i < length; ++i)
    {
        const double x = ((double) i - 191.5) * 0.125;
        const double s = std::abs (x) < 1e-9 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double theta = 2.0 * pi * (double) i / (double) (length - 1);
        const double w = 0.35875 - 0.48829 * std::cos (theta) + 0.14128 * std::cos (2.0 * theta)
                         - 0.01168 * std::cos (3.0 * theta);
        kernel[i % numPhases][i / numPhases] = (float) (w * s);
    }

    for (auto& phase : kernel)
    {
        float sum = 0.0f;
        for (const auto tap : phase)
            sum += tap;

        double absSum = 0.0;
        for (auto& tap : phase)
        {
            tap /= sum;
            absSum += std::abs ((double) tap);
        }
        largestAbsSum = std::max (largestAbsSum, absSum);
    }

    for (int k = 0; k < numTaps; ++k)
    {
        float largest = 0.0f;
        for (int p = 0; p < numPhases; ++p)
        {
            kernelByTap[k][p] = kernel[p][k];
            largest = std::max (largest, std::abs (kernel[p][k]));
        }
        envelopeByAge[numTaps - 1 - k] = largest;
    }

    reset();
}

void TruePeakDetector::reset() noexcept
{
    for (auto& ring : history)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    writeIndex = 0;
    maxAbs = 0.0f;

    quietLimit = 0.0f;
    quietFrames = 0;
    rightFrames = 0;
}

void TruePeakDetector::processUnsettled (bool stereo) noexcept
{
    const float* oldestLeft = history[0] + writeIndex + 1;
    const float* oldestRight = stereo ? history[1] + writeIndex + 1 : nullptr;

    // The finer bound: the sum over the window of |input| × (largest |tap| of any phase at that
    // position), with a margin for rounding, denormals flushed to zero included. An input that is
    // not a number makes every output of its channel not a number for 48 frames, and such
    // outputs never count, so the bound may pass over it.
    if (envelopeBound (oldestLeft, oldestRight) * (1.0f + 1.0e-4f) + 1.0e-30f > maxAbs)
    {
        float m = filter (0);
        if (stereo)
            m = std::max (m, filter (1));

        if (m > maxAbs)
        {
            maxAbs = m;
            updateQuietLimit();
        }
    }

    advance();
}

void TruePeakDetector::updateQuietLimit() noexcept
{
    // The largest input below which a whole window of inputs cannot beat maxAbs, even with
    // every |tap| of the loudest phase adding up, rounding margin included.
    const auto margin = [this] (float limit) { return (double) limit * largestAbsSum * (1.0 + 1.0e-4) + 1.0e-30; };
    float limit = (float) (((double) maxAbs - 1.0e-30) / (largestAbsSum * (1.0 + 1.0e-4)));

    while (limit > 0.0f && margin (limit) > (double) maxAbs)
        limit = std::nextafter (limit, 0.0f);

    quietLimit = std::max (0.0f, limit);
}

float TruePeakDetector::envelopeBound (const float* left, const float* right) const noexcept
{
#if LEXAMETER_TRUE_PEAK_SSE
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto magnitude = [&] (int j)
    {
        const __m128 l = _mm_and_ps (_mm_loadu_ps (left + j), absMask);
        return right == nullptr ? l : _mm_max_ps (l, _mm_and_ps (_mm_loadu_ps (right + j), absMask));
    };

    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps();
    for (int j = 0; j < numTaps; j += 12)
    {
        a = _mm_add_ps (a, _mm_mul_ps (_mm_load_ps (envelopeByAge + j), magnitude (j)));
        b = _mm_add_ps (b, _mm_mul_ps (_mm_load_ps (envelopeByAge + j + 4), magnitude (j + 4)));
        c = _mm_add_ps (c, _mm_mul_ps (_mm_load_ps (envelopeByAge + j + 8), magnitude (j + 8)));
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_add_ps (_mm_add_ps (a, b), c));
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    float sum = 0.0f;
    for (int j = 0; j < numTaps; ++j)
    {
        const float l = std::abs (left[j]);
        sum += envelopeByAge[j] * (right == nullptr ? l : std::max (l, std::abs (right[j])));
    }
    return sum;
#endif
}

float TruePeakDetector::filter (int channel) const noexcept
{
    const float* newest = history[channel] + writeIndex + numTaps;   // tap k multiplies newest[-k]

#if LEXAMETER_TRUE_PEAK_SSE
    // Each lane is one phase, summed in order of k from 0 exactly as the plain form would.
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
    for (int k = 0; k < numTaps; ++k)
    {
        const __m128 sample = _mm_set1_ps (newest[-k]);
        low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (kernelByTap[k]), sample));
        high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (kernelByTap[k] + 4), sample));
    }

    alignas (16) float y[numPhases];
    _mm_store_ps (y, low);
    _mm_store_ps (y + 4, high);
#else
    float y[numPhases] {};
    for (int k = 0; k < numTaps; ++k)
        for (int p = 0; p < numPhases; ++p)
        {
            const float product = kernelByTap[k][p] * newest[-k];
            y[p] = y[p] + product;
        }
#endif

    float m = 0.0f;
    for (const auto v : y)
        m = std::max (m, std::abs (v));
    return m;
}

} // namespace Lexameter
