#include "AboutPanel.h"

// Placeholder bodies: replaced by the real panel.
LexameterEditor::AboutPanel::AboutPanel() = default;
LexameterEditor::AboutPanel::~AboutPanel() = default;
void LexameterEditor::AboutPanel::mouseUp (const juce::MouseEvent&) { if (onClose) onClose(); }
void LexameterEditor::AboutPanel::paint (juce::Graphics&) {}
