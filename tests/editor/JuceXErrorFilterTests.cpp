#include <gtest/gtest.h>

#include "JuceXErrorFilter.h"

// Xlib's macros after GoogleTest's headers, which use some of their names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xproto.h>

#include "XErrorProbes.h"

#include <vector>

namespace Lexameter::test
{
namespace
{

struct ReachedError
{
    ::Display* display;
    int errorCode;
    int requestCode;
};

std::vector<ReachedError> reached;

/** Stands in for a host's handler (GTK's ends the process): records what reaches it. */
int hostHandler (::Display* display, XErrorEvent* event)
{
    reached.push_back ({ display, event->error_code, event->request_code });
    return 0;
}

int laterHandler (::Display*, XErrorEvent*) { return 0; }

class JuceXErrorFilterTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juceDisplay, nullptr) << "needs an X display (the suite runs under xvfb-run)";
        reached.clear();
        handlerBefore = XSetErrorHandler (hostHandler);
    }

    void TearDown() override
    {
        JuceXErrorFilter::remove();
        XSetErrorHandler (handlerBefore);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    ::Display* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    XErrorHandler handlerBefore = nullptr;
};

TEST_F (JuceXErrorFilterTest, ErrorsOnJucesConnectionAreSwallowedAndOthersReachTheHost)
{
    // Without the filter the host sees JUCE's error: the request really fails.
    queryDestroyedWindow (juceDisplay);
    ASSERT_EQ (reached.size(), 1u);
    EXPECT_EQ (reached[0].display, juceDisplay);
    EXPECT_EQ (reached[0].errorCode, BadWindow);
    EXPECT_EQ (reached[0].requestCode, X_QueryTree);
    reached.clear();

    JuceXErrorFilter::install();
    ASSERT_TRUE (JuceXErrorFilter::isInstalled());
    queryDestroyedWindow (juceDisplay);
    EXPECT_TRUE (reached.empty());

    auto* own = XOpenDisplay (nullptr);
    ASSERT_NE (own, nullptr);
    queryDestroyedWindow (own);
    ASSERT_EQ (reached.size(), 1u);
    EXPECT_EQ (reached[0].display, own);
    EXPECT_EQ (reached[0].errorCode, BadWindow);
    EXPECT_EQ (reached[0].requestCode, X_QueryTree);
    XCloseDisplay (own);
}

TEST_F (JuceXErrorFilterTest, OtherRequestsJuceMakesOnFocusAndEmbeddingChangesAreSwallowedToo)
{
    JuceXErrorFilter::install();
    const auto window = XCreateSimpleWindow (juceDisplay, DefaultRootWindow (juceDisplay), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (juceDisplay, window);

    XWindowAttributes attributes {};
    XGetWindowAttributes (juceDisplay, window, &attributes);
    XSetInputFocus (juceDisplay, window, RevertToParent, CurrentTime);
    XSelectInput (juceDisplay, window, StructureNotifyMask);
    XSync (juceDisplay, False);

    EXPECT_TRUE (reached.empty());
}

TEST_F (JuceXErrorFilterTest, InstalledOnceAndRemovedOnlyWhileStillTheCurrentHandler)
{
    JuceXErrorFilter::install();
    const auto filter = currentXErrorHandler();
    EXPECT_NE (filter, hostHandler);

    // A second instance of the plug-in shares it: installing again changes nothing, and the
    // host's handler is still the one it passes errors to.
    JuceXErrorFilter::install();
    EXPECT_EQ (currentXErrorHandler(), filter);
    JuceXErrorFilter::remove();
    EXPECT_FALSE (JuceXErrorFilter::isInstalled());
    EXPECT_EQ (currentXErrorHandler(), hostHandler);

    // A handler installed after the filter keeps its place when the filter goes.
    JuceXErrorFilter::install();
    XSetErrorHandler (laterHandler);
    JuceXErrorFilter::remove();
    EXPECT_EQ (currentXErrorHandler(), laterHandler);
}

} // namespace
} // namespace Lexameter::test
