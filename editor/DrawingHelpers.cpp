#include "LexameterEditor.h"

// Placeholder bodies: replaced by the real drawing helpers.
const juce::String LexameterEditor::tickGlyph          { juce::CharPointer_UTF8 ("\xe2\x9c\x93") };
const juce::String LexameterEditor::crossGlyph         { juce::CharPointer_UTF8 ("\xe2\x9c\x95") };
const juce::String LexameterEditor::dashGlyph          { juce::CharPointer_UTF8 ("\xe2\x80\x93") };
const juce::String LexameterEditor::middleDotSeparator { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };

void LexameterEditor::drawStatusGlyph (juce::Graphics&, juce::Rectangle<float>, const juce::String&, juce::Colour, juce::Colour) {}
void LexameterEditor::drawChip (juce::Graphics&, juce::Rectangle<float>, const juce::String&, juce::Colour) {}
void LexameterEditor::drawCard (juce::Graphics&, juce::Rectangle<float>, juce::Colour) {}
float LexameterEditor::drawPill (juce::Graphics&, juce::Rectangle<float>, const juce::String&, juce::Colour, juce::Colour, float, float) { return 0.0f; }
juce::String LexameterEditor::formatSignedNumber (float) { return {}; }
juce::String LexameterEditor::formatClockTime (int64_t) { return {}; }
juce::String LexameterEditor::formatLength (float) { return {}; }
float LexameterEditor::getTextWidth (const juce::Font&, const juce::String&) { return 0.0f; }
