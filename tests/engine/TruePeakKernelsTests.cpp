#include "ReferenceTruePeak.h"
#include "TruePeakKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Lexameter;
using namespace Lexameter::TruePeakKernels;

namespace
{

struct NamedSet { VectorSet set; const char* name; };
const NamedSet allSets[] = { { VectorSet::plain, "plain" }, { VectorSet::sse2, "SSE2" }, { VectorSet::avx, "AVX" } };

/** The largest |sum over the centre taps| of any phase for the frame whose newest sample is newest[0], in double. */
double centreSum (const test::ReferenceTruePeak& filter, const float* newest)
{
    double largest = 0.0;
    for (int p = 0; p < numPhases; ++p)
    {
        double sum = 0.0;
        for (int k = signedFirstTap; k < signedFirstTap + signedTaps; ++k)
            sum += (double) filter.kernel[p][k] * (double) newest[-k];
        largest = std::max (largest, std::abs (sum));
    }
    return largest;
}

} // namespace

TEST (TruePeakKernels, SignedBoundNeverFallsBelowTheCentreSumOfAnyPhase)
{
    const test::ReferenceTruePeak filter;
    const auto taps = makeSignedTaps (filter.kernel);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);

    // Frames of random samples, and frames whose centre samples carry the signs of one phase's
    // taps (where that phase's output is as large as it can be), at several scales.
    std::vector<float> samples (64 + groupFrames);
    for (int round = 0; round < 400; ++round)
    {
        const float scale = std::pow (10.0f, (float) (round % 5) - 3.0f);
        for (auto& x : samples)
            x = u (rng) * scale;

        if (round % 2 == 1)
            for (int i = 0; i < groupFrames; i += 3)
            {
                const int phase = (round / 2 + i) % numPhases;
                for (int k = signedFirstTap; k < signedFirstTap + signedTaps; ++k)
                    samples[(size_t) (48 + i - k)] = std::copysign (scale * (0.9f + 0.1f * std::abs (u (rng))), filter.kernel[phase][k]);
            }

        const float* newest = samples.data() + 48;
        for (const auto& s : allSets)
        {
            if (! canRun (s.set))
                continue;

            SCOPED_TRACE (std::string (s.name) + ", round " + std::to_string (round));
            int clear = 0;
            for (int i = 0; i < groupFrames; ++i)
            {
                const auto exact = (float) centreSum (filter, newest + i);
                // the bound with nothing for the taps outside the centre must reach the exact sum ...
                EXPECT_NE (signedMask (s.set, taps, newest, 0.0f, exact) >> i & 1, 0u) << "frame " << i;
                // ... and stay close to it
                clear += (signedMask (s.set, taps, newest, 0.0f, exact * 1.001f) >> i & 1) == 0 ? 1 : 0;
            }
            EXPECT_EQ (clear, groupFrames);
        }
    }
}

TEST (TruePeakKernels, EveryVectorSetFiltersTheSameBits)
{
    const test::ReferenceTruePeak filter;
    alignas (32) float byTap[numTaps][numPhases];
    for (int k = 0; k < numTaps; ++k)
        for (int p = 0; p < numPhases; ++p)
            byTap[k][p] = filter.kernel[p][k];

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> window (numTaps);
    for (int round = 0; round < 2000; ++round)
    {
        for (auto& x : window)
            x = u (rng) * (round % 2 == 0 ? 1.0f : 1.0e-3f);
        const float* newest = window.data() + numTaps - 1;

        // the plain form: each phase summed product by product in order of tap
        float expected = 0.0f;
        for (int p = 0; p < numPhases; ++p)
        {
            float y = 0.0f;
            for (int k = 0; k < numTaps; ++k)
            {
                const float product = filter.kernel[p][k] * newest[-k];
                y = y + product;
            }
            expected = std::max (expected, std::abs (y));
        }

        for (const auto& s : allSets)
            if (canRun (s.set))
            {
                const float got = filterMax (s.set, byTap, newest);
                ASSERT_EQ (std::memcmp (&got, &expected, sizeof (float)), 0) << s.name << ", round " << round;
            }
    }
}
