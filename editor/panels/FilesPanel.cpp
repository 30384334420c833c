#include "FilesPanel.h"

// Placeholder bodies: replaced by the real panel.
LexameterEditor::FilesPanel::FilesPanel() = default;
LexameterEditor::FilesPanel::~FilesPanel() = default;
void LexameterEditor::FilesPanel::mouseUp (const juce::MouseEvent&) { if (onDismiss) onDismiss(); }
void LexameterEditor::FilesPanel::paint (juce::Graphics&) {}
void LexameterEditor::FilesPanel::resized() {}
void LexameterEditor::FilesPanel::setEntries (const std::vector<Lexameter::FileBatch::Entry>&, int) {}
