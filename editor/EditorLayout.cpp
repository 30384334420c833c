/*
 * Lays out the editor by cutting fixed-size bands off its bounds from the outside in and storing
 * each band in a member rectangle that painting and the repaint calls use later. resized places
 * the header, footer, content card, status bar, the row of chapter map, level cards and room tone,
 * and the advice area, then sets the children and any open overlays to their bounds.
 * layoutStatusBar splits the status bar into its buttons and also sets their visibility, enabled
 * state and label from entries and selectedFile, so it must run again whenever those change.
 */
#include "LexameterEditor.h"

#include "ChapterMap.h"
#include "OutputMeter.h"
#include "QnkFonts.h"
#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

void LexameterEditor::resized()
{
    auto bounds = getLocalBounds();

    // Each removeFrom call shrinks bounds, so the order decides what is left: a 56 px header, a 34
    // px footer, and everything between becomes the content area.
    headerArea = bounds.removeFromTop (56).reduced (20, 0);
    footerArea = bounds.removeFromBottom (34).reduced (22, 0);
    contentArea = bounds.reduced (12, 0);

    auto inner = contentArea.reduced (12);
    statusBarArea = inner.removeFromTop (46);
    inner.removeFromTop (12);

    // The row's fixed parts take 120 + 12 + 148 + 12 = 292 of its 344 px, so roomToneArea is the
    // remaining 52 px high, less if the window is shorter.
    auto row = inner.removeFromTop (344);
    if (isStandalone)
    {
        // With an empty meterArea the output meter is given zero size, and the chart row keeps the
        // full width.
        meterArea = {};
    }
    else
    {
        meterArea = row.removeFromRight (96);
        row.removeFromRight (12);
    }

    chapterMapArea = row.removeFromTop (120);
    row.removeFromTop (12);
    levelCardsArea = row.removeFromTop (148);
    row.removeFromTop (12);
    roomToneArea = row;

    inner.removeFromTop (12);
    adviceArea = inner;

    chapterMap->setBounds (chapterMapArea);
    outputMeter->setBounds (meterArea);

    // The 140 px switch ends 18 px inside the advice card's right edge and sits 16 px below its
    // top.
    r88Switch.setBounds (adviceArea.getRight() - 158, adviceArea.getY() + 16, 140, 26);

    // The viewport is inset 18 px on each side and starts 52 px below the card's top; its height
    // is the card's minus 68, clamped at zero at each step, so its bottom stays 16 px above the
    // card's.
    adviceViewportBounds = { adviceArea.getX() + 18, adviceArea.getY() + 52,
                             juce::jmax (0, adviceArea.getWidth() - 36),
                             juce::jmax (0, juce::jmax (0, adviceArea.getHeight() - 32) - 36) };
    adviceViewport.setBounds (adviceViewportBounds);
    adviceSignature = {};

    aboutButton.setBounds (headerArea.getRight() - 24, headerArea.getY() + headerArea.getHeight() / 2 - 12, 24, 24);

    // Same width sum as paintHeader's title (bold part, 10 px gap, light part), which ends 40 px
    // from the header's right; the button's right edge lands 24 px left of where the title starts.
    const auto titleWidth = juce::roundToInt (getTextWidth (qnk::fonts::displayFont (16.0f, 1), "LEXA") + 10.0f
                                               + getTextWidth (qnk::fonts::displayFont (16.0f, 0), "METER"));
    exportSettingsButton.setBounds (headerArea.getRight() - titleWidth - 200,
                                    headerArea.getY() + headerArea.getHeight() / 2 - 14, 136, 28);

    layoutStatusBar();

    for (auto* overlay : std::initializer_list<juce::Component*> { aboutPanel.get(), exportPanel.get(), filesPanel.get() })
        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());
}

void LexameterEditor::layoutStatusBar()
{
    auto bar = statusBarArea.reduced (14, 0);

    clearButton.setBounds (bar.removeFromRight (62).withSizeKeepingCentre (62, 26));
    bar.removeFromLeft (20);

    // In standalone all three cells get zero width, so the last-export, playback and files buttons
    // collapse and the file arrows start right after the 20 px gap.
    const int segmentWidth = isStandalone ? 0 : 300;
    auto segments = bar.removeFromLeft (segmentWidth).withSizeKeepingCentre (segmentWidth, 28);
    lastExportCell = segments.removeFromLeft (isStandalone ? 0 : 110);
    playbackCell = segments.removeFromLeft (isStandalone ? 0 : 100);
    // The files cell gets what the 300 px segment leaves after 110 and 100, that is 90 px.
    filesCell = segments;

    lastExportButton.setBounds (lastExportCell.reduced (2));
    playbackButton.setBounds (playbackCell.reduced (2));
    filesButton.setBounds (filesCell.reduced (2));

    if (! isStandalone)
        bar.removeFromLeft (12);

    previousFileButton.setBounds (bar.removeFromLeft (28).withSizeKeepingCentre (28, 28));
    nextFileButton.setBounds (bar.removeFromLeft (28).withSizeKeepingCentre (28, 28));

    bar.removeFromRight (6);
    allFilesButton.setBounds (bar.removeFromRight (86).withSizeKeepingCentre (86, 26));

    // E.g. with 3 entries and selectedFile 2 both arrows show, previous is enabled and next
    // disabled; with one entry or outside files mode the arrows are hidden.
    const int n = (int) entries.size();
    previousFileButton.setVisible (filesMode && n > 1);
    nextFileButton.setVisible (filesMode && n > 1);
    previousFileButton.setEnabled (selectedFile > 0);
    nextFileButton.setEnabled (selectedFile + 1 < n);
    // The label matches allFilesClicked, which opens the file chooser instead of the Files overlay
    // when there are no entries.
    allFilesButton.setButtonText (n == 0 ? "Add files..." : "All files");
    allFilesButton.setVisible (filesMode);
}
