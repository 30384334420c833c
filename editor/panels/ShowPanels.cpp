#include "AboutPanel.h"
#include "ExportPanel.h"
#include "FilesPanel.h"

// The editor's side of its three overlays: each is made in front of everything at the editor's
// size, and every close asked for from inside an overlay's own click is posted, never run there.

void LexameterEditor::showAboutPanel (bool show)
{
    if (! show)
    {
        aboutPanel.reset();
        return;
    }

    auto panel = std::make_unique<AboutPanel>();
    panel->isStandalone = isStandalone;
    panel->onClose = [editor = juce::Component::SafePointer<LexameterEditor> (this)]
    {
        runAsync (editor, [] (LexameterEditor& e) { e.aboutPanel.reset(); });
    };

    aboutPanel = std::move (panel);
    addAndMakeVisible (*aboutPanel);
    aboutPanel->setBounds (getLocalBounds());
}

void LexameterEditor::showExportPanel (bool show)
{
    if (! show)
    {
        exportPanel.reset();
        return;
    }

    auto panel = std::make_unique<ExportPanel>();
    panel->isStandalone = isStandalone;

    const auto view = makeView();
    panel->measurement = view.current.measurement;

    if (view.filesMode && view.current.measurement.kind != Lexameter::Measurement::none)
        panel->fileInfo = view.fileInfo;

    panel->onClose = [editor = juce::Component::SafePointer<LexameterEditor> (this)]
    {
        runAsync (editor, [] (LexameterEditor& e) { e.exportPanel.reset(); });
    };

    exportPanel = std::move (panel);
    addAndMakeVisible (*exportPanel);
    exportPanel->setBounds (getLocalBounds());
}

void LexameterEditor::showFilesPanel (bool show)
{
    if (! show)
    {
        filesPanel.reset();
        return;
    }

    auto panel = std::make_unique<FilesPanel>();
    const juce::Component::SafePointer<LexameterEditor> editor (this);

    panel->onDismiss = [editor]
    {
        runAsync (editor, [] (LexameterEditor& e) { e.showFilesPanel (false); });
    };
    panel->onOpen = [editor] (int row)
    {
        runAsync (editor, [row] (LexameterEditor& e)
        {
            e.showFilesPanel (false);
            e.selectFile (row);
        });
    };
    panel->onClear = [editor]
    {
        runAsync (editor, [] (LexameterEditor& e)
        {
            e.showFilesPanel (false);
            e.filesMode = true;
            e.clearClicked();
        });
    };

    // Not posted: with the overlay open this opens the chooser and leaves the overlay in place.
    panel->onAddFiles = [this] { allFilesClicked(); };

    filesPanel = std::move (panel);
    addAndMakeVisible (*filesPanel);
    filesPanel->setBounds (getLocalBounds());
    filesPanel->setEntries (entries, selectedFile);
}
