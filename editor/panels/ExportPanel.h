#pragma once

#include "LexameterEditor.h"

#include <optional>

/** The Export settings overlay: ACX's file requirements, judged for what was shown. */
class LexameterEditor::ExportPanel  : public juce::Component
{
public:
    ExportPanel();
    ~ExportPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClose;
    Lexameter::Measurement measurement;
    std::optional<Lexameter::FileInfo> fileInfo;
    bool isStandalone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPanel)
};
