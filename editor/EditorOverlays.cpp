/*
 * Opens and closes the editor's three full-window overlays (about, export, files), each held in
 * its own unique_ptr slot. Each show function builds a fresh panel, wires its callbacks and hands
 * it to replaceOverlay; showing with false just destroys the slot's panel. Callbacks that close or
 * replace their own panel are posted through runAsync, so the panel is not deleted while its click
 * handler is still running, and they are dropped if the editor is gone by then.
 */
#include "LexameterEditor.h"

#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

namespace
{
    /** Puts a new overlay in place of the open one (deleted once the new one has taken its
        place) and shows it over everything. */
    template <typename Panel>
    void replaceOverlay (juce::Component& editor, std::unique_ptr<Panel>& slot, std::unique_ptr<Panel> panel)
    {
        auto old = std::exchange (slot, std::move (panel));
        old.reset();
        editor.addAndMakeVisible (*slot);
        // Brought to the front without taking keyboard focus, then sized to cover the whole
        // editor.
        slot->toFront (false);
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
    panel->onClose = [this] { runAsync (this, [] (LexameterEditor& e) { e.aboutPanel.reset(); }); };
    replaceOverlay (*this, aboutPanel, std::move (panel));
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
    // The measurement is always passed; file details are added only in files mode and only when
    // the selected file has a result.
    panel->measurement = view.current.measurement;

    if (view.filesMode && view.current.measurement.kind != Lexameter::Measurement::none)
        panel->fileInfo = view.fileInfo;

    panel->onClose = [this] { runAsync (this, [] (LexameterEditor& e) { e.exportPanel.reset(); }); };
    replaceOverlay (*this, exportPanel, std::move (panel));
}

void LexameterEditor::showFilesPanel (bool show)
{
    if (! show)
    {
        filesPanel.reset();
        return;
    }

    auto panel = std::make_unique<FilesPanel>();
    panel->onDismiss = [this] { runAsync (this, [] (LexameterEditor& e) { e.showFilesPanel (false); }); };
    panel->onOpen = [this] (int row)
    {
        runAsync (this, [row] (LexameterEditor& e)
        {
            // The overlay is closed before the row is selected, both in the same posted call.
            e.showFilesPanel (false);
            e.selectFile (row);
        });
    };
    panel->onClear = [this]
    {
        runAsync (this, [] (LexameterEditor& e)
        {
            e.showFilesPanel (false);
            // Files mode is forced on so that clearClicked empties the file batch rather than the
            // processor's results.
            e.filesMode = true;
            e.clearClicked();
        });
    };
    // Not posted: it never replaces or closes this overlay (see allFilesClicked).
    panel->onAddFiles = [this] { allFilesClicked(); };

    replaceOverlay (*this, filesPanel, std::move (panel));
    // Called after replaceOverlay, once filesPanel holds the new panel.
    filesPanel->setEntries (entries, selectedFile);
}
