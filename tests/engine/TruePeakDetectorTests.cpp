#include "ReferenceTruePeak.h"
#include "TruePeakDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined (__SSE2__)
 #include <xmmintrin.h>
#endif

using namespace Lexameter;

namespace
{

using ReferenceDetector = test::ReferenceTruePeak;

struct Frame { float left, right; int channels; };

/** Feeds the frames in blocks of the given lengths in turn (a block also ends where the channel
    count changes) and compares the maximum with the reference's after every block. */
void expectBlocksSameAsReference (const std::vector<Frame>& frames, const std::vector<int>& blockLengths)
{
    TruePeakDetector fast;
    ReferenceDetector reference;
    std::vector<float> left, right;

    size_t turn = 0;
    for (size_t position = 0; position < frames.size(); ++turn)
    {
        const int channels = frames[position].channels;
        size_t n = std::min ((size_t) blockLengths[turn % blockLengths.size()], frames.size() - position);
        for (size_t i = 1; i < n; ++i)
            if (frames[position + i].channels != channels)
            {
                n = i;
                break;
            }

        left.clear();
        right.clear();
        for (size_t i = position; i < position + n; ++i)
        {
            left.push_back (frames[i].left);
            right.push_back (frames[i].right);
            reference.process (frames[i].left, frames[i].right, channels);
        }
        fast.process (left.data(), channels == 2 ? right.data() : nullptr, (int) n, channels);
        position += n;

        const float a = fast.getMaximum(), b = reference.maxAbs;
        if (std::memcmp (&a, &b, sizeof (float)) != 0)
        {
            ADD_FAILURE() << "block ending at frame " << position << ": " << a << " differs from " << b;
            return;
        }
    }
}

void expectSameAsReference (const std::vector<Frame>& frames, bool expectOutput = true)
{
    for (const auto& lengths : { std::vector<int> { 4097 }, std::vector<int> { 64, 1, 300, 7, 63, 17, 256, 40, 257, 1000, 16, 47 } })
    {
        SCOPED_TRACE ("in blocks of " + std::to_string (lengths.front()) + (lengths.size() > 1 ? " and others" : ""));
        expectBlocksSameAsReference (frames, lengths);
    }

    TruePeakDetector fast;
    ReferenceDetector reference;

    for (size_t i = 0; i < frames.size(); ++i)
    {
        const auto& f = frames[i];
        fast.process (f.left, f.right, f.channels);
        reference.process (f.left, f.right, f.channels);

        const float a = fast.getMaximum(), b = reference.maxAbs;
        if (std::memcmp (&a, &b, sizeof (float)) != 0)
        {
            ADD_FAILURE() << "frame " << i << ": " << a << " differs from " << b;
            return;
        }
    }
    if (expectOutput)
    {
        EXPECT_GT (fast.getMaximum(), 0.0f);
    }
}

std::vector<Frame> randomFrames (size_t count, uint32_t seed, float scale)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<Frame> frames (count);
    for (auto& f : frames)
        f = { u (rng) * scale, u (rng) * scale, 2 };
    return frames;
}

/** Windows that drive one phase to exactly its largest possible output, at slowly drifting
    scales around the running maximum, so that skipping must decide on a hair's breadth. */
std::vector<Frame> worstCaseFrames (const TruePeakDetector& detector, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> phaseOf (0, 7);
    std::uniform_real_distribution<float> drift (-3.0e-7f, 3.0e-7f);
    std::vector<Frame> frames;

    for (int round = 0; round < 400; ++round)
    {
        const int p = phaseOf (rng);
        const float scale = 0.9f * (1.0f + drift (rng) * (float) (round % 7));
        // newest sample meets tap 0, so the window is written oldest (tap 47) first
        for (int k = 47; k >= 0; --k)
        {
            const float v = std::copysign (scale, detector.getTap (p, k));
            frames.push_back ({ v, round % 3 == 0 ? -v : v * 0.999999f, round % 5 == 0 ? 1 : 2 });
        }
    }
    return frames;
}

} // namespace

TEST (TruePeakDetector, KernelIsBuiltAsDescribed)
{
    TruePeakDetector detector;
    ReferenceDetector reference;
    float largest = 0.0f;
    for (int p = 0; p < 8; ++p)
        for (int k = 0; k < 48; ++k)
        {
            EXPECT_EQ (detector.getTap (p, k), reference.kernel[p][k]) << "phase " << p << " tap " << k;
            largest = std::max (largest, detector.getTap (p, k));
        }
    EXPECT_NEAR (largest, 0.99355f, 0.000005f);
}

TEST (TruePeakDetector, SingleFullScaleSampleGivesTheLargestTap)
{
    TruePeakDetector detector;
    detector.process (1.0f, 0.0f, 2);
    for (int i = 0; i < 100; ++i)
        detector.process (0.0f, 0.0f, 2);
    EXPECT_NEAR (detector.getMaximum(), 0.99355f, 0.000005f);
}

TEST (TruePeakDetector, QuarterRateSineBetweenItsSamples)
{
    // sampled at ±45° of its phase, every sample is 0.5 · √½ ≈ 0.354
    const auto sample = [] (int n) { return (float) (0.5 * std::sin (M_PI * 0.5 * n + M_PI * 0.25)); };
    EXPECT_NEAR (sample (0), 0.35355f, 0.00001f);

    // Once the filter's 48-sample history is full, every output lies within 1 % of 0.5.
    ReferenceDetector reference;
    TruePeakDetector detector;
    float steadyMax = 0.0f;
    for (int n = 0; n < 4000; ++n)
    {
        const float m = reference.process (sample (n), 0.0f, 1);
        detector.process (sample (n), 0.0f, 1);
        if (n >= 47)
            steadyMax = std::max (steadyMax, m);
    }
    EXPECT_NEAR (steadyMax, 0.5f, 0.005f);

    // Started abruptly from silence, the onset rings higher than the steady state.
    EXPECT_GT (detector.getMaximum(), steadyMax);
    EXPECT_EQ (detector.getMaximum(), reference.maxAbs);

    // Faded in, it never rings, and the detector reads the steady level.
    TruePeakDetector faded;
    for (int n = 0; n < 20000; ++n)
    {
        const float fade = n < 10000 ? (float) (0.5 - 0.5 * std::cos (M_PI * n / 10000.0)) : 1.0f;
        faded.process (sample (n) * fade, 0.0f, 1);
    }
    EXPECT_NEAR (faded.getMaximum(), 0.5f, 0.005f);
}

TEST (TruePeakDetector, ResetAndSilence)
{
    TruePeakDetector detector;
    detector.process (0.8f, -0.9f, 2);
    EXPECT_GT (detector.getMaximum(), 0.0f);

    detector.reset();
    EXPECT_EQ (detector.getMaximum(), 0.0f);
    for (int i = 0; i < 1000; ++i)
        detector.process (0.0f, 0.0f, 2);
    EXPECT_EQ (detector.getMaximum(), 0.0f);
}

TEST (TruePeakDetector, ChannelsTakenIntoAccount)
{
    const auto run = [] (float leftGain, float rightGain, int channels)
    {
        TruePeakDetector detector;
        for (int n = 0; n < 2000; ++n)
        {
            const auto s = (float) std::sin (0.3 * n);
            detector.process (s * leftGain, s * rightGain, channels);
        }
        return detector.getMaximum();
    };

    EXPECT_EQ (run (0.5f, 0.0f, 1), run (0.5f, 0.9f, 1));     // one channel: right is ignored
    EXPECT_EQ (run (0.5f, 0.9f, 2), run (0.9f, 0.0f, 1));     // two: the larger one decides
    EXPECT_EQ (run (0.9f, 0.5f, 2), run (0.9f, 0.0f, 1));
}

TEST (TruePeakDetector, SameAsPlainFormOnRandomSignals)
{
    struct Row { const char* name; float scale; uint32_t seed; };
    const Row rows[] = {
        { "full scale", 1.0f, 1 },
        { "speech level", 0.1f, 2 },
        { "quiet", 1.0e-4f, 3 },
        { "denormal", 1.0e-39f, 4 },
        { "smallest denormals", 8.0e-45f, 5 },
        { "beyond full scale", 4.0f, 6 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        expectSameAsReference (randomFrames (30000, row.seed, row.scale));
    }
}

TEST (TruePeakDetector, SameAsPlainFormOnAdversarialSignals)
{
    TruePeakDetector probe;

    SCOPED_TRACE ("worst-case windows");
    expectSameAsReference (worstCaseFrames (probe, 11));

    // A decaying signal makes the window's largest value leave over and over.
    std::vector<Frame> decaying;
    for (int n = 0; n < 20000; ++n)
    {
        const auto v = (float) (std::exp (-n / 3000.0) * (n % 2 == 0 ? 1.0 : -0.98));
        decaying.push_back ({ v, v * 0.5f, 2 });
    }
    expectSameAsReference (decaying);

    // Bursts that rise by one float step at a time around the running maximum.
    std::vector<Frame> creeping;
    float level = 0.5f;
    for (int burst = 0; burst < 300; ++burst)
    {
        for (int n = 0; n < 60; ++n)
        {
            const float v = n % 2 == 0 ? level : -level;
            creeping.push_back ({ v, n == 30 ? -1.0f : 0.0f, burst % 2 == 0 ? 1 : 2 });
        }
        level = std::nextafter (level, 1.0f);
    }
    expectSameAsReference (creeping);

    // Isolated impulses, each a little higher than the last, that reach the loudest taps only
    // frames after they arrive.
    std::vector<Frame> impulses;
    float height = 0.5f;
    for (int i = 0; i < 400; ++i)
    {
        impulses.push_back ({ height, i % 3 == 0 ? -height : 0.0f, i % 4 == 0 ? 1 : 2 });
        for (int n = 0; n < 96 + i % 7; ++n)
            impulses.push_back ({ 0.0f, 0.0f, i % 4 == 0 ? 1 : 2 });
        height *= 1.0005f;
    }
    expectSameAsReference (impulses);

    // Each impulse alone, then a short quiet block, then single frames: the frames that follow
    // must not take the quiet block for a whole quiet window.
    std::vector<Frame> spaced;
    std::vector<int> pattern { 1, 20 };
    pattern.resize (97, 1);
    for (int i = 0; i < 200; ++i)
    {
        const float h = 0.5f * std::pow (1.001f, (float) i);
        spaced.push_back ({ h, i % 2 == 0 ? h : 0.0f, 2 });
        spaced.resize (spaced.size() + 96, { 0.0f, 0.0f, 2 });
    }
    expectBlocksSameAsReference (spaced, pattern);

    // Full-scale square waves, silence, and channel counts changing on the way.
    std::vector<Frame> mixed;
    for (int n = 0; n < 20000; ++n)
    {
        const float square = (n / 7) % 2 == 0 ? 1.0f : -1.0f;
        const bool quiet = (n / 500) % 3 == 2;
        mixed.push_back ({ quiet ? 0.0f : square, quiet ? 1.0e-41f : -square, (n / 333) % 2 == 0 ? 2 : 1 });
    }
    expectSameAsReference (mixed);
}

TEST (TruePeakDetector, SameAsPlainFormAroundValuesThatAreNotNumbers)
{
    auto frames = randomFrames (3000, 21, 0.3f);
    frames[1000].left = std::numeric_limits<float>::quiet_NaN();
    frames[1600].right = std::numeric_limits<float>::quiet_NaN();
    expectSameAsReference (frames);

    frames[2500].left = std::numeric_limits<float>::infinity();
    expectSameAsReference (frames);

    // A value that is not a number in one channel must not hide a new largest peak in the other.
    for (const bool inLeft : { true, false })
    {
        SCOPED_TRACE (inLeft ? "left not a number" : "right not a number");
        auto hidden = randomFrames (2000, 22, 0.1f);
        (inLeft ? hidden[1000].left : hidden[1000].right) = std::numeric_limits<float>::quiet_NaN();
        (inLeft ? hidden[1010].right : hidden[1010].left) = 0.95f;
        expectSameAsReference (hidden);

        TruePeakDetector detector;
        for (const auto& f : hidden)
            detector.process (f.left, f.right, f.channels);
        EXPECT_GT (detector.getMaximum(), 0.9f);
    }
}

#if defined (__SSE2__)
TEST (TruePeakDetector, SameAsPlainFormWithDenormalsFlushed)
{
    // The audio thread runs with denormals flushed to zero; the shortcut must hold there too.
    const auto saved = _mm_getcsr();
    _mm_setcsr (saved | 0x8040);

    for (const float scale : { 1.0e-37f, 1.0e-39f, 1.0f })
    {
        SCOPED_TRACE (scale);
        expectSameAsReference (randomFrames (20000, 31, scale), scale > 1.0e-38f);
    }

    _mm_setcsr (saved);
}
#endif

//==============================================================================
namespace
{

using VectorSet = TruePeakDetector::VectorSet;

struct NamedSet { VectorSet set; const char* name; };
const NamedSet allSets[] = { { VectorSet::plain, "plain" }, { VectorSet::sse2, "SSE2" }, { VectorSet::avx, "AVX" } };

/** New detectors start on one vector set while it lives. */
struct DefaultSet
{
    explicit DefaultSet (VectorSet set) { TruePeakDetector::setDefaultVectorSet (set); }
    ~DefaultSet() { TruePeakDetector::setDefaultVectorSet (TruePeakKernels::getWidest()); }
};

/** Samples of random sign whose magnitudes all lie between low and high: no bound on
    magnitudes alone can settle a frame of it. */
std::vector<Frame> denseFrames (size_t count, uint32_t seed, float low, float high)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> size (low, high);
    std::bernoulli_distribution negative (0.5);
    const auto sample = [&] { return negative (rng) ? -size (rng) : size (rng); };
    std::vector<Frame> frames (count);
    for (auto& f : frames)
        f = { sample(), sample(), 2 };
    return frames;
}

} // namespace

TEST (TruePeakDetector, VectorSetIsChosenAndFallsBack)
{
    EXPECT_TRUE (TruePeakKernels::canRun (VectorSet::plain));
    EXPECT_TRUE (TruePeakKernels::canRun (TruePeakKernels::getWidest()));
    EXPECT_EQ (TruePeakDetector().getVectorSet(), TruePeakKernels::getWidest());

    for (const auto& s : allSets)
    {
        SCOPED_TRACE (s.name);
        TruePeakDetector detector;
        detector.setVectorSet (s.set);
        EXPECT_EQ (detector.getVectorSet(), TruePeakKernels::canRun (s.set) ? s.set : TruePeakKernels::getWidest());

        const DefaultSet chosen (s.set);
        EXPECT_EQ (TruePeakDetector().getVectorSet(), detector.getVectorSet());
    }

   #if defined (__SSE2__)
    EXPECT_TRUE (TruePeakKernels::canRun (VectorSet::sse2));
   #endif
}

TEST (TruePeakDetector, EveryVectorSetGivesThePlainFormsBits)
{
    for (const auto& s : allSets)
    {
        if (! TruePeakKernels::canRun (s.set))
        {
            std::printf ("(%s cannot run on this machine)\n", s.name);
            continue;
        }

        SCOPED_TRACE (s.name);
        const DefaultSet chosen (s.set);

        // Silence, then the smallest denormal: the only window that is not all zeros sets the maximum.
        std::vector<Frame> silence (5000, { 0.0f, 0.0f, 2 });
        silence[3000].right = std::numeric_limits<float>::denorm_min();
        silence.resize (8000, { 0.0f, -0.0f, 1 });
        silence[7000].left = -1.0e-3f;

        struct Row { const char* name; std::vector<Frame> frames; };
        const Row rows[] = {
            { "full scale", randomFrames (20000, 41, 1.0f) },
            { "speech level", randomFrames (20000, 42, 0.1f) },
            { "denormal", randomFrames (5000, 43, 1.0e-39f) },
            { "dense, every sample loud", denseFrames (30000, 44, 0.5f, 0.9f) },
            { "dense, every sample at full scale", denseFrames (30000, 45, 1.0f, 1.0f) },
            { "worst-case windows", worstCaseFrames (TruePeakDetector(), 46) },
            { "silence, then one denormal and one quiet sample", silence },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            expectSameAsReference (row.frames);
        }

        auto hidden = denseFrames (4000, 47, 0.05f, 0.1f);
        hidden[1000].left = std::numeric_limits<float>::quiet_NaN();
        hidden[1010].right = 0.95f;
        hidden[3000].right = std::numeric_limits<float>::infinity();
        SCOPED_TRACE ("values that are not numbers");
        expectSameAsReference (hidden);
    }
}

#if defined (__SSE2__)
TEST (TruePeakDetector, EveryVectorSetGivesThePlainFormsBitsWithDenormalsFlushed)
{
    const auto saved = _mm_getcsr();
    _mm_setcsr (saved | 0x8040);

    for (const auto& s : allSets)
    {
        if (! TruePeakKernels::canRun (s.set))
            continue;

        SCOPED_TRACE (s.name);
        const DefaultSet chosen (s.set);
        expectSameAsReference (denseFrames (10000, 51, 1.0e-39f, 1.0e-38f), false);
        expectSameAsReference (denseFrames (10000, 52, 0.3f, 0.6f));
    }

    _mm_setcsr (saved);
}
#endif
