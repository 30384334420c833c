#pragma once

#include "LexameterEditor.h"

namespace Lexameter { class ClipboardOwner; }

/** The Files overlay: every checked file in a table, the text report, Add files and Clear. */
class LexameterEditor::FilesPanel  : public juce::Component
{
public:
    /** The table body: one 34 px row per file. Scrolled by the panel's viewport. */
    class Rows  : public juce::Component
    {
    public:
        ~Rows() override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** The row under a y position in the Rows, or −1 when there is none. */
        int getRowAt (int y) const;

        FilesPanel* owner = nullptr;
        int hoveredRow = -1;

        static constexpr int rowHeight = 34;    // px per file

    private:
        void paintRow (juce::Graphics&, int index, float width) const;
    };

    /** One column of the table as laid out in a row. */
    struct Column
    {
        juce::String name;
        juce::Rectangle<float> bounds;
        bool rightAligned = false;
    };

    /** What the summary lines and the report count over the list. */
    struct Counts
    {
        int files = 0;                  // every entry
        int pass = 0, toFix = 0;        // done entries with no failed check, and the others
        int mono = 0, stereo = 0;       // done entries by channel layout
        int checking = 0;               // waiting or being checked
        int unreadable = 0;
        juce::StringArray rates;        // distinct sample-rate texts of done entries, first seen first
    };

    FilesPanel();
    ~FilesPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows entries with selectedIndex highlighted; judges every done entry once. */
    void setEntries (const std::vector<Lexameter::FileBatch::Entry>& entries, int selectedIndex);

    /** The table's columns for one row rectangle, left to right; the last one is the verdict. */
    static std::vector<Column> getColumns (juce::Rectangle<float> row);

    /** The plain-text report of every listed file; lines end with a line feed. */
    juce::String createReport() const;

    /** The report as written at the given local time, which gives its date. */
    juce::String createReport (juce::Time now) const;

    /** The counts over the shown list. */
    Counts countEntries() const;

    /** The bold line under the title: the counts, or the hint for an empty list. */
    juce::String getSummaryLine() const;

    /** The line on channel layouts and sample rates; empty without a checked file. */
    juce::String getLayoutLine() const;

    /** True when the layouts are mixed or the rates differ: the layout line is then amber. */
    bool isLayoutWarning() const;

    /** The box of the overlay, centred in the panel. */
    juce::Rectangle<float> getBox() const;

    /** "Waiting", or "Checking 54%" for a file being read. */
    static juce::String getProgressText (const Lexameter::FileBatch::Entry&);

    /** The text after the last '/' of a path; the whole path when it has none. */
    static juce::String getFileName (const juce::String& path);

    std::function<void (int)> onOpen;
    std::function<void()> onDismiss;
    std::function<void()> onAddFiles;
    std::function<void()> onClear;

    std::vector<Lexameter::FileBatch::Entry> entries;
    std::vector<Lexameter::Advice> advice;      // one per entry; empty unless the entry is done
    int selectedIndex = 0;

    juce::TextButton copyReportButton { "Copy report" };
    juce::TextButton addFilesButton { "Add files..." };
    juce::TextButton clearButton { "Clear" };
    juce::Viewport viewport;
    Rows rows;

    /** Runs a function once after a delay in milliseconds; "Copied" goes back through it.
        Tests replace it to run the restore by hand. */
    std::function<void (int, std::function<void()>)> callAfterDelay = juce::Timer::callAfterDelay;

    /** Where Copy report puts the report; null means the process-wide owner. */
    Lexameter::ClipboardOwner* clipboard = nullptr;

    static constexpr int copiedMilliseconds = 1500;     // how long the copy button reads "Copied" or "Couldn't copy"

private:
    void copyReport();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilesPanel)
};
