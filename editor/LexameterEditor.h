#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

class LexameterProcessor;

/** Placeholder editor: draws the product name. */
class LexameterEditor : public juce::AudioProcessorEditor
{
public:
    explicit LexameterEditor (LexameterProcessor&);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LexameterEditor)
};
