/*
 * Frames a list of arguments as one byte message and reads such a message back from pieces. encode
 * measures every argument before writing, so it either refuses the whole list or writes a block of
 * exactly the right size. Reader::append first collects the header, then exactly the length it
 * states, and then calls finish to split the NUL-ended strings. The reader's state leaves
 * incomplete once, to either complete or invalid, and any later non-empty append makes it invalid.
 */
#include "HandOverMessage.h"
#include "StrictUtf8.h"

#include <cstring>

namespace Lexameter
{

juce::MemoryBlock HandOverMessage::encode (const juce::StringArray& arguments)
{
    // Measured first, so that the message is written once into a block of its size.
    size_t length = 0;

    for (const auto& argument : arguments)
    {
        const auto* utf8 = argument.toRawUTF8();
        const auto size = std::strlen (utf8);

        // The bound is checked as the length grows. An empty list passes with length 0 and gives a
        // five-byte message holding only the header.
        if (! isStrictUtf8 (utf8, size) || length + size + 1 > maxBytes)
            return {};

        length += size + 1;
    }

    juce::MemoryBlock message (headerBytes + length);
    auto* out = static_cast<char*> (message.getData());
    // The length is written most significant byte first; a length of 300 gives the bytes 0, 0, 1
    // and 44.
    const char header[headerBytes] = { mark, (char) (length >> 24), (char) (length >> 16),
                                       (char) (length >> 8), (char) length };
    std::memcpy (out, header, headerBytes);
    out += headerBytes;

    for (const auto& argument : arguments)
    {
        const auto* utf8 = argument.toRawUTF8();
        // The +1 copies the terminating NUL that toRawUTF8 provides.
        const auto size = std::strlen (utf8) + 1;
        std::memcpy (out, utf8, size);
        out += size;
    }

    return message;
}

HandOverMessage::Reader::State HandOverMessage::Reader::append (const void* data, size_t size)
{
    // An empty piece changes nothing, even after the message is complete.
    if (size == 0)
        return state;

    if (state != State::incomplete)
    {
        state = State::invalid;
        arguments.clear();
        return state;
    }

    const auto* incoming = static_cast<const char*> (data);

    // Never hold more than one message: the header first, then exactly the length it gives.
    while (size > 0 && state == State::incomplete)
    {
        // Before the header this wants up to headerBytes in total, and afterwards up to the whole
        // message, so bytes are never read past either boundary.
        const auto wanted = (expectedBytes == 0 ? headerBytes : expectedBytes) - bytes.size();
        const auto step = std::min (wanted, size);
        bytes.insert (bytes.end(), incoming, incoming + step);
        incoming += step;
        size -= step;
        taken += step;

        if (expectedBytes == 0 && bytes.size() == headerBytes)
        {
            const auto* h = reinterpret_cast<const uint8_t*> (bytes.data());
            const auto length = ((size_t) h[1] << 24) | ((size_t) h[2] << 16) | ((size_t) h[3] << 8) | (size_t) h[4];

            // The length is checked before any body byte is stored, so at most headerBytes +
            // maxBytes bytes are ever held.
            if (bytes[0] != mark || length > maxBytes)
            {
                state = State::invalid;
                break;
            }

            expectedBytes = headerBytes + length;
        }

        if (expectedBytes != 0 && bytes.size() == expectedBytes)
            finish();
    }

    // Bytes left over after a complete message make the reader invalid.
    if (size > 0)
        state = State::invalid;

    if (state == State::invalid)
        arguments.clear();

    return state;
}

void HandOverMessage::Reader::finish()
{
    const auto* body = bytes.data() + headerBytes;
    const auto length = bytes.size() - headerBytes;

    // A last byte of NUL guarantees that memchr below always finds one. An empty body completes
    // with no arguments.
    if (length > 0 && body[length - 1] != 0)
    {
        state = State::invalid;
        return;
    }

    for (size_t start = 0; start < length;)
    {
        const auto end = (size_t) (static_cast<const char*> (std::memchr (body + start, 0, length - start)) - body);

        if (! isStrictUtf8 (body + start, end - start))
        {
            state = State::invalid;
            return;
        }

        arguments.add (juce::String::fromUTF8 (body + start, (int) (end - start)));
        start = end + 1;
    }

    state = State::complete;
    // Swapping with an empty vector frees the buffer's capacity; taken still reports the full
    // count.
    std::vector<char>().swap (bytes);
}

} // namespace Lexameter
