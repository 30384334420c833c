#include "HandOverMessage.h"

#include <gtest/gtest.h>

using namespace Lexameter;
using State = HandOverMessage::Reader::State;

namespace
{
    /** Arguments whose bytes with their NULs add up to exactly totalBytes, each at most the
        128 KiB the system allows one argument. */
    juce::StringArray argumentsOfTotalSize (size_t totalBytes)
    {
        constexpr size_t longest = 128 * 1024;
        juce::StringArray arguments;
        for (int i = 0; totalBytes > 0; ++i)
        {
            const auto bytes = std::min (longest, totalBytes);
            arguments.add (juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('a' + i % 26)),
                                                         (int) bytes - 1));
            totalBytes -= bytes;
        }
        return arguments;
    }

    /** The header of a message whose body is the given length. */
    std::vector<char> headerFor (size_t length)
    {
        return { HandOverMessage::mark, (char) (length >> 24), (char) (length >> 16), (char) (length >> 8), (char) length };
    }
}

TEST (HandOverMessage, AMessageAtTheBoundTravelsWholeInAnyPieces)
{
    const auto arguments = argumentsOfTotalSize (HandOverMessage::maxBytes);
    const auto message = HandOverMessage::encode (arguments);
    ASSERT_EQ (message.getSize(), HandOverMessage::headerBytes + HandOverMessage::maxBytes);

    const auto* bytes = static_cast<const char*> (message.getData());
    for (const size_t pieceSize : { message.getSize(), (size_t) 65537 })
    {
        SCOPED_TRACE (pieceSize);
        HandOverMessage::Reader reader;
        for (size_t at = 0; at < message.getSize(); at += pieceSize)
        {
            EXPECT_EQ (reader.getState(), State::incomplete);
            reader.append (bytes + at, std::min (pieceSize, message.getSize() - at));
        }

        ASSERT_EQ (reader.getState(), State::complete);
        EXPECT_EQ (reader.getArguments(), arguments);
        EXPECT_EQ (reader.getBytesTaken(), message.getSize());
    }
}

TEST (HandOverMessage, OneByteOverTheBoundIsRefusedWhole)
{
    // Encoding: nothing is sent, rather than a list cut short.
    EXPECT_TRUE (HandOverMessage::encode (argumentsOfTotalSize (HandOverMessage::maxBytes + 1)).isEmpty());

    // Reading: the header alone settles it, before a byte of the body is held.
    const auto header = headerFor (HandOverMessage::maxBytes + 1);
    HandOverMessage::Reader reader;
    EXPECT_EQ (reader.append (header.data(), header.size() - 1), State::incomplete);
    EXPECT_EQ (reader.append (header.data() + header.size() - 1, 1), State::invalid);
    EXPECT_TRUE (reader.getArguments().isEmpty());

    // Lengths that fill the four bytes are refused as well, not wrapped.
    for (const size_t length : { (size_t) 0xffffffffu, (size_t) 0x80000000u, (size_t) HandOverMessage::maxBytes * 2 })
    {
        HandOverMessage::Reader r;
        const auto h = headerFor (length);
        EXPECT_EQ (r.append (h.data(), h.size()), State::invalid) << length;
    }
}

TEST (HandOverMessage, ByteByByteIsTheSameAsWhole)
{
    const juce::StringArray arguments { "/a b/Chapter 1.wav", "", juce::String (juce::CharPointer_UTF8 ("/\xc3\xa4/\xf0\x9f\x8e\xa7.flac")), "/z" };
    const auto message = HandOverMessage::encode (arguments);
    ASSERT_FALSE (message.isEmpty());

    HandOverMessage::Reader reader;
    for (size_t i = 0; i < message.getSize(); ++i)
    {
        ASSERT_EQ (reader.getState(), State::incomplete) << i;
        reader.append (static_cast<const char*> (message.getData()) + i, 1);
    }

    EXPECT_EQ (reader.getState(), State::complete);
    EXPECT_EQ (reader.getArguments(), arguments);
}
