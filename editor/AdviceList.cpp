#include "AdviceList.h"

// Placeholder bodies: replaced by the real advice list.
LexameterEditor::AdviceList::AdviceList() = default;
LexameterEditor::AdviceList::~AdviceList() = default;
void LexameterEditor::AdviceList::layout (int) {}
void LexameterEditor::AdviceList::paint (juce::Graphics&) {}
void LexameterEditor::AdviceViewport::visibleAreaChanged (const juce::Rectangle<int>&) {}
