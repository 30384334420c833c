#include "ChapterMap.h"

// Placeholder bodies: replaced by the real chapter map.
LexameterEditor::ChapterMap::ChapterMap() = default;
LexameterEditor::ChapterMap::~ChapterMap() = default;
void LexameterEditor::ChapterMap::mouseMove (const juce::MouseEvent&) {}
void LexameterEditor::ChapterMap::mouseExit (const juce::MouseEvent&) {}
void LexameterEditor::ChapterMap::mouseUp (const juce::MouseEvent&) {}
void LexameterEditor::ChapterMap::paint (juce::Graphics&) {}
void LexameterEditor::ChapterMap::resized() {}
void LexameterEditor::ChapterMap::setResult (const Lexameter::PassResult&, float, bool) {}
