#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
    int keepGoing (::Display*, XErrorEvent*) { return 0; }

    /** A host is an application: before anything else it makes Xlib safe for several threads and
        keeps an X error from ending the process, as JUCE does for its own applications (it leaves
        that to the host when it is not one). Without a window manager, as under Xvfb, JUCE asks for
        properties whose names the server does not know, and Xlib's own handler would exit. */
    void prepareXlibAsHostsDo()
    {
        XInitThreads();
        XSetErrorHandler (keepGoing);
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
