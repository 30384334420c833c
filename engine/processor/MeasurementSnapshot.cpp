/*
 * Passes measurements from one writing thread to one reading thread through a sequence lock. Write
 * makes the counter odd, stores the values, then makes it even again. Read retries until it sees
 * the same even count before and after copying the values.
 */
#include "MeasurementSnapshot.h"

namespace Lexameter
{

MeasurementSnapshot::MeasurementSnapshot() noexcept
{
    // Zeroing each value means a read before the first write yields the measurement built from
    // zeros, under sequence 0.
    for (auto& v : values)
        v.store (0.0f, std::memory_order_relaxed);
}

void MeasurementSnapshot::write (const Measurement& measurement) noexcept
{
    const auto floats = measurement.toFloats();
    const auto s = sequence.load (std::memory_order_relaxed);

    // The odd count must be visible before any value of this write.
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    for (int i = 0; i < Measurement::numFields; ++i)
        values[i].store (floats[(size_t) i], std::memory_order_relaxed);

    // The release store orders every value store before the even count, so a reader that sees s +
    // 2 also sees the new values.
    sequence.store (s + 2, std::memory_order_release);
}

void MeasurementSnapshot::read (Measurement& result, int& sequenceRead) const noexcept
{
    float copy[Measurement::numFields];

    for (;;)
    {
        const auto s = sequence.load (std::memory_order_acquire);

        if ((s & 1u) != 0)
            continue;

        for (int i = 0; i < Measurement::numFields; ++i)
            copy[i] = values[i].load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);

        // An unchanged count means no write overlapped the copy. Otherwise the copy may mix two
        // writes, so it is discarded and the loop retries.
        if (sequence.load (std::memory_order_relaxed) == s)
        {
            result = Measurement::fromFloats (copy);
            // The count is always even here, and grows by 2 per write; after three writes it is 6.
            sequenceRead = static_cast<int> (s);
            return;
        }
    }
}

int MeasurementSnapshot::getSequence() const noexcept
{
    return static_cast<int> (sequence.load (std::memory_order_acquire));
}

} // namespace Lexameter
