#include "ExportPanel.h"

// Placeholder bodies: replaced by the real panel.
LexameterEditor::ExportPanel::ExportPanel() = default;
LexameterEditor::ExportPanel::~ExportPanel() = default;
void LexameterEditor::ExportPanel::mouseUp (const juce::MouseEvent&) { if (onClose) onClose(); }
void LexameterEditor::ExportPanel::paint (juce::Graphics&) {}
