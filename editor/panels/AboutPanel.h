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

    std::function<void()> onClose;
    bool isStandalone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
