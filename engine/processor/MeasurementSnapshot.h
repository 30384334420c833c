#pragma once

#include "Measurement.h"

#include <atomic>
#include <cstdint>

namespace Lexameter
{

/** One measurement published by the audio thread for the message thread under a sequence
    counter that is odd while a write is under way. One writer, one reader; neither waits
    for the other beyond the few instructions of a write that a read happens to overlap. */
class MeasurementSnapshot
{
public:
    /** Sequence 0 and all values 0. */
    MeasurementSnapshot() noexcept;

    /** Publishes the measurement's eighteen values. Audio thread only. */
    void write (const Measurement& measurement) noexcept;

    /** Copies the newest complete measurement and the sequence it was published under,
        retrying while a write is under way. Message thread only. */
    void read (Measurement& result, int& sequenceRead) const noexcept;

    /** The sequence counter as it stands (odd while a write is under way). */
    int getSequence() const noexcept;

protected:
    std::atomic<uint32_t> sequence { 0 };
    std::atomic<float> values[Measurement::numFields];
};

} // namespace Lexameter
