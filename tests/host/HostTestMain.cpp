#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "HostXErrors.h"

namespace
{
    /** A host is an application: before anything else it makes Xlib safe for several threads and
        installs its own X error handler, as GTK does (JUCE installs one for its own applications
        only). The handler records and goes on: without a window manager, as under Xvfb, the
        host's JUCE asks for properties whose names the server does not know. */
    void prepareXlibAsHostsDo()
    {
        XInitThreads();
        XSetErrorHandler (Lexameter::test::HostXErrors::handler);
    }
}

// The test's main thread is the host's message thread, as in a real host; the plug-in brings
// its own JUCE and its own message thread.
int main (int argc, char** argv)
{
    prepareXlibAsHostsDo();
    juce::ScopedJuceInitialiser_GUI juceForTheHost;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
