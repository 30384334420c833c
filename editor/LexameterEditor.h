#pragma once

#include "FileBatch.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

class LexameterProcessor;

/** Interim editor: the product name and one line per checked file with its verdict. */
class LexameterEditor : public juce::AudioProcessorEditor,
                        private juce::Timer
{
public:
    explicit LexameterEditor (LexameterProcessor&);
    ~LexameterEditor() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    LexameterProcessor& processor;
    int seenBatchChange = -1;
    std::vector<Lexameter::FileBatch::Entry> files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LexameterEditor)
};
