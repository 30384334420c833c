#include "TruePeakDetector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>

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
    constexpr float boundMargin = TruePeakKernels::boundMargin;
    constexpr float boundFloor = TruePeakKernels::boundFloor;

    int countTrailingZeros (unsigned int bits) noexcept
    {
       #if defined (__GNUC__) || defined (__clang__)
        return __builtin_ctz (bits);
       #else
        int n = 0;
        for (; (bits & 1) == 0; bits >>= 1)
            ++n;
        return n;
       #endif
    }

    // The set new detectors start with; below 0 for the widest this machine runs.
    std::atomic<int> defaultVectorSet { -1 };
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

    double outer = 0.0, signedOuter = 0.0, all = 0.0;
    for (int j = 0; j < numTaps; ++j)
    {
        const int k = numTaps - 1 - j;
        all += (double) envelopeByAge[j];
        if (j < centreFirst || j >= centreFirst + centreTaps)
            outer += (double) envelopeByAge[j];
        if (k < TruePeakKernels::signedFirstTap || k >= TruePeakKernels::signedFirstTap + TruePeakKernels::signedTaps)
            signedOuter += (double) envelopeByAge[j];
    }
    outerEnvelopeSum = std::nextafter ((float) outer, 1.0f);

    // The signed bound sums phase q and phase 7 − q as one from phase q's taps; phase 7 − q's own
    // taps differ from the mirrored ones by a few units in the last place, weighed here.
    constexpr int first = TruePeakKernels::signedFirstTap, last = first + TruePeakKernels::signedTaps - 1;
    double mirrorError = 0.0;
    for (int q = 0; q < numPhases / 2; ++q)
    {
        double error = 0.0;
        for (int k = first; k <= last; ++k)
            error += std::abs ((double) kernel[numPhases - 1 - q][k] - (double) kernel[q][numTaps - 1 - k]);
        mirrorError = std::max (mirrorError, error);
    }
    signedTaps = TruePeakKernels::makeSignedTaps (kernel);

    // The signed sums and the filter itself are rounded in float over at most 49 terms: far
    // less than 1e-4 of the largest possible sum of |tap × input|.
    signedTailSum = std::nextafter ((float) (signedOuter + mirrorError + 1.0e-4 * all), 1.0f);

    const int chosen = defaultVectorSet.load (std::memory_order_relaxed);
    setVectorSet (chosen < 0 ? TruePeakKernels::getWidest() : (VectorSet) chosen);

    std::fill (std::begin (magnitude), std::end (magnitude), 0.0f);
    for (auto& channel : signal)
        std::fill (std::begin (channel), std::end (channel), 0.0f);

    reset();
}

void TruePeakDetector::setVectorSet (VectorSet set) noexcept
{
    vectors = TruePeakKernels::canRun (set) ? set : TruePeakKernels::getWidest();
}

void TruePeakDetector::setDefaultVectorSet (VectorSet set) noexcept
{
    defaultVectorSet.store ((int) set, std::memory_order_relaxed);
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
    magnitudeRest = 0;
}

void TruePeakDetector::processUnsettled (bool stereo) noexcept
{
    const float* oldestLeft = history[0] + writeIndex + 1;
    const float* oldestRight = stereo ? history[1] + writeIndex + 1 : nullptr;

    // The finer bound: the sum over the window of |input| × (largest |tap| of any phase at that
    // position), with a margin for rounding, denormals flushed to zero included. An input that is
    // not a number makes every output of its channel not a number for 48 frames, and such
    // outputs never count, so the bound may pass over it.
    if (TruePeakKernels::envelopeSum (vectors, envelopeByAge, oldestLeft, oldestRight) * boundMargin + boundFloor > maxAbs)
    {
        float m = TruePeakKernels::filterMax (vectors, kernelByTap, history[0] + writeIndex + numTaps);
        if (stereo)
            m = std::max (m, TruePeakKernels::filterMax (vectors, kernelByTap, history[1] + writeIndex + numTaps));

        raiseMaximum (m);
    }

    advance();
}

void TruePeakDetector::raiseMaximum (float m) noexcept
{
    if (m > maxAbs)
    {
        maxAbs = m;
        updateQuietLimit();
    }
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
    bool historyFinite = storeSamples (history[0] + writeIndex, stereo ? history[1] + writeIndex : nullptr, 0, numTaps);

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (chunkFrames, numFrames - done);
        const bool chunkFinite = storeSamples (left + done, stereo ? right + done : nullptr, numTaps, n);
        processChunk (n, usedChannels, historyFinite && chunkFinite);

        std::copy (magnitude + n, magnitude + n + numTaps, magnitude);
        for (int c = 0; c < usedChannels; ++c)
            std::copy (signal[c] + n, signal[c] + n + numTaps, signal[c]);

        if (! (historyFinite && chunkFinite))
            historyFinite = historyIsFinite (usedChannels);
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
        if (! (isQuiet (left[i]) && (! stereo || isQuiet (right[i]))))
            break;
        ++quiet;
    }
    quietFrames = quiet == numFrames ? std::min (numTaps, quietFrames + numFrames) : quiet;
    rightFrames = stereo ? (int) std::min<int64_t> ((int64_t) rightFrames + numFrames, numTaps) : 0;
}

bool TruePeakDetector::storeSamples (const float* left, const float* right, int position, int numSamples) noexcept
{
    // The louder channel, a value that is not a number counting as 0: its channel's outputs
    // never count (see processUnsettled). The samples themselves are kept beside them.
    float* out = magnitude + position;
    std::copy (left, left + numSamples, signal[0] + position);
    if (right != nullptr)
        std::copy (right, right + numSamples, signal[1] + position);

    constexpr float infinity = std::numeric_limits<float>::infinity();
    bool finite = true;
    int i = 0;
#if LEXAMETER_TRUE_PEAK_SSE
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 zero = _mm_setzero_ps(), inf = _mm_set1_ps (infinity);
    __m128 notFinite = zero;
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 l = _mm_and_ps (_mm_loadu_ps (left + i), absMask);
        notFinite = _mm_or_ps (notFinite, _mm_cmpnlt_ps (l, inf));
        __m128 m = _mm_max_ps (l, zero);
        if (right != nullptr)
        {
            const __m128 r = _mm_and_ps (_mm_loadu_ps (right + i), absMask);
            notFinite = _mm_or_ps (notFinite, _mm_cmpnlt_ps (r, inf));
            m = _mm_max_ps (m, _mm_max_ps (r, zero));
        }
        _mm_storeu_ps (out + i, m);
    }
    finite = _mm_movemask_ps (notFinite) == 0;
#endif
    for (; i < numSamples; ++i)
    {
        const float l = std::abs (left[i]);
        float m = l >= 0.0f ? l : 0.0f;
        finite = finite && l < infinity;
        if (right != nullptr)
        {
            const float r = std::abs (right[i]);
            m = std::max (m, r >= 0.0f ? r : 0.0f);
            finite = finite && r < infinity;
        }
        out[i] = m;
    }
    return finite;
}

bool TruePeakDetector::historyIsFinite (int usedChannels) const noexcept
{
    for (int c = 0; c < usedChannels; ++c)
        for (int i = 0; i < numTaps; ++i)
            if (! (std::abs (signal[c][i]) < std::numeric_limits<float>::infinity()))
                return false;
    return true;
}

void TruePeakDetector::processChunk (int numFrames, int usedChannels, bool finite) noexcept
{
    // Frame b of the chunk has its window at positions b + 1 to b + 48; positions past the
    // chunk are 0 so that whole groups can be read.
    const int groups = (numFrames + groupFrames - 1) / groupFrames;
    const int readEnd = std::min (magnitudeLength, groups * groupFrames + numTaps + groupFrames);
    std::fill (magnitude + numTaps + numFrames, magnitude + readEnd, 0.0f);
    for (int c = 0; c < usedChannels; ++c)
        std::fill (signal[c] + numTaps + numFrames, signal[c] + readEnd, 0.0f);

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
        // The windows of the group's frames lie within tiles g to g + 3. Windows of zeros give
        // outputs of zero, which never raise the maximum.
        const float loudest = std::max (std::max (tileMax[g], tileMax[g + 1]), std::max (tileMax[g + 2], tileMax[g + 3]));
        if (loudest < quietLimit || loudest == 0.0f)
            continue;

        // Per frame: the centre of the window weighed position by position, the rest by the
        // loudest value of the group. On dense material it settles nothing; after a group where it
        // did not settle one frame it rests for a while.
        const int first = g * groupFrames;
        const int count = std::min (groupFrames, numFrames - first);
        const unsigned int inChunk = (1u << count) - 1;
        unsigned int over = inChunk;
        if (magnitudeRest > 0)
        {
            --magnitudeRest;
        }
        else
        {
            over &= TruePeakKernels::magnitudeMask (vectors, envelopeByAge + centreFirst, magnitude + first + 1 + centreFirst,
                                                    outerEnvelopeSum * loudest, maxAbs);
            if (over != 0)
                magnitudeRest = magnitudeRestGroups;
        }
        if (over == 0)
            continue;

        if (! finite)
        {
            for (int i = 0; i < count; ++i)
                if ((over >> i & 1) != 0)
                    settleFrame (first + i, usedChannels);
            continue;
        }

        // Then per channel: the centre taps summed with their signs, each phase on its own, the
        // rest by the loudest value. Most frames of dense noise end here.
        unsigned int channelOver[maxChannels] = { 0, 0 };
        for (int c = 0; c < usedChannels; ++c)
            channelOver[c] = over & TruePeakKernels::signedMask (vectors, signedTaps, signal[c] + numTaps + first,
                                                                 signedTailSum * loudest, maxAbs);

        for (unsigned int left = channelOver[0] | channelOver[1]; left != 0; left &= left - 1)
        {
            const int i = countTrailingZeros (left);
            settleChannels (first + i, (channelOver[0] >> i & 1) | (channelOver[1] >> i & 1) << 1);
        }
    }
}

void TruePeakDetector::settleChannels (int frame, unsigned int channelMask) noexcept
{
    float m = 0.0f;
    for (int c = 0; c < maxChannels; ++c)
        if ((channelMask >> c & 1) != 0)
            m = std::max (m, TruePeakKernels::filterMax (vectors, kernelByTap, signal[c] + numTaps + frame));

    raiseMaximum (m);
}

void TruePeakDetector::settleFrame (int frame, int usedChannels) noexcept
{
    // The frame's window of 48 samples, oldest first.
    const float* left = signal[0] + frame + 1;
    const float* right = usedChannels == 2 ? signal[1] + frame + 1 : nullptr;

    if (TruePeakKernels::envelopeSum (vectors, envelopeByAge, left, right) * boundMargin + boundFloor > maxAbs)
        settleChannels (frame, usedChannels == 2 ? 3u : 1u);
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

} // namespace Lexameter
