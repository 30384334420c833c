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

namespace
{
    // The window positions (oldest first) weighed one by one in the group bound: the loudest
    // taps sit in the middle of the window.
    constexpr int centreFirst = 16;

    // Bounds are computed in single precision in any order; this margin covers their rounding
    // and that of the filter itself, and the tiny term covers denormals flushed to zero.
    constexpr float boundMargin = 1.0f + 1.0e-4f;
    constexpr float boundFloor = 1.0e-30f;
}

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

    double outer = 0.0;
    for (int j = 0; j < numTaps; ++j)
        if (j < centreFirst || j >= centreFirst + centreTaps)
            outer += (double) envelopeByAge[j];
    outerEnvelopeSum = std::nextafter ((float) outer, 1.0f);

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
    if (envelopeBound (oldestLeft, oldestRight) * boundMargin + boundFloor > maxAbs)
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

void TruePeakDetector::process (const float* left, const float* right, int numFrames, int numChannels) noexcept
{
    // Very short blocks cost less frame by frame than through the groups.
    if (numFrames < shortBlock)
    {
        for (int i = 0; i < numFrames; ++i)
            process (left[i], numChannels >= 2 ? right[i] : 0.0f, numChannels);
        return;
    }

    const bool stereo = numChannels >= 2;
    const int usedChannels = stereo ? 2 : 1;
    if (! stereo)
        right = nullptr;

    // The windows of the first frames reach back into the ring (a right channel fed by no
    // recent frame keeps what it holds, exactly as frame by frame).
    storeMagnitudes (history[0] + writeIndex, stereo ? history[1] + writeIndex : nullptr, 0, numTaps);

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (chunkFrames, numFrames - done);
        storeMagnitudes (left + done, stereo ? right + done : nullptr, numTaps, n);
        processChunk (left, right, done, n);
        std::copy (magnitude + n, magnitude + n + numTaps, magnitude);
        done += n;
    }

    // The ring takes the newest samples (up to 48) at the positions frame-by-frame feeding
    // would have written them to.
    const int firstStored = std::max (0, numFrames - numTaps);
    const int start = (writeIndex + firstStored) % numTaps;
    const int beforeWrap = std::min (numFrames - firstStored, numTaps - start);
    for (int c = 0; c < usedChannels; ++c)
    {
        const float* samples = (c == 0 ? left : right) + firstStored;
        const int afterWrap = numFrames - firstStored - beforeWrap;
        for (float* ring : { history[c], history[c] + numTaps })
        {
            std::copy (samples, samples + beforeWrap, ring + start);
            std::copy (samples + beforeWrap, samples + beforeWrap + afterWrap, ring);
        }
    }
    writeIndex = (writeIndex + numFrames % numTaps) % numTaps;

    // Keep the frame-by-frame shortcut valid for frames that follow.
    int quiet = 0;
    while (quiet < std::min (numFrames, numTaps))
    {
        const int i = numFrames - 1 - quiet;
        if (! (std::abs (left[i]) < quietLimit && (! stereo || std::abs (right[i]) < quietLimit)))
            break;
        ++quiet;
    }
    quietFrames = quiet == numFrames ? std::min (numTaps, quietFrames + numFrames) : quiet;
    rightFrames = stereo ? (int) std::min<int64_t> ((int64_t) rightFrames + numFrames, numTaps) : 0;
}

void TruePeakDetector::storeMagnitudes (const float* left, const float* right, int position, int numSamples) noexcept
{
    // The louder channel, a value that is not a number counting as 0: its channel's outputs
    // never count (see envelopeBound).
    float* out = magnitude + position;
    int i = 0;
#if LEXAMETER_TRUE_PEAK_SSE
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 m = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (left + i), absMask), zero);
        if (right != nullptr)
            m = _mm_max_ps (m, _mm_max_ps (_mm_and_ps (_mm_loadu_ps (right + i), absMask), zero));
        _mm_storeu_ps (out + i, m);
    }
#endif
    for (; i < numSamples; ++i)
    {
        const float l = std::abs (left[i]);
        float m = l >= 0.0f ? l : 0.0f;
        if (right != nullptr)
        {
            const float r = std::abs (right[i]);
            m = std::max (m, r >= 0.0f ? r : 0.0f);
        }
        out[i] = m;
    }
}

void TruePeakDetector::processChunk (const float* left, const float* right, int firstFrame, int numFrames) noexcept
{
    // Frame b of the chunk has its window at magnitude[b + 1] to magnitude[b + 48]; positions
    // past the chunk are 0 so that whole groups can be read.
    const int groups = (numFrames + groupFrames - 1) / groupFrames;
    std::fill (magnitude + numTaps + numFrames, magnitude + std::min (magnitudeLength, groups * groupFrames + numTaps + groupFrames), 0.0f);

    const int tiles = groups + numTaps / groupFrames;
    for (int k = 0; k < tiles; ++k)
    {
        const float* tile = magnitude + k * groupFrames;
#if LEXAMETER_TRUE_PEAK_SSE
        __m128 m = _mm_max_ps (_mm_max_ps (_mm_load_ps (tile), _mm_load_ps (tile + 4)),
                               _mm_max_ps (_mm_load_ps (tile + 8), _mm_load_ps (tile + 12)));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        tileMax[k] = _mm_cvtss_f32 (m);
#else
        tileMax[k] = *std::max_element (tile, tile + groupFrames);
#endif
    }

    for (int g = 0; g < groups; ++g)
    {
        // The windows of the group's frames lie within tiles g to g + 3.
        const float loudest = std::max (std::max (tileMax[g], tileMax[g + 1]), std::max (tileMax[g + 2], tileMax[g + 3]));
        if (loudest < quietLimit)
            continue;

        // Per frame: the centre of the window weighed position by position, the rest by the
        // loudest value of the group.
        const float outer = outerEnvelopeSum * loudest;
        const int first = g * groupFrames;
        const int end = std::min (first + groupFrames, numFrames);

        int over = 0;   // bit i: frame first + i may beat maxAbs
#if LEXAMETER_TRUE_PEAK_SSE
        {
            const float* window = magnitude + first + 1 + centreFirst;
            __m128 sums[groupFrames / 4];
            for (auto& sum : sums)
                sum = _mm_setzero_ps();

            for (int j = 0; j < centreTaps; ++j)
            {
                const __m128 weight = _mm_set1_ps (envelopeByAge[centreFirst + j]);
                for (int q = 0; q < groupFrames / 4; ++q)
                    sums[q] = _mm_add_ps (sums[q], _mm_mul_ps (weight, _mm_loadu_ps (window + 4 * q + j)));
            }

            const __m128 outerSum = _mm_set1_ps (outer), limit = _mm_set1_ps (maxAbs);
            for (int q = 0; q < groupFrames / 4; ++q)
            {
                const __m128 bound = _mm_add_ps (_mm_mul_ps (_mm_add_ps (sums[q], outerSum), _mm_set1_ps (boundMargin)),
                                                 _mm_set1_ps (boundFloor));
                over |= _mm_movemask_ps (_mm_cmpgt_ps (bound, limit)) << (4 * q);
            }
        }
#else
        for (int i = 0; i < groupFrames; ++i)
        {
            const float* window = magnitude + first + i + 1 + centreFirst;
            float sum = 0.0f;
            for (int j = 0; j < centreTaps; ++j)
                sum += envelopeByAge[centreFirst + j] * window[j];
            if ((sum + outer) * boundMargin + boundFloor > maxAbs)
                over |= 1 << i;
        }
#endif
        for (int frame = first; over != 0 && frame < end; ++frame, over >>= 1)
            if ((over & 1) != 0)
                settleFrame (left, right, firstFrame + frame);
    }
}

void TruePeakDetector::settleFrame (const float* left, const float* right, int frame) noexcept
{
    // The frame's window of 48 samples, oldest first, partly from the ring near the block start.
    float windows[maxChannels][numTaps];
    const float* oldest[maxChannels] = { nullptr, nullptr };
    const int first = frame + 1 - numTaps;

    for (int c = 0; c < (right == nullptr ? 1 : 2); ++c)
    {
        const float* block = c == 0 ? left : right;
        if (first >= 0)
        {
            oldest[c] = block + first;
            continue;
        }

        for (int i = 0; i < numTaps; ++i)
        {
            const int position = first + i;
            windows[c][i] = position >= 0 ? block[position] : history[c][writeIndex + numTaps + position];
        }
        oldest[c] = windows[c];
    }

    if (envelopeBound (oldest[0], oldest[1]) * boundMargin + boundFloor > maxAbs)
    {
        float m = filterAt (oldest[0] + numTaps - 1);
        if (oldest[1] != nullptr)
            m = std::max (m, filterAt (oldest[1] + numTaps - 1));

        if (m > maxAbs)
        {
            maxAbs = m;
            updateQuietLimit();
        }
    }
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
    const __m128 zero = _mm_setzero_ps();

    // A value that is not a number counts as 0: the outputs of its channel are then not numbers
    // and never count, while the other channel must still be bounded. (max_ps yields its second
    // operand when either is not a number.)
    const auto size = [&] (int j)
    {
        const __m128 l = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (left + j), absMask), zero);
        return right == nullptr ? l : _mm_max_ps (l, _mm_max_ps (_mm_and_ps (_mm_loadu_ps (right + j), absMask), zero));
    };

    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps();
    for (int j = 0; j < numTaps; j += 12)
    {
        a = _mm_add_ps (a, _mm_mul_ps (_mm_load_ps (envelopeByAge + j), size (j)));
        b = _mm_add_ps (b, _mm_mul_ps (_mm_load_ps (envelopeByAge + j + 4), size (j + 4)));
        c = _mm_add_ps (c, _mm_mul_ps (_mm_load_ps (envelopeByAge + j + 8), size (j + 8)));
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_add_ps (_mm_add_ps (a, b), c));
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    // A value that is not a number counts as 0 (see above).
    const auto size = [] (float x) { const float a = std::abs (x); return a >= 0.0f ? a : 0.0f; };
    float sum = 0.0f;
    for (int j = 0; j < numTaps; ++j)
    {
        const float l = size (left[j]);
        sum += envelopeByAge[j] * (right == nullptr ? l : std::max (l, size (right[j])));
    }
    return sum;
#endif
}

float TruePeakDetector::filter (int channel) const noexcept
{
    return filterAt (history[channel] + writeIndex + numTaps);
}

float TruePeakDetector::filterAt (const float* newest) const noexcept
{
    // tap k multiplies newest[-k]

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
