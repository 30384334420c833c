#pragma once

#include "LexameterEditor.h"

/** The Files overlay: every checked file in a table, the text report, Add files and Clear. */
class LexameterEditor::FilesPanel  : public juce::Component
{
public:
    FilesPanel();
    ~FilesPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows entries with selectedIndex highlighted. */
    void setEntries (const std::vector<Lexameter::FileBatch::Entry>& entries, int selectedIndex);

    /** The plain-text report of every listed file. */
    juce::String createReport() const;

    std::function<void (int)> onOpen;
    std::function<void()> onDismiss;
    std::function<void()> onAddFiles;
    std::function<void()> onClear;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilesPanel)
};
