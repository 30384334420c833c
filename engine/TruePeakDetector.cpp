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
        for (int p = 0; p < numPhases; ++p)
            kernelByTap[k][p] = kernel[p][k];

    reset();
}

void TruePeakDetector::reset() noexcept
{
    for (auto& ring : history)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    writeIndex = 0;
    maxAbs = 0.0f;

    for (int c = 0; c < maxChannels; ++c)
    {
        windowMax[c] = 0.0f;
        windowMaxAge[c] = 0;
    }
}

void TruePeakDetector::process (float left, float right, int numChannels) noexcept
{
    float m = 0.0f;
    processChannel (0, left, m);

    if (numChannels >= 2)
        processChannel (1, right, m);

    writeIndex = writeIndex + 1 == numTaps ? 0 : writeIndex + 1;
    maxAbs = std::max (maxAbs, m);
}

void TruePeakDetector::findWindowMax (int channel) noexcept
{
    // From the newest sample back, so that the newest of equal largest values is kept and
    // stays valid for as long as possible.
    const float* newest = history[channel] + writeIndex + numTaps;
    float largest = 0.0f;
    int age = 0;

    for (int k = 0; k < numTaps; ++k)
    {
        const float a = std::abs (newest[-k]);

        if (a != a)   // anything that is not a number keeps the window from being skipped
        {
            largest = a;
            age = k;
            break;
        }

        if (a > largest)
        {
            largest = a;
            age = k;
        }
    }

    windowMax[channel] = largest;
    windowMaxAge[channel] = age;
}

void TruePeakDetector::processChannel (int channel, float x, float& frameMax) noexcept
{
    auto* ring = history[channel];
    ring[writeIndex] = x;
    ring[writeIndex + numTaps] = x;

    // Track the largest magnitude in the window: a new sample can only raise it; when the
    // sample that set it leaves the window, look over the window again.
    const float a = std::abs (x);
    if (a >= windowMax[channel] || a != a)
    {
        windowMax[channel] = a;
        windowMaxAge[channel] = 0;
    }
    else if (++windowMaxAge[channel] >= numTaps)
    {
        findWindowMax (channel);
    }

    // No output of this window can exceed (sum of |taps|) × (largest |input|); with a margin for
    // rounding, a window whose bound does not beat the running maximum cannot change it.
    const float wmax = windowMax[channel];
    if (wmax == wmax)
    {
        const double bound = (double) wmax * largestAbsSum * (1.0 + 1.0e-4) + 1.0e-30;
        if (bound <= (double) std::max (maxAbs, frameMax))
            return;
    }

    const float* newest = ring + writeIndex + numTaps;   // tap k multiplies newest[-k]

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

    float m = frameMax;
    for (const auto v : y)
        m = std::max (m, std::abs (v));
    frameMax = m;
}

} // namespace Lexameter
