#include "Analyser.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define LEXAMETER_ANALYSER_SSE 1
#else
 #define LEXAMETER_ANALYSER_SSE 0
#endif

namespace Lexameter
{

namespace
{
    constexpr double silencePower = 1.0e-9;          // a 20 ms block below this is digital silence
    constexpr float eventThreshold = 0.70794576f;    // −3 dBFS
    constexpr int minGapBlocks = 13;                 // 0.26 s of silence between sounds counts as a gap
    constexpr double blockSeconds = 0.02;

    // Frame counts from a time and a rate; a rate that is not a number gives 0 instead of an undefined cast.
    int64_t roundHalfAway (double x) noexcept
    {
        return x > 0.0 ? (int64_t) std::round (std::min (x, 1.0e15)) : 0;
    }

    int64_t truncate (double x) noexcept
    {
        return x > 0.0 ? (int64_t) std::min (x, 1.0e15) : 0;
    }
}

Analyser::Analyser()
{
    reset();
}

void Analyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    blockLength = (int) std::max<int64_t> (1, roundHalfAway (sampleRate * 0.02));
    windowLength = (int) std::max<int64_t> (1, roundHalfAway (sampleRate * 0.1));
    reset();
}

void Analyser::reset() noexcept
{
    totalPower = 0.0;
    windowPower = 0.0;
    noiseFloorPower = -1.0;
    windowFrames = 0;
    windowsStored = 0;
    windowIndex = 0;
    std::fill (std::begin (windowMeans), std::end (windowMeans), 0.0);
    truePeak.reset();

    blockPower = 0.0;
    samplePeak = 0.0f;
    framesProcessed = 0;
    blockFrames = 0;
    headBlockCount = 0;
    tailBlockCount = 0;
    tailBlockIndex = 0;
    atStart = true;
    silentRun = 0;
    gapBlocks = 0;
    leadingSilentBlocks = 0;
    channels = 0;
    channelsDiffer = false;

    history.numBins = 0;
    history.binSeconds = 0.1;
    history.numEvents = 0;
    history.eventsTotal = 0;

    binPower = 0.0;
    binPeak = 0.0f;
    binFrames = 0;
    samplesPerBin = std::max<int64_t> (1, roundHalfAway (sampleRate * 0.1));
    lastOverFrame = -1;
}

void Analyser::process (float left, float right, int numChannels) noexcept
{
    const bool stereo = numChannels >= 2;
    const double l = left, r = right;
    const double p = stereo ? (l * l + r * r) * 0.5 : l * l;

    totalPower += p;
    windowPower += p;

    if (++windowFrames >= windowLength)
        closeWindow();

    channels = numChannels;

    if (stereo && ! channelsDiffer && std::abs (left - right) > 0.0f)
        channelsDiffer = true;

    const float framePeak = stereo ? std::max (std::abs (left), std::abs (right)) : std::abs (left);
    samplePeak = std::max (samplePeak, framePeak);
    blockPower += p;

    binPower += p;
    binPeak = std::max (binPeak, framePeak);

    if (++binFrames >= samplesPerBin)
        closeBin();

    if (framePeak > eventThreshold)
        takeOverFrame (framePeak);

    ++framesProcessed;

    if (++blockFrames >= blockLength)
        closeBlock();

    // Last, as nothing above depends on it: no value needs to outlive the call.
    truePeak.process (left, right, numChannels);
}

void Analyser::takeOverFrame (float framePeak) noexcept
{
    if (lastOverFrame < 0 || framesProcessed - lastOverFrame > truncate (sampleRate * 0.5))
    {
        if (history.numEvents < History::maxEvents)
        {
            history.eventSeconds[history.numEvents] = (float) ((double) framesProcessed / sampleRate);
            history.eventPeak[history.numEvents] = framePeak;
            ++history.numEvents;
        }

        ++history.eventsTotal;
    }
    else if (history.numEvents > 0 && history.eventsTotal == history.numEvents)
    {
        auto& last = history.eventPeak[history.numEvents - 1];
        last = std::max (last, framePeak);
    }

    lastOverFrame = framesProcessed;
}

void Analyser::process (const float* left, const float* right, int numFrames, int numChannels) noexcept
{
    if (numFrames <= 0)
        return;

    const bool stereo = numChannels >= 2;
    if (! stereo)
        right = left;

    channels = numChannels;
    truePeak.process (left, right, numFrames, numChannels);

    // Spans that end where the next window, block or bin closes, so that no frame inside one
    // needs a test of a counter.
    for (int done = 0; done < numFrames;)
    {
        const int64_t untilClose = std::min ({ (int64_t) (windowLength - windowFrames), (int64_t) (blockLength - blockFrames),
                                               samplesPerBin - binFrames, (int64_t) (numFrames - done) });
        const int n = (int) std::max<int64_t> (1, untilClose);

        takeSpan (left + done, right + done, n, stereo);
        done += n;

        windowFrames += n;
        if (windowFrames >= windowLength)
            closeWindow();

        binFrames += n;
        if (binFrames >= samplesPerBin)
            closeBin();

        blockFrames += n;
        if (blockFrames >= blockLength)
            closeBlock();
    }
}

void Analyser::takeSpan (const float* left, const float* right, int numFrames, bool stereo) noexcept
{
    // Each sum is still added to frame by frame in order; only the peak, which is a maximum,
    // is taken over the span at once.
    double total = totalPower, window = windowPower, block = blockPower, bin = binPower;

    if (stereo)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const double l = left[i], r = right[i];
            const double p = (l * l + r * r) * 0.5;
            total += p;
            window += p;
            block += p;
            bin += p;
        }
    }
    else
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const double l = left[i];
            const double p = l * l;
            total += p;
            window += p;
            block += p;
            bin += p;
        }
    }

    totalPower = total;
    windowPower = window;
    blockPower = block;
    binPower = bin;

    // A frame peak that is not a number never counts, as in std::max (peak, framePeak).
    float spanPeak = 0.0f;
    int i = 0;
    const int64_t firstFrame = framesProcessed;

#if LEXAMETER_ANALYSER_SSE
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 threshold = _mm_set1_ps (eventThreshold);
    __m128 peak4 = _mm_setzero_ps();
    bool testDifference = stereo && ! channelsDiffer;

    // Frames over the threshold no more than this many frames apart belong to one event; when it
    // is 3 or more, the frames of four in a row that follow an event's frame closely enough continue it.
    const int64_t eventGap = truncate (sampleRate * 0.5);

    for (; i + 4 <= numFrames; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i);
        const __m128 r = _mm_loadu_ps (right + i);

        // max (|left|, |right|) as std::max (|left|, |right|) gives it: |left| unless |right| is larger.
        const __m128 framePeak = _mm_max_ps (_mm_and_ps (r, absMask), _mm_and_ps (l, absMask));
        peak4 = _mm_max_ps (framePeak, peak4);

        const __m128 overLanes = _mm_cmpgt_ps (framePeak, threshold);
        if (const int over = _mm_movemask_ps (overLanes); over != 0)
        {
            // lanes of the first and the last frame over the threshold, without branches
            static constexpr int8_t firstLane[16] = { 0, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0 };
            static constexpr int8_t lastLane[16] = { 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3 };
            const int firstOver = firstLane[over], lastOver = lastLane[over];

            if (lastOverFrame >= 0 && eventGap >= 3 && firstFrame + i + firstOver - lastOverFrame <= eventGap)
            {
                // All of them continue the current event: its peak rises to the largest of them
                // (lanes not over the threshold, not-a-number ones included, count as 0).
                if (history.numEvents > 0 && history.eventsTotal == history.numEvents)
                {
                    __m128 m = _mm_and_ps (framePeak, overLanes);
                    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
                    m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
                    auto& last = history.eventPeak[history.numEvents - 1];
                    last = std::max (last, _mm_cvtss_f32 (m));
                }
                lastOverFrame = firstFrame + i + lastOver;
            }
            else
            {
                for (int k = i; k < i + 4; ++k)
                {
                    const float fp = stereo ? std::max (std::abs (left[k]), std::abs (right[k])) : std::abs (left[k]);
                    if (fp > eventThreshold)
                    {
                        framesProcessed = firstFrame + k;
                        takeOverFrame (fp);
                    }
                }
            }
        }

        if (testDifference && _mm_movemask_ps (_mm_cmpgt_ps (_mm_and_ps (_mm_sub_ps (l, r), absMask), _mm_setzero_ps())) != 0)
        {
            channelsDiffer = true;
            testDifference = false;
        }
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peak4);
    for (const auto lane : lanes)
        spanPeak = std::max (spanPeak, lane);
#endif

    for (; i < numFrames; ++i)
    {
        const float fp = stereo ? std::max (std::abs (left[i]), std::abs (right[i])) : std::abs (left[i]);
        spanPeak = std::max (spanPeak, fp);

        if (fp > eventThreshold)
        {
            framesProcessed = firstFrame + i;
            takeOverFrame (fp);
        }

        if (stereo && ! channelsDiffer && std::abs (left[i] - right[i]) > 0.0f)
            channelsDiffer = true;
    }

    samplePeak = std::max (samplePeak, spanPeak);
    binPeak = std::max (binPeak, spanPeak);
    framesProcessed = firstFrame + numFrames;
}

void Analyser::closeWindow() noexcept
{
    windowMeans[windowIndex] = windowPower / windowLength;
    windowPower = 0.0;
    windowFrames = 0;
    windowIndex = (windowIndex + 1) % numWindowMeans;
    windowsStored = std::min (windowsStored + 1, numWindowMeans);

    if (windowsStored < numWindowMeans)
        return;

    // The loudest of five consecutive windows stands for the stretch, so a stretch with any
    // sound in it cannot pass for room tone.
    double m = 0.0;
    for (const auto mean : windowMeans)
        m = std::max (m, mean);

    if (m > silencePower && (noiseFloorPower < 0.0 || m < noiseFloorPower))
        noiseFloorPower = m;
}

void Analyser::closeBlock() noexcept
{
    const double mean = blockPower / blockLength;
    blockPower = 0.0;
    blockFrames = 0;

    if (headBlockCount < maxStoredBlocks)
        headBlocks[headBlockCount++] = (float) mean;

    tailBlocks[tailBlockIndex] = (float) mean;
    tailBlockIndex = (tailBlockIndex + 1) % maxStoredBlocks;
    tailBlockCount = std::min (tailBlockCount + 1, maxStoredBlocks);

    if (mean < silencePower)
    {
        ++silentRun;
        return;
    }

    if (atStart)
        leadingSilentBlocks = silentRun;
    else if (silentRun >= minGapBlocks)
        gapBlocks += silentRun;

    atStart = false;
    silentRun = 0;
}

void Analyser::closeBin() noexcept
{
    if (history.numBins == History::maxBins)
    {
        for (int i = 0; i < History::maxBins / 2; ++i)
        {
            history.power[i] = (history.power[2 * i] + history.power[2 * i + 1]) * 0.5f;
            history.peak[i] = std::max (history.peak[2 * i], history.peak[2 * i + 1]);
        }

        samplesPerBin *= 2;
        history.binSeconds *= 2.0;
        history.numBins = History::maxBins / 2;

        // The open bin is as long as an old bin only; it goes on collecting until it is as long
        // as the merged ones.
        return;
    }

    history.power[history.numBins] = (float) (binPower / (double) binFrames);
    history.peak[history.numBins] = binPeak;
    ++history.numBins;

    binPower = 0.0;
    binPeak = 0.0f;
    binFrames = 0;
}

Measurement Analyser::getMeasurement() const noexcept
{
    Measurement m;

    m.seconds = (float) ((double) framesProcessed / sampleRate);
    m.rms = framesProcessed > 0 && totalPower > 0.0 ? (float) (10.0 * std::log10 (totalPower / (double) framesProcessed))
                                                    : -100.0f;
    m.noise = noiseFloorPower > 0.0 ? (float) (10.0 * std::log10 (noiseFloorPower)) : -100.0f;

    const float trueMax = truePeak.getMaximum();
    m.truePeak = samplePeak > 0.0f && trueMax > 0.0f ? 20.0f * std::log10 (std::max (1.0e-6f, trueMax)) : -100.0f;
    m.peak = samplePeak > 0.0f ? 20.0f * std::log10 (std::max (1.0e-6f, samplePeak)) : -100.0f;

    m.gapSilence = (float) ((double) gapBlocks * blockSeconds);
    m.channels = channels;
    m.sameChannels = channels >= 2 && ! channelsDiffer;
    m.sampleRate = (float) sampleRate;

    if (m.rms <= -99.0f)
        return m;

    // Digital silence would pass for a perfect noise floor; a floor close to the level
    // with enough of it in the stream cannot be trusted.
    const auto silentBlocks = (double) (silentRun + leadingSilentBlocks + gapBlocks);
    if (m.noise > m.rms - 15.0f && silentBlocks * blockSeconds >= 0.5)
    {
        m.noise = -100.0f;
        m.noiseGated = true;
    }

    findRoomTone (m);
    return m;
}

void Analyser::findRoomTone (Measurement& m) const noexcept
{
    const float thresholdDb = std::max (m.rms - 30.0f, m.noise + 10.0f);
    const double threshold = std::pow (10.0, (double) thresholdDb / 10.0);
    const auto isSilent = [] (float power) { return (double) power < silencePower; };

    int silentBefore = 0;
    bool voiceAtHead = false;
    for (int i = 0; i < headBlockCount && ! voiceAtHead; ++i)
    {
        if ((double) headBlocks[i] > threshold)
        {
            m.head = (float) (i * blockSeconds);
            m.headSilent = i > 0 && 2 * silentBefore >= i;
            voiceAtHead = true;
        }
        else if (isSilent (headBlocks[i]))
        {
            ++silentBefore;
        }
    }

    if (! voiceAtHead && headBlockCount == maxStoredBlocks)
        m.head = 30.0f;

    int silentAfter = 0;
    for (int j = 0; j < tailBlockCount; ++j)
    {
        const float power = tailBlocks[(tailBlockIndex - 1 - j + maxStoredBlocks) % maxStoredBlocks];

        if ((double) power > threshold)
        {
            m.tail = (float) ((double) blockFrames / sampleRate + j * blockSeconds);
            m.tailSilent = j > 0 && 2 * silentAfter >= j;
            return;
        }

        if (isSilent (power))
            ++silentAfter;
    }

    if (tailBlockCount == maxStoredBlocks)
        m.tail = 30.0f;
}

} // namespace Lexameter
