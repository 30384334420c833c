#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Lexameter
{

/** The message one launch sends to the instance that runs: its arguments (the paths it names,
    made absolute), unchanged.

    A mark byte, the length of the rest as four bytes (most significant first), then each
    argument as UTF-8 followed by a NUL. Every argument must be strict UTF-8 without NUL, and the
    rest at most maxBytes long; anything else is refused whole. */
class HandOverMessage
{
public:
    static constexpr char mark = 'V';
    static constexpr size_t headerBytes = 5;
    // Arguments with their NULs. The system passes at most 6 MiB of arguments and environment;
    // made absolute, relative names grow, so the bound is more than ten times that.
    static constexpr size_t maxBytes = 64u << 20;

    /** The message for the arguments, or an empty block when they take more than maxBytes or
        one of them is not strict UTF-8. */
    static juce::MemoryBlock encode (const juce::StringArray& arguments);

    /** Reads one message from bytes that arrive in pieces. */
    class Reader
    {
    public:
        enum class State { incomplete, complete, invalid };

        /** Takes the next bytes received and returns the state after them. A byte beyond the end
            of the message makes it invalid. */
        State append (const void* data, size_t size);

        State getState() const noexcept                     { return state; }

        /** The arguments of a complete message, in order; empty otherwise. */
        const juce::StringArray& getArguments() const noexcept   { return arguments; }

        /** How many bytes of the message have been taken so far. */
        size_t getBytesTaken() const noexcept                    { return taken; }

    private:
        void finish();

        std::vector<char> bytes;    // released once the message is read
        size_t expectedBytes = 0;   // the whole message, once the header is in
        size_t taken = 0;
        State state = State::incomplete;
        juce::StringArray arguments;
    };
};

} // namespace Lexameter
