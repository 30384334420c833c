// A click on the chapter map in a real X11 window puts the time on the clipboard so that another
// program can paste it: xdotool clicks, xclip reads. X11 keeps a clipboard only while its owner
// answers, so the message loop runs while both tools work.
#include "ChapterMapTestSupport.h"
#include "ClipboardTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

namespace
{

using namespace Lexameter::test;

/** Dispatches messages and X11 events for about the given time. */
void dispatchFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Ignores X errors, as the program and every host do: outside a JUCE application nobody installs
    a handler, and on a bare X server (no window manager) JUCE asks for window-manager properties
    that do not exist, which Xlib's default handler answers by ending the process. */
void ignoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

bool waitFor (std::function<bool()> condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        dispatchFor (10);
    }
    return true;
}

TEST (ChapterMapClipboard, ClickedTimeIsPasteableInAnotherProgram)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! onPath ("xclip") || ! onPath ("xdotool"))
        GTEST_SKIP() << "needs an X display, xclip and xdotool";

    juce::ScopedJuceInitialiser_GUI gui;
    ignoreXErrors();
    LexameterEditor::ChapterMap map;
    auto result = makeResult (makeHistory (1000, 0.2, -20.0f, -6.0f), Lexameter::Measurement::exported, 200.0f);
    result.measurement.startSeconds = 12.3f;
    map.setResult (result, -1.0f, false);

    map.setBounds (40, 40, 902, 118);
    map.addToDesktop (0);
    map.setVisible (true);
    ASSERT_NE (map.getPeer(), nullptr);
    ASSERT_TRUE (waitFor ([&] { return map.isShowing() && ! map.backgroundImage.isNull(); })) << "the window was never painted";

    const auto window = juce::String ((juce::pointer_sized_uint) map.getPeer()->getNativeHandle());

    // The middle of the plot is 100 s into the pass, 112.3 s into the project.
    const auto clicked = runWhileDispatching ({ "xdotool", "mousemove", "--sync", "--window", window, "451", "50", "click", "1" });
    ASSERT_TRUE (clicked.has_value());
    ASSERT_TRUE (waitFor ([&] { return map.copiedAt != 0; })) << "the click never arrived";

    const auto pasted = runWhileDispatching ({ "xclip", "-o", "-selection", "clipboard" });
    ASSERT_TRUE (pasted.has_value()) << "xclip got no answer from the clipboard's owner";
    EXPECT_EQ (*pasted, "1:52");

    map.removeFromDesktop();
}

} // namespace
