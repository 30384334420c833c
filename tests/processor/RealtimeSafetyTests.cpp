#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this program passes through these replacements. They count only on
// the thread that is inside processBlock, so the timer and the file batch's threads never count.
namespace
{
    thread_local bool counting = false;
    std::atomic<int> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);

        const auto a = (std::size_t) alignment;

        if (auto* p = std::aligned_alloc (a, ((size + a - 1) / a) * a))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                       { return allocate (size); }
void* operator new[] (std::size_t size)                                     { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept       { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept     { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                   { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                 { return allocateAligned (size, a); }
void operator delete (void* p) noexcept                                     { std::free (p); }
void operator delete[] (void* p) noexcept                                   { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                        { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                      { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                 { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept      { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept    { std::free (p); }

using Lexameter::test::ProcessorHarness;

namespace
{
    /** Runs blocks through processBlock, counting allocations only inside it. */
    class CountingHarness  : public ProcessorHarness
    {
    public:
        CountingHarness() : ProcessorHarness (48000.0, 2, 4096) {}

        void countedBlock (int n, bool playing, int64_t position, bool offline, bool withPlayHead = true)
        {
            fill (n, 0.8f);
            head.hasInfo = withPlayHead;
            head.playing = playing;
            head.samples = position >= 0 ? std::optional<int64_t> (position) : std::nullopt;
            head.seconds = position >= 0 ? std::optional<double> ((double) position / 48000.0) : std::nullopt;
            processor.setNonRealtime (offline);

            counting = true;
            processor.processBlock (buffer, midi);
            counting = false;
        }
    };
}

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    // The counter itself works.
    counting = true;
    delete new int (1);
    counting = false;
    ASSERT_EQ (allocations.exchange (0), 1);

    CountingHarness h;
    int64_t position = 0;

    // A long realtime pass (past the first merge of the level map at 102.4 s), with looping jumps.
    for (int b = 0; b < 1300; ++b, position += 4096)
        h.countedBlock (4096, true, position, false);

    h.countedBlock (512, true, position + 10000, false);
    h.countedBlock (512, true, 0, false);
    h.countedBlock (512, false, 512, false);
    h.countedBlock (512, false, 512, false, false);

    // Peak-hold requests, odd block sizes, an empty block.
    h.processor.peakHoldResetRequested = true;

    for (const auto n : { 1, 7, 0, 4097 - 1, 33 })
        h.countedBlock (n, true, 100000, false);

    // Offline with and without play-head information, a switch back and forth, pass ends.
    position = 0;

    for (int b = 0; b < 200; ++b, position += 512)
        h.countedBlock (512, true, position, true);

    h.countedBlock (512, false, position, true);
    h.countedBlock (512, false, position, true);

    for (int b = 0; b < 50; ++b)
        h.countedBlock (512, false, -1, true, false);

    h.countedBlock (512, true, 0, false);
    h.countedBlock (512, true, 512, true);
    h.countedBlock (512, false, 1024, false);

    EXPECT_EQ (allocations.load(), 0);

    // The pass was measured while nothing was allocated.
    h.tick (0.0);
    EXPECT_GT (h.processor.changeCounter, 0);
}
