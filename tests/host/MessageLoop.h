#pragma once

#include <functional>

namespace Lexameter::test
{

/** The host's message loop, run by hand on the message thread (the test's main thread). */
class MessageLoop
{
public:
    /** Dispatches messages for the given time in milliseconds. */
    static void runFor (int milliseconds);

    /** Dispatches messages, checking the condition between them, until it holds or the time
        in milliseconds is over. Returns whether it held. */
    static bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    /** Runs the job on a thread of its own, as hosts call some operations off the message thread,
        while this thread keeps dispatching messages for it. Returns false when the job had not
        finished after the time in milliseconds (it is then still waited for). */
    static bool runOnOtherThread (const std::function<void()>& job, int timeoutMilliseconds = 10000);
};

} // namespace Lexameter::test
