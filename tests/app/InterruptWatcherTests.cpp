/*
 * Checks that InterruptWatcher turns a SIGINT into a callback that runs later on the JUCE message
 * thread, not inside the signal handler, and that the process keeps running. It also checks that
 * each interrupt is reported once, and that the SIGINT handler seen before the watcher exists is
 * back in place after it is destroyed. The test drives the message loop by hand through the
 * declared dispatch function until the callback has run or the time limit passes.
 */
#include "InterruptWatcher.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <csignal>

namespace juce
{
// JUCE's Linux message loop: runs what is waiting (posted messages, readable pipes).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using Lexameter::InterruptWatcher;

namespace
{
    constexpr int waitLimitMs = 30000;

    /** Runs the message loop until done says so; fails the test after waitLimitMs. */
    void runMessagesUntil (const std::function<bool()>& done, const char* what)
    {
        // The deadline is read from the millisecond counter. Passing it adds a failure and returns
        // instead of aborting, so the checks after the wait still run and report.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                ADD_FAILURE() << "waited " << waitLimitMs / 1000 << " s for " << what;
                return;
            }
            // With true, dispatch returns false when nothing is waiting; the short sleep then
            // keeps the loop from spinning at full speed.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
        }
    }

    // Reads the current SIGINT disposition without changing it, by passing a null new action.
    void (*currentHandler())(int)
    {
        struct sigaction current {};
        ::sigaction (SIGINT, nullptr, &current);
        return current.sa_handler;
    }
}

TEST (InterruptWatcher, CtrlCIsToldOnTheMessageThreadAndTheProgramLivesOn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto before = currentHandler();
    int interrupts = 0;

    {
        InterruptWatcher watcher ([&]
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            ++interrupts;
        });

        for (int expected = 1; expected <= 2; ++expected)
        {
            ASSERT_EQ (::raise (SIGINT), 0);
            // Right after raise the count must not have moved yet; a callback run synchronously
            // from the handler would already show expected here.
            EXPECT_EQ (interrupts, expected - 1) << "told inside the signal handler";
            runMessagesUntil ([&] { return interrupts >= expected; }, "the interrupt to be told");
            EXPECT_EQ (interrupts, expected);
        }
    }

    // Checked after the watcher's scope closes, so this shows that destroying the watcher restores
    // the earlier handler.
    EXPECT_EQ (currentHandler(), before);
}
