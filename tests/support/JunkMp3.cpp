#include "JunkMp3.h"

#include <array>

namespace Lexameter::test
{

namespace
{
    /** The Mersenne Twister seeded as Python seeds it from a small whole number (init_by_array with
        one key word), with Python's getrandbits and randint on top. */
    class PythonRandom
    {
    public:
        explicit PythonRandom (uint32_t seed)
        {
            state[0] = 19650218u;
            for (index = 1; index < n; ++index)
                state[index] = 1812433253u * (state[index - 1] ^ (state[index - 1] >> 30)) + (uint32_t) index;

            size_t i = 1;
            for (size_t k = n; k > 0; --k)
            {
                state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + seed;
                if (++i >= n) { state[0] = state[n - 1]; i = 1; }
            }
            for (size_t k = n - 1; k > 0; --k)
            {
                state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - (uint32_t) i;
                if (++i >= n) { state[0] = state[n - 1]; i = 1; }
            }
            state[0] = 0x80000000u;
            index = n;
        }

        uint32_t next()
        {
            if (index >= n)
                twist();

            uint32_t y = state[index++];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680u;
            y ^= (y << 15) & 0xefc60000u;
            return y ^ (y >> 18);
        }

        /** randint (low, high), both included, by rejection over the fewest bits that hold the range. */
        int randint (int low, int high)
        {
            const auto range = (uint32_t) (high - low + 1);
            int bits = 0;
            while ((range >> bits) != 0)
                ++bits;

            for (;;)
                if (const uint32_t r = next() >> (32 - bits); r < range)
                    return low + (int) r;
        }

    private:
        void twist()
        {
            for (size_t i = 0; i < n; ++i)
            {
                const uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % n] & 0x7fffffffu);
                state[i] = state[(i + m) % n] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
            }
            index = 0;
        }

        static constexpr size_t n = 624, m = 397;
        std::array<uint32_t, n> state {};
        size_t index = 0;
    };
}

juce::MemoryBlock randomBytesWithSyncPairs (uint32_t seed, size_t size)
{
    PythonRandom random (seed);
    juce::MemoryBlock data (size);
    auto* bytes = static_cast<uint8_t*> (data.getData());

    // randbytes: whole 32-bit words, least significant byte first; a last partial word keeps its top bytes.
    for (size_t i = 0; i < size; i += 4)
    {
        const uint32_t word = random.next() >> (size - i < 4 ? 8 * (4 - (size - i)) : 0);
        for (size_t b = 0; b < 4 && i + b < size; ++b)
            bytes[i + b] = (uint8_t) (word >> (8 * b));
    }

    for (size_t p = 0; p + 2 < size; p += (size_t) random.randint (200, 1500))
    {
        bytes[p] = 0xff;
        bytes[p + 1] = 0xfb;
    }

    return data;
}

} // namespace Lexameter::test
