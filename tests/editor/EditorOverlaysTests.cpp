/*
 * Exercises the editor's three overlays (About, Export settings and Files) through the editor's
 * own buttons, its show methods and mouse events on the panels. Each overlay is expected to sit in
 * front of every other child at the editor's full size. A click on a panel only posts its close or
 * its row choice, which takes effect once EditorHarness::deliverMessages runs the message queue.
 * The tests also check what each overlay copies from the editor when it opens, and that queued
 * actions do nothing when the editor is destroyed first.
 */
#include "EditorHarness.h"
#include "PanelTestSupport.h"
#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

namespace
{

using namespace Lexameter;
using namespace Lexameter::test;

/** True when child is the editor's front-most child and covers the whole editor. */
bool coversTheEditor (LexameterEditor& e, juce::Component* child)
{
    // A null child fails at once through the short-circuit. Otherwise the child must have the last
    // child index so it is drawn on top, match the editor's local bounds exactly and be visible.
    return child != nullptr && e.getIndexOfChildComponent (child) == e.getNumChildComponents() - 1
        && child->getBounds() == e.getLocalBounds() && child->isVisible();
}

TEST (EditorOverlays, AboutOpensInFrontAndClosesAfterTheClick)
{
    // Runs once as the plug-in and once as the program, because the About panel records which of
    // the two it was opened from.
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone);
        EditorHarness h (standalone);
        auto& e = h.open();

        e.aboutButton.onClick();
        auto* panel = e.aboutPanel.get();
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (coversTheEditor (e, panel));
        EXPECT_EQ (panel->isStandalone, standalone);

        // Opening again replaces it; the About button toggles it shut.
        e.showAboutPanel (true);
        EXPECT_NE (e.aboutPanel.get(), nullptr);
        // The replacement is again the last child, so reopening never leaves the panel behind
        // another child.
        EXPECT_EQ (e.getNumChildComponents(), e.getIndexOfChildComponent (e.aboutPanel.get()) + 1);
        e.aboutButton.onClick();
        EXPECT_EQ (e.aboutPanel, nullptr);

        e.showAboutPanel (true);
        panel = e.aboutPanel.get();
        // A mouse-up only queues the close, so the same panel stays attached until the queued
        // message is delivered.
        panel->mouseUp (mouseAt (*panel, { 3.0f, 3.0f }));
        EXPECT_EQ (e.aboutPanel.get(), panel);
        EditorHarness::deliverMessages();
        EXPECT_EQ (e.aboutPanel, nullptr);

        // The editor follows a resize with the overlay.
        e.showAboutPanel (true);
        // The overlay is checked against the new size, so a resize must move the overlay as well
        // as lay out the editor.
        e.setSize (1000, 850);
        EXPECT_TRUE (coversTheEditor (e, e.aboutPanel.get()));
    }
}

TEST (EditorOverlays, ExportSettingsCopyWhatTheEditorShows)
{
    EditorHarness h;
    auto& e = h.open();

    e.exportSettingsButton.onClick();
    ASSERT_NE (e.exportPanel, nullptr);
    EXPECT_TRUE (coversTheEditor (e, e.exportPanel.get()));
    // With nothing measured and no file selected, the panel starts from an empty measurement and
    // has no format record.
    EXPECT_EQ (e.exportPanel->measurement.kind, Measurement::none);
    EXPECT_FALSE (e.exportPanel->fileInfo.has_value());
    e.exportSettingsButton.onClick();
    EXPECT_EQ (e.exportPanel, nullptr);

    // A checked file in Files mode: its measurement and its format record.
    e.entries = { doneEntry ("/book/ch01.wav", passingMeasurement(), makeInfo (2, 48000.0f, FileInfo::wav)),
                  pendingEntry ("/book/ch02.wav", Entry::waiting) };
    // Selecting index 0 enters Files mode on the finished entry. showExportPanel(true) then opens
    // a fresh panel that copies that entry's measurement and format record.
    e.selectFile (0);
    e.showExportPanel (true);
    ASSERT_TRUE (e.exportPanel->fileInfo.has_value());
    EXPECT_EQ (e.exportPanel->fileInfo->type, FileInfo::wav);
    EXPECT_EQ (e.exportPanel->measurement.sampleRate, 48000.0f);
    // The second requirement row is expected to report status 2 for this passing measurement.
    EXPECT_EQ (e.exportPanel->getRequirements()[1].status, 2);

    // A file still waiting shows nothing measured and no file record.
    e.selectFile (1);
    e.showExportPanel (true);
    EXPECT_FALSE (e.exportPanel->fileInfo.has_value());
    EXPECT_EQ (e.exportPanel->measurement.kind, Measurement::none);

    auto* panel = e.exportPanel.get();
    // A click in the middle of the 950 by 800 editor also only posts the close.
    panel->mouseUp (mouseAt (*panel, { 475.0f, 400.0f }));
    EXPECT_EQ (e.exportPanel.get(), panel);
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.exportPanel, nullptr);
}

TEST (EditorOverlays, FilesOverlayOpensARowAfterTheClickAndClearsThroughTheEditor)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addFiles ({ tmp.file ("1.wav").getFullPathName(), tmp.file ("2.wav").getFullPathName(),
                  tmp.file ("3.wav").getFullPathName() });
    e.selectFile (1);

    // With three files listed, All files opens the overlay. The overlay copies all three entries
    // and the editor's selection at index 1.
    e.allFilesButton.onClick();
    auto* panel = e.filesPanel.get();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (coversTheEditor (e, panel));
    EXPECT_EQ (panel->entries.size(), 3u);
    EXPECT_EQ (panel->selectedIndex, 1);
    // 794 matches the row width that EditorLayout checks for the plug-in's chapter map.
    EXPECT_EQ (panel->rows.getWidth(), 794);

    // y = 34 * 2 + 3 = 71 is expected to land on the row at index 2. Until the posted message
    // runs, the overlay stays open and the editor keeps index 1.
    panel->rows.mouseUp (mouseAt (panel->rows, { 100.0f, 34.0f * 2 + 3.0f }));
    EXPECT_EQ (e.filesPanel.get(), panel);
    EXPECT_EQ (e.selectedFile, 1);
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.filesPanel, nullptr);
    EXPECT_EQ (e.selectedFile, 2);

    // A click outside the box closes it; Clear from a tab still empties the file list.
    e.showFilesPanel (true);
    e.filesPanel->mouseUp (mouseAt (*e.filesPanel, { 2.0f, 2.0f }));
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.filesPanel, nullptr);

    e.showFilesPanel (true);
    // Switching to the Last export tab while the overlay is open shows that Clear acts on the file
    // list whichever tab is chosen.
    e.selectTab (LexameterEditor::lastExport);
    e.filesPanel->clearButton.triggerClick();
    h.expectClearedFromTheFilesOverlay();
}

TEST (EditorOverlays, ClearInTheFilesOverlayAfterAnExportSwitchedTheTabLightsFiles)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addFiles ({ tmp.file ("1.wav").getFullPathName() });
    // A first tick lets the editor take its initial snapshot before the export starts.
    h.tick();
    e.allFilesButton.onClick();
    ASSERT_NE (e.filesPanel, nullptr);

    // An export reaches half a second while the overlay is open: the editor switches under it.
    h.setLive (EditorHarness::pass (Measurement::exported, 1, 0.6f), true);
    h.tick();
    // At 0.6 s the new export pass is past half a second, so the tick leaves Files mode for Last
    // export while the overlay stays attached.
    ASSERT_FALSE (e.filesMode);
    ASSERT_TRUE (e.lastExportButton.getToggleState());
    ASSERT_NE (e.filesPanel, nullptr);

    e.filesPanel->clearButton.triggerClick();
    h.expectClearedFromTheFilesOverlay();
    EXPECT_EQ (h.processor->liveResult.measurement.kind, Measurement::exported);   // only the list went
}

TEST (EditorOverlays, ClosesQueuedWhenTheEditorGoesDoNothing)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addFiles ({ tmp.file ("1.wav").getFullPathName() });

    // Each overlay gets a queued close, and the Files overlay also gets a queued row choice and a
    // queued Clear, all before any message is delivered.
    e.showAboutPanel (true);
    e.aboutPanel->mouseUp (mouseAt (*e.aboutPanel, { 1.0f, 1.0f }));
    e.showExportPanel (true);
    e.exportPanel->mouseUp (mouseAt (*e.exportPanel, { 1.0f, 1.0f }));
    e.showFilesPanel (true);
    e.filesPanel->mouseUp (mouseAt (*e.filesPanel, { 1.0f, 1.0f }));
    e.filesPanel->rows.mouseUp (mouseAt (e.filesPanel->rows, { 10.0f, 10.0f }));
    e.filesPanel->clearButton.triggerClick();

    // Destroying the editor first means every posted callback must find the editor gone and do
    // nothing.
    h.editor.reset();
    EditorHarness::deliverMessages();
    EXPECT_EQ (h.processor->fileBatch.getSnapshot().size(), 1u);    // the posted Clear did not run
}

} // namespace
