#pragma once

#include "LexameterEditor.h"

#include <optional>

/** The Export settings overlay: ACX's file requirements, judged for what was shown. */
class LexameterEditor::ExportPanel  : public juce::Component
{
public:
    /** One requirement as listed: status 0 not judged, 1 met, 2 not met. */
    struct Requirement
    {
        juce::String title;
        juce::String detail;        // may be empty
        int status = 0;
    };

    ExportPanel();
    ~ExportPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The seven requirements, in display order, judged for the copied measurement and file record. */
    std::vector<Requirement> getRequirements() const;

    /** The small print under the list: where the rules come from and what was checked. */
    juce::String getFooter() const;

    std::function<void()> onClose;
    Lexameter::Measurement measurement;
    std::optional<Lexameter::FileInfo> fileInfo;
    bool isStandalone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPanel)
};
