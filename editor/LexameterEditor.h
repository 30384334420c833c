#pragma once

#include "Advice.h"
#include "FileBatch.h"
#include "FileDragWatch.h"
#include "LevelMeter.h"
#include "Measurement.h"
#include "QnkLookAndFeel.h"
#include "TvkFonts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class LexameterProcessor;

namespace Lexameter::colours
{
    const juce::Colour teal      { 0xff2dd4bf };    // segment accent, status dot, badges
    const juce::Colour tealLight { 0xff5fe3d3 };    // map level line, R-88 bullets, switch knob
}

/** The one window of the system: the plug-in's editor and the program's main content.
    Shows the last export, the last playback or one file of the batch, with verdict, cards,
    chapter map, output meter and fixes. Message thread only. */
class LexameterEditor  : public juce::AudioProcessorEditor,
                         public juce::FileDragAndDropTarget,
                         public juce::Timer
{
public:
    enum Tab { playback = 1, lastExport = 2 };

    //==============================================================================
    /** The editor's look-and-feel: qnk's, with every button's text drawn the editor's way. */
    class Look  : public qnk::LookAndFeel
    {
    public:
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

    /** The round "i" button in the header. */
    class InfoButton  : public juce::Button
    {
    public:
        InfoButton() : juce::Button ("About") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** The switch that words fixes as R-88 settings; clicking toggles it. */
    class R88Switch  : public juce::Button
    {
    public:
        R88Switch() : juce::Button ("R-88 Settings")    { setClickingTogglesState (true); }
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Scrolls the advice list and says when its visible area moved. */
    class AdviceViewport  : public juce::Viewport
    {
    public:
        void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
        std::function<void()> onVisibleAreaChanged;
    };

    class AdviceList;       // AdviceList.h
    class ChapterMap;       // ChapterMap.h
    class OutputMeter;      // OutputMeter.h
    class AboutPanel;       // panels/AboutPanel.h
    class ExportPanel;      // panels/ExportPanel.h
    class FilesPanel;       // panels/FilesPanel.h

    /** What the editor shows at this moment; built afresh for each use. */
    struct View
    {
        Lexameter::PassResult current;          // what is shown
        Lexameter::PassResult previous;         // the tab's stored result while a live pass of its kind runs
        bool live = false;                      // current is the pass being measured
        bool exportTab = true;                  // the Last export tab is selected; stays true in Files mode
        bool filesMode = false;
        Lexameter::FileInfo fileInfo;           // format facts of the selected file (done files only)
        juce::String fileName;
        juce::String error;                     // the selected file's error text (unreadable files only)
        int fileIndex = -1;                     // −1 when no file is selected
        int fileCount = 0;
        float progress = 0.0f;                  // fraction of the selected file read, 0 to 1
        bool pending = false;                   // the selected file is waiting or being checked
    };

    /** The scale of one level card's bar. */
    struct LevelScale
    {
        float minDb, maxDb;                     // dB at the bar's left and right ends
        float bandLowDb, bandHighDb;            // the pass band
        std::vector<int> ticks;                 // dB values labelled under the bar, left to right
    };

    /** One level card as painted: title, limit line, value and verdict pair. */
    struct LevelCard
    {
        juce::String title;
        juce::String limitLine;
        float value = -100.0f;                  // dB; −100 not measured
        const LevelScale* scale = nullptr;
        bool measured = false;
        bool passes = false;
    };

    //==============================================================================
    explicit LexameterEditor (LexameterProcessor&);
    ~LexameterEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    /** Adds the files and folders that can be opened; each dropped name that cannot be opened
        is left out with one line on standard error. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Shows a tab (playback or lastExport) and leaves Files mode. */
    void selectTab (int newTab);

    /** Enters Files mode and shows file index, clamped to the list. */
    void selectFile (int index);

    /** Searches folders, keeps the audio files, hands new ones to the batch and shows the first. */
    void addFiles (const juce::StringArray& paths);

    /** Opens the "Choose chapters to check" chooser without a modal loop. */
    void openFileChooser();

    void showAboutPanel (bool show);
    void showExportPanel (bool show);
    void showFilesPanel (bool show);

    /** True while the About, Export settings or Files overlay is open. */
    bool isOverlayOpen() const noexcept;

    /** Posts f to run on the message thread later, only if the editor still exists then. */
    static void runAsync (juce::Component::SafePointer<LexameterEditor> editor,
                          std::function<void (LexameterEditor&)> f);

    View makeView() const;
    Lexameter::Advice makeAdvice (const View&) const;
    void updateChapterMap();
    juce::Rectangle<float> getMeasuringDotBounds() const;
    juce::String getFileListSignature() const;
    void layoutStatusBar();

    /** The All files button's action: the chooser when no file is listed or the Files overlay
        is already open, else the Files overlay. */
    void allFilesClicked();

    /** The Clear button's action: empties the file list in Files mode, else forgets the results. */
    void clearClicked();

    /** Repaints area (editor coordinates) and tells onRepaint. */
    void repaintArea (juce::Rectangle<int> area);

    /** Shows or hides the "Drop to check" overlay. */
    void showDragHover (bool show);

    //==============================================================================
    // Painting of the areas
    void paintStatusBar (juce::Graphics&, const View&, const Lexameter::Advice&);
    void paintLevelCards (juce::Graphics&, const View&, const Lexameter::Advice&);
    void paintRoomToneCard (juce::Graphics&, const View&, const Lexameter::Advice&);
    void paintAdviceColumn (juce::Graphics&, const View&, const Lexameter::Advice&, const juce::String& previousLine);

    /** One column of the room-tone strip inside area, each column columnWidth wide;
        status 0 passes, 1 fails, 2 warning, 3 not measured. */
    static void paintRoomToneRow (juce::Graphics&, juce::Rectangle<float> area, float columnWidth,
                                  int column, const juce::String& label, const juce::String& value,
                                  int status, const juce::String& hint);

    static const LevelScale averageLevelScale, peakScale, noiseFloorScale;

    //==============================================================================
    // Drawing helpers, stateless
    static const juce::String tickGlyph, crossGlyph, dashGlyph, middleDotSeparator;

    static void drawStatusGlyph (juce::Graphics&, juce::Rectangle<float>, const juce::String& glyph,
                                 juce::Colour fill, juce::Colour mark);
    static void drawChip (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, juce::Colour textColour);
    static void drawCard (juce::Graphics&, juce::Rectangle<float>, juce::Colour fill);
    /** Returns the pill's width. */
    static float drawPill (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text,
                           juce::Colour fill, juce::Colour textColour, float opacity, float height);
    static juce::String formatSignedNumber (float value);
    static juce::String formatClockTime (int64_t millisecondsSince1970);
    static juce::String formatLength (float seconds);
    static float getTextWidth (const juce::Font&, const juce::String& text);
    static juce::Font uiFont (float height, tvk::fonts::Weight weight)    { return tvk::fonts::uiFont (height, weight); }

    //==============================================================================
    // R-88 preference
    static bool isR88Installed();
    /** The install locations looked at, under the given system root and home folder. */
    static bool isR88Installed (const juce::File& systemRoot, const juce::File& home);
    static constexpr const char* r88PreferenceName = "showR88";
    /** The stored preference; while none is stored, whether R-88 is installed. */
    static bool readR88Preference();
    static bool readR88Preference (const juce::File& systemRoot, const juce::File& home);
    /** Stores the preference and writes the settings file at once when it changed. */
    static void writeR88Preference (bool show);

    //==============================================================================
    // Members: the order is the order of construction.
    std::unique_ptr<AdviceList> adviceList;
    AdviceViewport adviceViewport;
    juce::String adviceSignature;
    juce::Rectangle<int> adviceViewportBounds;
    juce::String layoutSignature;
    juce::String contentSignature;
    double lastRepaintMs = 0.0;                 // millisecond counter at the last full or partial repaint
    bool partialRepaintPending = false;
    bool fullRepaintPending = false;

    LexameterProcessor& audioProcessor;
    const bool isStandalone;
    Look look;

    juce::TextButton clearButton { "Clear" };
    InfoButton aboutButton;
    juce::TextButton exportSettingsButton { "Export settings" };
    juce::TextButton lastExportButton { "Last export" };
    juce::TextButton playbackButton { "Playback" };
    juce::TextButton filesButton { "Files" };
    juce::TextButton previousFileButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9")) };
    juce::TextButton nextFileButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xba")) };
    juce::TextButton allFilesButton { "All files" };

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<ExportPanel> exportPanel;
    std::unique_ptr<FilesPanel> filesPanel;
    std::unique_ptr<ChapterMap> chapterMap;
    std::unique_ptr<OutputMeter> outputMeter;
    R88Switch r88Switch;

    bool showR88 = false;
    int tab = lastExport;
    int seenLivePass = -1;
    int seenChangeCounter = -1;
    bool filesMode = false;
    bool dragHover = false;
    FileDragWatch fileDragWatch { *this, [this] { showDragHover (false); } };
    int selectedFile = 0;
    int seenBatchChangeCounter = -1;
    std::vector<Lexameter::FileBatch::Entry> entries;

    juce::Rectangle<int> headerArea, contentArea, statusBarArea, chapterMapArea, levelCardsArea,
                         roomToneArea, meterArea, adviceArea, footerArea,
                         lastExportCell, playbackCell, filesCell;

    std::function<void (juce::Rectangle<int>)> onRepaint;   // told of every repaint the editor asks for

    /** The 33 ms refresh; also called by Clear, and by tests. */
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LexameterEditor)
};
