#include "AboutPanel.h"
#include "ExportPanel.h"
#include "FilesPanel.h"

// The editor's side of its three overlays: each is made in front of everything at the editor's
// size, and every close asked for from inside an overlay's own click is posted, never run there.

namespace
{
/** Puts the new overlay in the editor's slot, in front of everything at the editor's full size (the old one goes). */
template <typename Panel>
void putInFront (juce::Component& editor, std::unique_ptr<Panel>& slot, std::unique_ptr<Panel> panel)
{
    slot = std::move (panel);
    editor.addAndMakeVisible (*slot);
    slot->setBounds (editor.getLocalBounds());
}
}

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

    putInFront (*this, aboutPanel, std::move (panel));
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

    putInFront (*this, exportPanel, std::move (panel));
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
            // The list is cleared even when a tab is shown; the tabs then show the Files view too.
            e.showFilesPanel (false);
            e.selectFile (e.selectedFile);
            e.clearClicked();
        });
    };

    // Not posted: with the overlay open this opens the chooser and leaves the overlay in place.
    panel->onAddFiles = [this] { allFilesClicked(); };

    putInFront (*this, filesPanel, std::move (panel));
    filesPanel->setEntries (entries, selectedFile);
}
