#include "LexameterEditor.h"

// Placeholder bodies: replaced by the real cards.
const LexameterEditor::LevelScale LexameterEditor::averageLevelScale { -30.0f, -12.0f, -23.0f, -18.0f, { -30, -23, -18, -12 } };
const LexameterEditor::LevelScale LexameterEditor::peakScale         { -12.0f, 0.0f, -12.0f, -3.0f, { -12, -6, -3, 0 } };
const LexameterEditor::LevelScale LexameterEditor::noiseFloorScale   { -80.0f, -40.0f, -80.0f, -60.0f, { -80, -70, -60, -50, -40 } };

void LexameterEditor::paintLevelCards (juce::Graphics&, const View&, const Lexameter::Advice&) {}
