#include "LexameterEditor.h"

// Placeholder bodies: replaced by the overlays' own show operations.
void LexameterEditor::showAboutPanel (bool) {}
void LexameterEditor::showExportPanel (bool) {}
void LexameterEditor::showFilesPanel (bool) {}
