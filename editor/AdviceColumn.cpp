#include "LexameterEditor.h"

// Placeholder body: replaced by the real advice column.
void LexameterEditor::paintAdviceColumn (juce::Graphics&, const View&, const Lexameter::Advice&, const juce::String&) {}
