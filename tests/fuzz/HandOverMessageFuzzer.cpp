// Feeds arbitrary bytes to the reader of the single-instance hand-over, in pieces whose sizes
// the first byte chooses, as a socket would deliver them. Whatever comes in, the reader must
// agree with itself fed in one piece, and a message it takes must be exactly what the sender's
// encoder writes for the arguments read; arguments are never cut, merged or changed.
//
// The fuzz build links the engine's libraries only, so the reader's sources are compiled in here.
#include "../../app/HandOverMessage.cpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    using Lexameter::HandOverMessage;
    using State = HandOverMessage::Reader::State;

    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const size_t pieceSize = 1 + data[0] % 97;
    ++data;
    --size;

    HandOverMessage::Reader whole, pieces;
    const auto wholeState = whole.append (data, size);

    // How many bytes it took to settle the reader fed piece by piece.
    size_t taken = 0;
    for (size_t at = 0; at < size && pieces.getState() == State::incomplete; at += pieceSize)
    {
        const auto n = std::min (pieceSize, size - at);
        pieces.append (data + at, n);
        taken = at + n;
    }

    if (wholeState == State::complete)
    {
        // A complete message is exactly the input, and the encoder writes the same bytes.
        check (pieces.getState() == State::complete);
        check (whole.getArguments() == pieces.getArguments());

        const auto again = HandOverMessage::encode (whole.getArguments());
        check (again.getSize() == size && std::memcmp (again.getData(), data, size) == 0);
        check (size <= HandOverMessage::headerBytes + HandOverMessage::maxBytes);

        for (const auto& argument : whole.getArguments())
            check (! argument.containsChar (0));

        // Nothing may follow a message.
        check (whole.append ("K", 1) == State::invalid);
        check (whole.getArguments().isEmpty());
    }
    else if (wholeState == State::invalid)
    {
        check (whole.getArguments().isEmpty());
        // Read in pieces, the input either fails too or completes before its end with extra bytes left.
        check (pieces.getState() == State::invalid || (pieces.getState() == State::complete && taken < size));
    }
    else
    {
        check (pieces.getState() == State::incomplete && whole.getArguments().isEmpty());
    }

    return 0;
}
