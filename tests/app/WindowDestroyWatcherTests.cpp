#include "WindowDestroyWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace juce
{
// JUCE's Linux message loop: runs what is waiting (posted messages, readable connections).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using Lexameter::WindowDestroyWatcher;

namespace
{
    /** Destroys a window from another X client, as a task manager's "close" does. */
    void destroyFromOutside (juce::ComponentPeer& peer)
    {
        const auto command = "xdotool windowclose " + std::to_string ((juce::pointer_sized_uint) peer.getNativeHandle()) + " 2>/dev/null";
        if (auto* pipe = ::popen (command.c_str(), "r"))
            ::pclose (pipe);
    }

    /** Runs the message loop for a while, or until done says so. */
    void runMessages (int milliseconds, const std::function<bool()>& done = [] { return false; })
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! done() && juce::Time::getMillisecondCounter() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }
}

class WindowDestroyWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A JUCE application installs a handler that ignores X errors; a test is no application,
        // and Xlib's own handler ends the process at the first one (the window is gone here).
        using ErrorHandler = int (*) (void*, void*);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });

        window.setBounds (10, 10, 200, 100);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        ASSERT_NE (window.getPeer(), nullptr);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    int reports = 0;
};

TEST_F (WindowDestroyWatcherTest, AWindowDestroyedFromOutsideIsReportedOnce)
{
    WindowDestroyWatcher watcher (window, [this] { ++reports; });
    runMessages (300);
    ASSERT_EQ (reports, 0);

    destroyFromOutside (*window.getPeer());
    runMessages (10000, [this] { return reports > 0; });
    runMessages (300);
    EXPECT_EQ (reports, 1);
}

TEST_F (WindowDestroyWatcherTest, AWindowGoneBeforeTheWatchIsReported)
{
    destroyFromOutside (*window.getPeer());

    WindowDestroyWatcher watcher (window, [this] { ++reports; });
    EXPECT_EQ (reports, 0) << "reported inside the constructor";
    runMessages (10000, [this] { return reports > 0; });
    EXPECT_EQ (reports, 1);
}

TEST_F (WindowDestroyWatcherTest, AWindowHiddenMovedAndShownIsNotReported)
{
    WindowDestroyWatcher watcher (window, [this] { ++reports; });

    window.setVisible (false);
    runMessages (200);
    window.setBounds (40, 30, 300, 150);
    window.setVisible (true);
    runMessages (500);
    EXPECT_EQ (reports, 0);
}

TEST_F (WindowDestroyWatcherTest, AWindowJuceReplacesIsNotReportedAndTheNewOneIsWatched)
{
    WindowDestroyWatcher watcher (window, [this] { ++reports; });
    auto* const first = window.getPeer()->getNativeHandle();
    ASSERT_EQ (watcher.getWatchedWindow(), first);

    // As when JUCE recreates the peer: the native window is destroyed and another made.
    window.removeFromDesktop();
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    auto* const second = window.getPeer()->getNativeHandle();
    ASSERT_NE (second, first);

    runMessages (30000, [&] { return watcher.getWatchedWindow() == second || reports > 0; });
    EXPECT_EQ (reports, 0);
    ASSERT_EQ (watcher.getWatchedWindow(), second) << "the watch never moved to the new window";

    destroyFromOutside (*window.getPeer());
    runMessages (30000, [this] { return reports > 0; });
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (watcher.getWatchedWindow(), nullptr);
}
