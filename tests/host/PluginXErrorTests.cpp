#include <gtest/gtest.h>

// Xlib's macros after GoogleTest's headers, which use some of their names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostedPlugin.h"
#include "HostWindow.h"
#include "HostXErrors.h"
#include "MessageLoop.h"
#include "XErrorProbes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Lexameter::test
{
namespace
{

class PluginXErrors  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (the suite runs under xvfb-run)";
    }
};

TEST_F (PluginXErrors, TheHostsOwnErrorsStillReachItsHandlerWhileThePlugInIsLoaded)
{
    auto* own = XOpenDisplay (nullptr);
    ASSERT_NE (own, nullptr);

    {
        HostedPlugin plugin;
        ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
        EXPECT_NE (currentXErrorHandler(), HostXErrors::handler);

        HostXErrors::take();
        queryDestroyedWindow (own);
        EXPECT_EQ (HostXErrors::take(), std::vector<::Display*> { own });
    }

    // JUCE's host keeps the module loaded, and with it the filter, which still passes the
    // host's errors on.
    queryDestroyedWindow (own);
    EXPECT_EQ (HostXErrors::take(), std::vector<::Display*> { own });
    XCloseDisplay (own);
}

// Another client destroys the host's window under the plug-in's view, as a window manager
// destroys its frame when the title bar's close button is clicked: the plug-in's JUCE goes on
// making requests about windows that are gone. Returns how many errors reached the host's
// handler from a connection other than the host's JUCE's and the test's, or -1.
int pluginErrorsWhenTheHostWindowIsDestroyed (bool withoutFilter)
{
    auto* hostDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    auto* own = XOpenDisplay (nullptr);
    if (own == nullptr)
        return -1;

    HostedPlugin plugin;
    if (! plugin.isLoaded())
        return -1;

    const auto filter = withoutFilter ? XSetErrorHandler (HostXErrors::handler) : nullptr;
    HostXErrors::take();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.get().createEditorIfNeeded());
    {
        HostWindow window (*editor);
        MessageLoop::runUntil ([&] { return editor->isShowing(); }, 3000);
        MessageLoop::runFor (200);
        XDestroyWindow (own, (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
        XSync (own, False);
        MessageLoop::runFor (500);
    }
    editor.reset();
    MessageLoop::runFor (200);
    XCloseDisplay (own);

    if (filter != nullptr)
        XSetErrorHandler (filter);

    const auto reached = HostXErrors::take();
    return (int) std::count_if (reached.begin(), reached.end(), [&] (auto* d) { return d != hostDisplay && d != own; });
}

TEST_F (PluginXErrors, ThePlugInsOwnErrorsNeverReachTheHostWhenItsWindowIsDestroyedUnderTheView)
{
    EXPECT_EQ (pluginErrorsWhenTheHostWindowIsDestroyed (false), 0);

    // The same steps with the host's handler in the filter's place: the plug-in's requests
    // really fail, and every error would have reached the host.
    EXPECT_GT (pluginErrorsWhenTheHostWindowIsDestroyed (true), 0);
}

} // namespace
} // namespace Lexameter::test
