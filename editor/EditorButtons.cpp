#include "LexameterEditor.h"

// Placeholder bodies: replaced by the real buttons.
void LexameterEditor::Look::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}
void LexameterEditor::InfoButton::paintButton (juce::Graphics&, bool, bool) {}
void LexameterEditor::R88Switch::paintButton (juce::Graphics&, bool, bool) {}
bool LexameterEditor::isR88Installed() { return false; }
bool LexameterEditor::isR88Installed (const juce::File&, const juce::File&) { return false; }
