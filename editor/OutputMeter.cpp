#include "OutputMeter.h"

// Placeholder bodies: replaced by the real meter.
LexameterEditor::OutputMeter::OutputMeter() = default;
LexameterEditor::OutputMeter::~OutputMeter() = default;
void LexameterEditor::OutputMeter::mouseUp (const juce::MouseEvent&) {}
void LexameterEditor::OutputMeter::paint (juce::Graphics&) {}
