/*
 * Checks the editor's window structure and layout. It covers which tab the editor opens on, the
 * plug-in and program variants, file selection and its clamping, arrow-key stepping, the meter's
 * click, and the exact bounds of each area and control at the default 950 by 800 size.
 * expectTabState ties the mode and tab fields to the toggle states of the three segment buttons,
 * so each check covers both together. Clicks made with triggerClick are asynchronous and take
 * effect only after EditorHarness::deliverMessages.
 */
#include "EditorHarness.h"

#include "ChapterMap.h"
#include "OutputMeter.h"
#include "QnkFonts.h"
#include "panels/FilesPanel.h"

using Lexameter::Measurement;
using Lexameter::test::EditorHarness;
using Lexameter::test::TempFolder;
using R = juce::Rectangle<int>;

namespace
{
    // In Files mode tab is not compared. Last export is lit for every tab other than Playback
    // outside Files mode, and Files is lit exactly when filesMode is set.
    void expectTabState (const LexameterEditor& e, bool filesMode, int tab)
    {
        EXPECT_EQ (e.filesMode, filesMode);
        if (! filesMode)
        {
            EXPECT_EQ (e.tab, tab);
        }
        EXPECT_EQ (e.lastExportButton.getToggleState(), ! filesMode && tab != LexameterEditor::playback);
        EXPECT_EQ (e.playbackButton.getToggleState(), ! filesMode && tab == LexameterEditor::playback);
        EXPECT_EQ (e.filesButton.getToggleState(), filesMode);
    }
}

//==============================================================================
TEST (EditorStructure, OpensOnTheTabOfWhatExists)
{
    // The editor opens on Last export whenever one exists. Without one, it opens on Playback only
    // when the most recent kind is playback, so none and exported both fall back to Last export.
    struct Case { bool lastExport; int mostRecentKind; int expectedTab; };
    const Case cases[] {
        { true,  Measurement::playback, LexameterEditor::lastExport },
        { true,  Measurement::none,     LexameterEditor::lastExport },
        { false, Measurement::playback, LexameterEditor::playback },
        { false, Measurement::exported, LexameterEditor::lastExport },
        { false, Measurement::none,     LexameterEditor::lastExport },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.lastExport << " " << c.mostRecentKind);
        EditorHarness h;
        if (c.lastExport)
            h.processor->lastExport = EditorHarness::pass (Measurement::exported, 1, 60.0f);
        h.processor->mostRecentKind = c.mostRecentKind;

        auto& e = h.open();
        expectTabState (e, false, c.expectedTab);
        // Clear is enabled only when a stored export exists. The plug-in also takes no keyboard
        // focus and opens at 950 by 800.
        EXPECT_EQ (e.clearButton.isEnabled(), c.lastExport);
        EXPECT_FALSE (e.getWantsKeyboardFocus());
        EXPECT_EQ (e.getBounds(), R (0, 0, 950, 800));
    }
}

TEST (EditorStructure, APassRunningWhenTheEditorOpensDoesNotSwitchTheTab)
{
    EditorHarness h;
    h.processor->lastPlayback = EditorHarness::pass (Measurement::playback, 1, 30.0f, -20.0f, 1000);
    h.processor->mostRecentKind = Measurement::playback;
    h.setLive (EditorHarness::pass (Measurement::exported, 2, 3.0f), true);

    // Pass 2 is already running at 3 s when the editor opens, so it is recorded as seen and never
    // switches the tab.
    auto& e = h.open();
    EXPECT_EQ (e.seenLivePass, 2);
    h.tick();
    expectTabState (e, false, LexameterEditor::playback);

    // The same pass growing does not switch either; the next one does.
    h.setLive (EditorHarness::pass (Measurement::exported, 2, 9.0f), true);
    h.tick();
    expectTabState (e, false, LexameterEditor::playback);
    // Pass 3 at 0.6 s is new and past half a second, so it switches the tab.
    h.setLive (EditorHarness::pass (Measurement::exported, 3, 0.6f), true);
    h.tick();
    expectTabState (e, false, LexameterEditor::lastExport);
}

TEST (EditorStructure, StandaloneStartsInFilesModeWithTheBatchsFiles)
{
    EditorHarness h (true);
    TempFolder tmp;
    h.processor->fileBatch.addFiles ({ tmp.file ("a.wav").getFullPathName(), tmp.file ("b.wav").getFullPathName() });

    // Files added to the processor's batch before the editor opens are copied into entries, with
    // the first one selected.
    auto& e = h.open();
    EXPECT_TRUE (e.isStandalone);
    expectTabState (e, true, LexameterEditor::lastExport);
    EXPECT_EQ (e.entries.size(), 2u);
    EXPECT_EQ (e.selectedFile, 0);
    EXPECT_TRUE (e.getWantsKeyboardFocus());
    // The program hides the three segment buttons and the meter, but keeps file stepping and All
    // files.
    EXPECT_FALSE (e.lastExportButton.isVisible());
    EXPECT_FALSE (e.playbackButton.isVisible());
    EXPECT_FALSE (e.filesButton.isVisible());
    EXPECT_FALSE (e.outputMeter->isVisible());
    EXPECT_TRUE (e.previousFileButton.isVisible());
    EXPECT_TRUE (e.allFilesButton.isVisible());
    EXPECT_TRUE (e.clearButton.isEnabled());
}

TEST (EditorStructure, SelectingAFileClampsTheIndexToTheList)
{
    EditorHarness h;
    auto& e = h.open();

    // With no files any index clamps to 0, and the call still enters Files mode. Clear stays
    // disabled because the list is empty.
    e.selectFile (5);
    EXPECT_EQ (e.selectedFile, 0);
    expectTabState (e, true, LexameterEditor::lastExport);
    EXPECT_FALSE (e.clearButton.isEnabled());

    TempFolder tmp;
    e.addFiles ({ tmp.file ("1.wav").getFullPathName(), tmp.file ("2.wav").getFullPathName(), tmp.file ("3.wav").getFullPathName() });

    // With three files, indices clamp into 0 to 2: -3 and -1 give 0, while 7 and 3 give 2.
    // Previous is enabled above the first file and Next below the last.
    const std::pair<int, int> cases[] { { -3, 0 }, { 7, 2 }, { 1, 1 }, { -1, 0 }, { 3, 2 } };
    for (auto [index, expected] : cases)
    {
        e.selectFile (index);
        EXPECT_EQ (e.selectedFile, expected) << index;
        EXPECT_TRUE (e.clearButton.isEnabled());
        EXPECT_EQ (e.previousFileButton.isEnabled(), expected > 0);
        EXPECT_EQ (e.nextFileButton.isEnabled(), expected < 2);
    }

    // Leaving Files mode keeps selectedFile, and going back with the Files button keeps the
    // Playback tab underneath.
    e.selectTab (LexameterEditor::playback);
    expectTabState (e, false, LexameterEditor::playback);
    EXPECT_EQ (e.selectedFile, 2);      // kept for when Files is chosen again
    e.filesButton.triggerClick();       // asynchronous click: deliver it
    EditorHarness::deliverMessages();
    expectTabState (e, true, LexameterEditor::playback);
    EXPECT_EQ (e.tab, LexameterEditor::playback);
    EXPECT_EQ (e.selectedFile, 2);
    e.lastExportButton.triggerClick();
    EditorHarness::deliverMessages();
    expectTabState (e, false, LexameterEditor::lastExport);
}

TEST (EditorStructure, ArrowKeysStepThroughFilesOnlyInFilesMode)
{
    EditorHarness h;
    auto& e = h.open();
    const juce::KeyPress left (juce::KeyPress::leftKey), right (juce::KeyPress::rightKey);

    // While the list is empty, Right is not handled either before or after selectFile(0).
    EXPECT_FALSE (e.keyPressed (right)) << "Files mode with no files";
    e.selectFile (0);
    EXPECT_FALSE (e.keyPressed (right)) << "no files";

    TempFolder tmp;
    e.addFiles ({ tmp.file ("1.wav").getFullPathName(), tmp.file ("2.wav").getFullPathName() });
    e.selectFile (0);

    // Arrows stay handled at either end without moving past it. Any modifier, another arrow or a
    // letter is not handled and leaves the selection alone.
    struct Case { juce::KeyPress key; bool handled; int selectedAfter; };
    const Case cases[] {
        { left, true, 0 },                                                              // stays on the first
        { right, true, 1 },
        { right, true, 1 },                                                             // stays on the last
        { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0), false, 1 },
        { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, 0), false, 1 },
        { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::altModifier, 0), false, 1 },
        { juce::KeyPress (juce::KeyPress::upKey), false, 1 },
        { juce::KeyPress ('a'), false, 1 },
        { left, true, 0 },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (e.keyPressed (cases[i].key), cases[i].handled);
        EXPECT_EQ (e.selectedFile, cases[i].selectedAfter);
    }

    // Outside Files mode Right is not handled and does not enter Files mode.
    e.selectTab (LexameterEditor::lastExport);
    EXPECT_FALSE (e.keyPressed (right));
    EXPECT_FALSE (e.filesMode);
}

TEST (EditorStructure, ArrowKeysDoNothingWhileAnOverlayIsOpen)
{
    // The program variant, which takes keyboard focus, starts with the selection at 1 so that both
    // arrows could move it.
    EditorHarness h (true);
    auto& e = h.open();
    TempFolder tmp;
    e.addFiles ({ tmp.file ("1.wav").getFullPathName(), tmp.file ("2.wav").getFullPathName(),
                  tmp.file ("3.wav").getFullPathName() });
    e.selectFile (1);
    const juce::KeyPress left (juce::KeyPress::leftKey), right (juce::KeyPress::rightKey);

    // Each overlay is opened and closed through its show method. While it is open, both arrows are
    // refused, and neither the editor's selection nor the Files panel's selection moves.
    const struct { const char* name; std::function<void (bool)> show; } overlays[] = {
        { "About", [&e] (bool show) { e.showAboutPanel (show); } },
        { "Export settings", [&e] (bool show) { e.showExportPanel (show); } },
        { "Files", [&e] (bool show) { e.showFilesPanel (show); } },
    };

    for (const auto& overlay : overlays)
    {
        SCOPED_TRACE (overlay.name);
        overlay.show (true);
        EXPECT_FALSE (e.keyPressed (right));
        EXPECT_FALSE (e.keyPressed (left));
        EXPECT_EQ (e.selectedFile, 1);
        // Only the Files overlay has a selection of its own to check.
        if (e.filesPanel != nullptr)
        {
            EXPECT_EQ (e.filesPanel->selectedIndex, 1);
        }

        // After closing, Right moves to 2 and Left back to 1, so the next overlay starts from the
        // same selection.
        overlay.show (false);
        EXPECT_TRUE (e.keyPressed (right));
        EXPECT_EQ (e.selectedFile, 2);
        EXPECT_TRUE (e.keyPressed (left));
        EXPECT_EQ (e.selectedFile, 1);
    }
}

TEST (EditorStructure, TheMetersClickAsksTheProcessorToResetThePeakHold)
{
    EditorHarness h;
    auto& e = h.open();
    ASSERT_TRUE (e.outputMeter->onClick != nullptr);
    // The handler is already wired when the editor opens, and calling it sets the processor's
    // peakHoldResetRequested flag.
    e.outputMeter->onClick();
    EXPECT_TRUE (h.processor->peakHoldResetRequested.load());
}

//==============================================================================
TEST (EditorLayout, EveryAreaOfThePlugInAndTheProgram)
{
    for (bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "program" : "plug-in");
        EditorHarness h (standalone);
        auto& e = h.open();
        // Rows beside the meter are 794 wide in the plug-in. The program has an empty meter area,
        // so its rows take the status bar's full 902.
        const int row = standalone ? 902 : 794;

        EXPECT_EQ (e.headerArea, R (20, 0, 910, 56));
        EXPECT_EQ (e.footerArea, R (22, 766, 906, 34));
        EXPECT_EQ (e.contentArea, R (12, 56, 926, 710));
        EXPECT_EQ (e.statusBarArea, R (24, 68, 902, 46));
        EXPECT_EQ (e.chapterMapArea, R (24, 126, row, 120));
        EXPECT_EQ (e.levelCardsArea, R (24, 258, row, 148));
        EXPECT_EQ (e.roomToneArea, R (24, 418, row, 52));
        EXPECT_EQ (e.meterArea, standalone ? R() : R (830, 126, 96, 344));
        EXPECT_EQ (e.adviceArea, R (24, 482, 902, 272));
        EXPECT_EQ (e.adviceViewportBounds, R (42, 534, 866, 204));
        EXPECT_EQ (e.adviceViewport.getBounds(), R (42, 534, 866, 204));
        EXPECT_EQ (e.chapterMap->getBounds(), e.chapterMapArea);
        EXPECT_EQ (e.outputMeter->getBounds(), e.meterArea);
        EXPECT_EQ (e.r88Switch.getBounds(), R (768, 498, 140, 26));
        EXPECT_EQ (e.aboutButton.getBounds(), R (906, 16, 24, 24));

        // t is the rounded width of LEXA, a 10 pixel gap and METER in the display font. The Export
        // settings button moves left from x = 730 by that width.
        const auto t = juce::roundToInt (LexameterEditor::getTextWidth (qnk::fonts::displayFont (16.0f, 1), "LEXA") + 10.0f
                                          + LexameterEditor::getTextWidth (qnk::fonts::displayFont (16.0f, 0), "METER"));
        EXPECT_EQ (e.exportSettingsButton.getBounds(), R (730 - t, 14, 136, 28));

        EXPECT_EQ (e.clearButton.getBounds(), R (850, 78, 62, 26));
        EXPECT_EQ (e.allFilesButton.getBounds(), R (758, 78, 86, 26));

        if (standalone)
        {
            for (auto cell : { e.lastExportCell, e.playbackCell, e.filesCell })
                EXPECT_EQ (cell, R (58, 77, 0, 28));
            EXPECT_EQ (e.previousFileButton.getBounds(), R (58, 77, 28, 28));
            EXPECT_EQ (e.nextFileButton.getBounds(), R (86, 77, 28, 28));
        }
        else
        {
            // The cells sit side by side: 58 + 110 = 168 and 168 + 100 = 268. Each button is inset
            // by 2 pixels inside its cell.
            EXPECT_EQ (e.lastExportCell, R (58, 77, 110, 28));
            EXPECT_EQ (e.playbackCell, R (168, 77, 100, 28));
            EXPECT_EQ (e.filesCell, R (268, 77, 90, 28));
            EXPECT_EQ (e.lastExportButton.getBounds(), R (60, 79, 106, 24));
            EXPECT_EQ (e.playbackButton.getBounds(), R (170, 79, 96, 24));
            EXPECT_EQ (e.filesButton.getBounds(), R (270, 79, 86, 24));
            // The step buttons start at x = 370, 12 pixels past the Files cell's right edge at
            // 358, and each is 28 wide.
            EXPECT_EQ (e.previousFileButton.getBounds(), R (370, 77, 28, 28));
            EXPECT_EQ (e.nextFileButton.getBounds(), R (398, 77, 28, 28));
        }
    }
}

TEST (EditorLayout, StatusBarButtonsFollowTheFileList)
{
    EditorHarness h;
    auto& e = h.open();
    TempFolder tmp;

    // In a tab with no files: All files hidden, and it would offer to add.
    EXPECT_FALSE (e.allFilesButton.isVisible());
    // With no files the button offers to add files, although it is hidden outside Files mode.
    EXPECT_EQ (e.allFilesButton.getButtonText(), "Add files...");
    e.selectFile (0);
    EXPECT_TRUE (e.allFilesButton.isVisible());
    EXPECT_FALSE (e.previousFileButton.isVisible());

    // With one file there is nothing to step between, so both step buttons stay hidden while All
    // files shows.
    e.addFiles ({ tmp.file ("one.wav").getFullPathName() });
    EXPECT_EQ (e.allFilesButton.getButtonText(), "All files");
    EXPECT_TRUE (e.allFilesButton.isVisible());
    EXPECT_FALSE (e.previousFileButton.isVisible());
    EXPECT_FALSE (e.nextFileButton.isVisible());

    e.addFiles ({ tmp.file ("two.wav").getFullPathName() });
    EXPECT_TRUE (e.previousFileButton.isVisible());
    EXPECT_TRUE (e.nextFileButton.isVisible());
    EXPECT_TRUE (e.previousFileButton.isEnabled());     // the new file, the last, is shown
    EXPECT_FALSE (e.nextFileButton.isEnabled());

    // In a tab all three file buttons are hidden, whatever the list holds.
    e.selectTab (LexameterEditor::playback);
    EXPECT_FALSE (e.allFilesButton.isVisible());
    EXPECT_FALSE (e.previousFileButton.isVisible());
    EXPECT_FALSE (e.nextFileButton.isVisible());
}

TEST (EditorLayout, AResizeLaysOutTheAdviceAgainAndGivesOverlaysTheWholeEditor)
{
    EditorHarness h;
    auto& e = h.open();
    // A marker value lets the check see that a resize clears the advice signature.
    e.adviceSignature = "laid out";
    // The panel is attached by hand, and a resize is still expected to give it the editor's full
    // new size.
    e.filesPanel = std::make_unique<LexameterEditor::FilesPanel>();
    e.addChildComponent (*e.filesPanel);

    e.setSize (900, 700);
    EXPECT_TRUE (e.adviceSignature.isEmpty());
    EXPECT_EQ (e.filesPanel->getBounds(), R (0, 0, 900, 700));

    // Sizes below what the layout needs give empty areas, never negative ones.
    for (auto [w, h2] : { std::pair { 40, 30 }, std::pair { 0, 0 }, std::pair { 60, 100 } })
    {
        e.setSize (w, h2);
        for (auto r : { e.headerArea, e.contentArea, e.statusBarArea, e.adviceArea, e.adviceViewportBounds, e.roomToneArea })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
        // Rendering at each of these tiny sizes must also complete.
        h.render();
    }
}
