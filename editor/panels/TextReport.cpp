#include "FilesPanel.h"

// Placeholder body: replaced by the real report.
juce::String LexameterEditor::FilesPanel::createReport() const { return {}; }
