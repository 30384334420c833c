/*
 * Publishes a History from one writer to one reader under a sequence lock. write() makes the
 * counter odd, stores every value with relaxed order, then makes it even with a release store.
 * read() takes an even counter with acquire, copies the values, and keeps the copy only if the
 * counter is unchanged afterwards. Neither side ever blocks or waits.
 */
#include "HistorySnapshot.h"

#include <algorithm>

namespace Lexameter
{

HistorySnapshot::HistorySnapshot() noexcept
{
    for (int i = 0; i < History::maxBins; ++i)
    {
        power[i].store (0.0f, std::memory_order_relaxed);
        peak[i].store (0.0f, std::memory_order_relaxed);
    }

    for (int i = 0; i < History::maxEvents; ++i)
    {
        eventSeconds[i].store (0.0f, std::memory_order_relaxed);
        eventPeak[i].store (0.0f, std::memory_order_relaxed);
    }
}

void HistorySnapshot::write (const History& history, int passNumber) noexcept
{
    // Only write() changes the counter, and it runs on one thread, so a relaxed load gives that
    // thread its own latest value.
    const auto s = sequence.load (std::memory_order_relaxed);

    // The odd count must be visible before any value of this write.
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    // The clamped counts only limit the copy loops. The raw counts are published below, which is
    // why read() clamps them again.
    const auto bins = std::clamp (history.numBins, 0, History::maxBins);
    const auto events = std::clamp (history.numEvents, 0, History::maxEvents);

    for (int i = 0; i < bins; ++i)
    {
        power[i].store (history.power[i], std::memory_order_relaxed);
        peak[i].store (history.peak[i], std::memory_order_relaxed);
    }

    for (int i = 0; i < events; ++i)
    {
        eventSeconds[i].store (history.eventSeconds[i], std::memory_order_relaxed);
        eventPeak[i].store (history.eventPeak[i], std::memory_order_relaxed);
    }

    numBins.store (history.numBins, std::memory_order_relaxed);
    numEvents.store (history.numEvents, std::memory_order_relaxed);
    eventsTotal.store (history.eventsTotal, std::memory_order_relaxed);
    binSeconds.store (history.binSeconds, std::memory_order_relaxed);
    pass.store (passNumber, std::memory_order_relaxed);

    // For example, 4 becomes 5 for the write and 6 here. A reader that acquires 6 sees every store
    // made before this one.
    sequence.store (s + 2, std::memory_order_release);
}

bool HistorySnapshot::read (History& result, int& sequenceRead, int& passRead) const noexcept
{
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto s = sequence.load (std::memory_order_acquire);

        // A write is under way, so the loop retries at once. Each retry uses up one of the
        // attempts.
        if ((s & 1u) != 0)
            continue;

        // Counts from an overlapping write may be anything: clamp before they index.
        result.numBins = std::clamp (numBins.load (std::memory_order_relaxed), 0, History::maxBins);
        result.numEvents = std::clamp (numEvents.load (std::memory_order_relaxed), 0, History::maxEvents);
        result.eventsTotal = eventsTotal.load (std::memory_order_relaxed);
        result.binSeconds = binSeconds.load (std::memory_order_relaxed);
        const auto passNumber = pass.load (std::memory_order_relaxed);

        for (int i = 0; i < result.numBins; ++i)
        {
            result.power[i] = power[i].load (std::memory_order_relaxed);
            result.peak[i] = peak[i].load (std::memory_order_relaxed);
        }

        for (int i = 0; i < result.numEvents; ++i)
        {
            result.eventSeconds[i] = eventSeconds[i].load (std::memory_order_relaxed);
            result.eventPeak[i] = eventPeak[i].load (std::memory_order_relaxed);
        }

        // The fence keeps the value loads ahead of the second counter load. A write that
        // overlapped the copy therefore shows up as a changed counter.
        std::atomic_thread_fence (std::memory_order_acquire);

        // An unchanged even counter means every copied value came from the same complete write.
        if (sequence.load (std::memory_order_relaxed) == s)
        {
            sequenceRead = static_cast<int> (s);
            passRead = passNumber;
            return true;
        }
    }

    return false;
}

int HistorySnapshot::getSequence() const noexcept
{
    return static_cast<int> (sequence.load (std::memory_order_acquire));
}

} // namespace Lexameter
