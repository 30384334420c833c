#include "HostedPlugin.h"
#include "HostWindow.h"
#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>
#include <thread>

namespace Lexameter::test
{
namespace
{

constexpr int rate = 48000;    // frames per second of every hosted test
constexpr int openings = 10;

/** The sizes of the windows under a window that another X client made (the plug-in's JUCE
    has a connection of its own), read through a connection of the test's own. */
std::vector<juce::Rectangle<int>> windowsOfOtherClientsUnder (::Window top)
{
    std::vector<juce::Rectangle<int>> found;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return found;

    const auto clientOf = [] (::Window w) { return w & ~(::Window) 0x1fffff; };    // the server's client id bits
    std::function<void (::Window)> visit = [&] (::Window parent)
    {
        ::Window root = 0, parentOfParent = 0, * children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (clientOf (children[i]) != clientOf (top) && XGetWindowAttributes (display, children[i], &attributes) != 0)
                found.push_back ({ attributes.x, attributes.y, attributes.width, attributes.height });
            visit (children[i]);
        }

        if (children != nullptr)
            XFree (children);
    };

    visit (top);
    XCloseDisplay (display);
    return found;
}

// Run in a process of its own by the test below, which reads how it ended: JUCE reports leaked
// objects only while the process shuts down, after every test has run.
TEST (PluginEditorInAWindow, DISABLED_OpensAndClosesTenTimesWhileBlocksAreProcessed)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();

    // A measured export first, for the editor to show as the last export.
    TestTone::Statistics played;
    plugin.exportTone (0, 2 * rate, played);
    ASSERT_NE (plugin.waitForLastExport (1, 3000, true), nullptr);
    plugin.prepare (false);

    // A playback goes on on another thread all the while, about twice as fast as real time.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, altered { 0 };
    std::thread audio ([&]
    {
        for (juce::int64 position = 3 * rate; ! stop; position += HostedPlugin::maxBlockSize)
        {
            altered += plugin.process (HostedPlugin::maxBlockSize, position, true) ? 0 : 1;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    for (int i = 0; i < openings; ++i)
    {
        SCOPED_TRACE ("opening " + std::to_string (i + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.get().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin.get().getActiveEditor(), editor.get());

        {
            HostWindow window (*editor);
            ASSERT_NE (window.getPeer(), nullptr);

            // The view is attached once its window is on screen, and keeps its size.
            EXPECT_TRUE (MessageLoop::runUntil ([&] { return editor->isShowing(); }, 3000));
            const auto blocksBefore = blocks.load();
            MessageLoop::runUntil ([&] { return blocks.load() >= blocksBefore + 20; }, 3000);

            EXPECT_EQ (editor->getWidth(), 950);
            EXPECT_EQ (editor->getHeight(), 800);
            EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 950);
            EXPECT_EQ (window.getContentComponent()->getBounds().getHeight(), 800);

            // The plug-in's own window sits inside the host's, at the view's size.
            const auto theirs = windowsOfOtherClientsUnder ((::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
            EXPECT_TRUE (std::any_of (theirs.begin(), theirs.end(), [] (auto r) { return r.getWidth() == 950 && r.getHeight() == 800; }))
                << theirs.size() << " windows of the plug-in";
        }

        editor.reset();
        EXPECT_EQ (plugin.get().getActiveEditor(), nullptr);
        MessageLoop::runFor (50);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), openings * 20);
    EXPECT_EQ (altered.load(), 0);

    // Still alive and well: the export is still the one kept, and audio still passes untouched.
    const auto lastExport = plugin.getLastExport();
    ASSERT_NE (lastExport, nullptr);
    EXPECT_EQ (lastExport->getIntAttribute ("pass"), 1);
    EXPECT_EQ (plugin.run (0, rate / 2, false), 0);
}

TEST (PluginEditorInAWindow, OpensAndClosesTenTimesWhileBlocksAreProcessedAndTheProcessEndsClean)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (the suite runs under xvfb-run)";

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=PluginEditorInAWindow.DISABLED_OpensAndClosesTenTimesWhileBlocksAreProcessed",
        "--gtest_also_run_disabled_tests" }));

    juce::String output;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 50000.0;
    char text[4096];
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto n = child.readProcessOutput (text, (int) sizeof (text));
        if (n > 0)
            output += juce::String::fromUTF8 (text, n);
        else if (! child.isRunning())
            break;
        else
            juce::Thread::sleep (10);
    }

    const bool ended = ! child.isRunning();
    if (! ended)
        child.kill();

    ASSERT_TRUE (ended) << "still running after 50 s\n" << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;

    // The host's JUCE is built with its leak detector, which reports each leaked class as a
    // failed assertion in its own file while the process shuts down.
    EXPECT_FALSE (output.contains ("juce_LeakedObjectDetector")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;
}

} // namespace
} // namespace Lexameter::test
