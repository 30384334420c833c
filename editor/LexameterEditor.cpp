/*
 * Builds the editor: styles and wires its buttons, creates the chapter map, advice list and output
 * meter, and chooses what to show first. selectTab and selectFile switch between the two result
 * tabs and Files mode. Each sets the button toggle states and Clear's enabled state, lays out the
 * status bar again, refreshes the chapter map and repaints everything through repaintArea, which
 * also reports each area to onRepaint. In the standalone program the tab buttons and meter are
 * hidden, the editor opens on the first file of the batch snapshot, and the arrow keys step
 * through files.
 */
#include "LexameterEditor.h"

#include "AdviceList.h"
#include "ChapterMap.h"
#include "LexameterProcessor.h"
#include "OutputMeter.h"
#include "TvkProperties.h"
#include "TvkSettings.h"
#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

namespace
{
    constexpr juce::uint32 listenArc = 0xffe8e8ec;      // qnk::colours::text
    constexpr juce::uint32 segmentArc = 0xff2dd4bf;     // Lexameter::colours::teal

    // The colour is stored as int64 so the whole unsigned 32-bit value fits in the property
    // without turning negative.
    void setStyle (juce::Component& c, const char* voiceStyle, juce::uint32 arcColour)
    {
        c.getProperties().set (tvk::properties::voiceStyle, voiceStyle);
        c.getProperties().set (tvk::properties::arcColour, (juce::int64) arcColour);
    }
}

LexameterEditor::LexameterEditor (LexameterProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      isStandalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    setLookAndFeel (&look);

    // These buttons are only styled here. The file buttons are added hidden further down, and
    // Clear and Export settings are added next to their handlers.
    for (auto* b : { &clearButton, &exportSettingsButton, &allFilesButton, &previousFileButton, &nextFileButton })
        setStyle (*b, "listen", listenArc);

    for (auto* b : { &lastExportButton, &playbackButton, &filesButton })
    {
        setStyle (*b, "segment", segmentArc);
        addAndMakeVisible (*b);
    }

    lastExportButton.onClick = [this] { selectTab (lastExport); };
    playbackButton.onClick = [this] { selectTab (playback); };
    // Clicking Files reselects the current file, which re-enters Files mode on it.
    filesButton.onClick = [this] { selectFile (selectedFile); };
    // Stepping past either end relies on selectFile's clamp: from file 0, "previous" stays on 0.
    previousFileButton.onClick = [this] { selectFile (selectedFile - 1); };
    nextFileButton.onClick = [this] { selectFile (selectedFile + 1); };
    previousFileButton.setTooltip ("The file before.");
    nextFileButton.setTooltip ("The next file.");
    allFilesButton.onClick = [this] { allFilesClicked(); };

    addChildComponent (previousFileButton);
    addChildComponent (nextFileButton);
    addChildComponent (allFilesButton);

    clearButton.onClick = [this] { clearClicked(); };
    clearButton.setTooltip ("Forget the results shown here.");
    addAndMakeVisible (clearButton);
    // The same button toggles the panel: it opens when none is shown and closes it otherwise.
    aboutButton.onClick = [this] { showAboutPanel (aboutPanel == nullptr); };
    addAndMakeVisible (aboutButton);
    exportSettingsButton.onClick = [this] { showExportPanel (exportPanel == nullptr); };
    exportSettingsButton.setTooltip ("ACX's file format: MP3, bit rate, sample rate, mono or stereo.");
    addAndMakeVisible (exportSettingsButton);

    chapterMap = std::make_unique<ChapterMap>();
    addAndMakeVisible (*chapterMap);

    adviceList = std::make_unique<AdviceList>();
    adviceViewport.setViewedComponent (adviceList.get(), false);
    adviceViewport.setScrollBarsShown (true, false, true, false);
    adviceViewport.setScrollBarThickness (8);
    adviceViewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x808a8c94));
    // When the list scrolls, only the 40-pixel strip at the bottom of the viewport's bounds is
    // repainted.
    adviceViewport.onVisibleAreaChanged = [this]
    {
        const auto b = adviceViewportBounds;
        repaintArea ({ b.getX(), b.getBottom() - 40, b.getWidth(), 40 });
    };
    addAndMakeVisible (adviceViewport);

    outputMeter = std::make_unique<OutputMeter>();
    outputMeter->onClick = [this] { audioProcessor.peakHoldResetRequested.exchange (true); };
    addAndMakeVisible (*outputMeter);

    showR88 = readR88Preference();
    // dontSendNotification sets the switch to the stored preference without running onClick, so
    // nothing is written back at start-up.
    r88Switch.setToggleState (showR88, juce::dontSendNotification);
    r88Switch.setTooltip ("Show each fix as settings in the R-88 Voice Processor.");
    r88Switch.onClick = [this]
    {
        showR88 = r88Switch.getToggleState();
        writeR88Preference (showR88);
        repaintArea (adviceArea);
    };
    addAndMakeVisible (r88Switch);

    // Only the standalone program takes keyboard focus, which the arrow-key file stepping in
    // keyPressed needs.
    setWantsKeyboardFocus (isStandalone);

    seenLivePass = audioProcessor.liveResult.measurement.pass;

    // The editor starts on Last export unless no export was measured and some other result is the
    // most recent. In that case the measurement kind is used directly as the tab number.
    int firstTab = lastExport;
    if (audioProcessor.lastExport.measurement.kind == Lexameter::Measurement::none
         && audioProcessor.mostRecentKind != Lexameter::Measurement::none)
        firstTab = audioProcessor.mostRecentKind;
    selectTab (firstTab);

    if (isStandalone)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &lastExportButton, &playbackButton, &filesButton, outputMeter.get() })
            c->setVisible (false);

        entries = audioProcessor.fileBatch.getSnapshot();
        // With an empty snapshot, selectFile(0) still enters Files mode on index 0.
        selectFile (0);
    }

    setSize (950, 800);
    startTimer (33);
}

LexameterEditor::~LexameterEditor()
{
    // Stopping the timer first keeps timerCallback from running while the members are destroyed.
    stopTimer();

    // The look-and-feel is cleared only if it is still the editor's own, before the Look member is
    // destroyed.
    if (&getLookAndFeel() == &look)
        setLookAndFeel (nullptr);
}

void LexameterEditor::selectTab (int newTab)
{
    tab = newTab;
    filesMode = false;

    // Any tab other than playback marks Last export as selected.
    lastExportButton.setToggleState (tab != playback, juce::dontSendNotification);
    playbackButton.setToggleState (tab == playback, juce::dontSendNotification);
    filesButton.setToggleState (false, juce::dontSendNotification);

    // Clear is enabled when either stored result has been measured, whichever tab is shown.
    clearButton.setEnabled (audioProcessor.lastExport.measurement.kind != Lexameter::Measurement::none
                             || audioProcessor.lastPlayback.measurement.kind != Lexameter::Measurement::none);

    layoutStatusBar();
    updateChapterMap();
    repaintArea (getLocalBounds());
}

void LexameterEditor::selectFile (int index)
{
    filesMode = true;
    // The index is clamped to the list. Example: with 5 entries, 7 becomes 4 and −1 becomes 0;
    // with no entries it is always 0.
    selectedFile = juce::jlimit (0, juce::jmax (0, (int) entries.size() - 1), index);

    lastExportButton.setToggleState (false, juce::dontSendNotification);
    playbackButton.setToggleState (false, juce::dontSendNotification);
    filesButton.setToggleState (true, juce::dontSendNotification);

    clearButton.setEnabled (! entries.empty());

    layoutStatusBar();
    updateChapterMap();
    repaintArea (getLocalBounds());
}

bool LexameterEditor::isOverlayOpen() const noexcept
{
    return aboutPanel != nullptr || exportPanel != nullptr || filesPanel != nullptr;
}

bool LexameterEditor::keyPressed (const juce::KeyPress& key)
{
    // An overlay hides the file shown: a step behind it would go unseen, and the Files table
    // would still mark the file it was opened on.
    if (! filesMode || entries.empty() || isOverlayOpen())
        return false;

    const auto modifiers = key.getModifiers();
    // Arrows with Shift, Ctrl or Alt held are not consumed.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::leftKey)
    {
        selectFile (selectedFile - 1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        selectFile (selectedFile + 1);
        return true;
    }

    return false;
}

juce::AudioProcessorEditor* LexameterProcessor::createEditor()
{
    return new LexameterEditor (*this);
}

void LexameterEditor::repaintArea (juce::Rectangle<int> area)
{
    // onRepaint, when set, is told of the area before the component repaint is requested.
    if (onRepaint)
        onRepaint (area);

    repaint (area);
}
