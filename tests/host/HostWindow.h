#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Lexameter::test
{

/** The host's window for the plug-in's view: a real top-level window on the X display, as a
    host's plug-in window is. */
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Lexameter (hosted)", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }
};

} // namespace Lexameter::test
