#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace juce
{
// JUCE's Linux message queue; the plug-in client's own message thread uses it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Lexameter::test
{

void MessageLoop::runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}

bool MessageLoop::runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

bool MessageLoop::runOnOtherThread (const std::function<void()>& job, int timeoutMilliseconds)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] { job(); done = true; });

    const auto finished = runUntil ([&] { return done.load(); }, timeoutMilliseconds);

    // A job stuck waiting for the message thread still needs it to come to an end.
    runUntil ([&] { return done.load(); }, 60000);
    worker.join();
    return finished;
}

} // namespace Lexameter::test
