#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The test's main thread is the host's message thread, as in a real host; the plug-in brings
// its own JUCE and its own message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceForTheHost;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
