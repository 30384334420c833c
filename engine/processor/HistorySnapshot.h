#pragma once

#include "Measurement.h"

#include <atomic>
#include <cstdint>

namespace Lexameter
{

/** The level map of the running pass with its pass number, published by the audio thread for
    the message thread under a sequence counter that is odd while a write is under way. */
class HistorySnapshot
{
public:
    static constexpr int maxReadAttempts = 50;

    /** Sequence 0, every value 0, binSeconds 0.1. */
    HistorySnapshot() noexcept;

    /** Publishes the bins and events in use, the counts, the bin length and the pass number;
        entries beyond the counts keep what they held. Audio thread only. */
    void write (const History& history, int pass) noexcept;

    /** Copies the newest complete map into result (counts clamped to capacity) and returns true
        with its sequence and pass number; false after 50 attempts that met a write under way,
        in which case result is of no use. Message thread only. */
    bool read (History& result, int& sequenceRead, int& passRead) const noexcept;

    /** The sequence counter as it stands (odd while a write is under way). */
    int getSequence() const noexcept;

protected:
    std::atomic<uint32_t> sequence { 0 };
    std::atomic<float> power[History::maxBins];
    std::atomic<float> peak[History::maxBins];
    std::atomic<float> eventSeconds[History::maxEvents];
    std::atomic<float> eventPeak[History::maxEvents];
    std::atomic<int> numBins { 0 };
    std::atomic<int> numEvents { 0 };
    std::atomic<int> eventsTotal { 0 };
    std::atomic<int> pass { 0 };
    std::atomic<double> binSeconds { 0.1 };

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
                   "the audio thread must never wait on a snapshot word");
};

} // namespace Lexameter
