#include "LexameterEditor.h"

// Placeholder bodies: replaced by the real strip.
void LexameterEditor::paintRoomToneCard (juce::Graphics&, const View&, const Lexameter::Advice&) {}
void LexameterEditor::paintRoomToneRow (juce::Graphics&, juce::Rectangle<float>, float, int,
                                        const juce::String&, const juce::String&, int, const juce::String&) {}
