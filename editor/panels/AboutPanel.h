#pragma once

#include "LexameterEditor.h"

/** The About overlay: what Lexameter does and how to use it. Any click closes it. */
class LexameterEditor::AboutPanel  : public juce::Component
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The four steps of use: the program's when standalone, else the plug-in's. */
    static juce::StringArray getSteps (bool standalone);

    /** The closing disclaimer, naming "This app" or "This plugin". */
    static juce::String getDisclaimer (bool standalone);

    /** The height in px of a step's row: taller for a text of 111 bytes or more. */
    static int getStepRowHeight (const juce::String& step);

    std::function<void()> onClose;
    bool isStandalone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
