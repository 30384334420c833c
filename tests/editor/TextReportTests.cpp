/*
 * Checks the plain-text report that FilesPanel::createReport builds from the entries given to
 * setEntries: a dated heading, a summary line with pass and fix counts and a channel and rate
 * sentence, one block per file, then a fixed closing line. The first test feeds a table of entry
 * lists through one panel and compares each whole report, so any extra, missing or reordered line
 * fails. The second checks that the heading keeps only the day, month and year of the time passed
 * in, and that the call without a time uses the clock.
 */
#include "PanelTestSupport.h"
#include "panels/FilesPanel.h"

#include <algorithm>

namespace
{

using namespace Lexameter;
using namespace Lexameter::test;

// Expected text in place of each control character in a file name, spliced between the literals of
// the cases below.
#define FFFD "\xef\xbf\xbd"

// Fixed time for every whole-report case, so the heading never depends on when the test runs;
// JUCE's Time takes a zero-based month, so 11 is the twelfth month that the heading names.
const juce::Time fifthOfDecember (2026, 11, 5, 9, 30);
const std::string heading = "Lexameter report, 5 Dec 2026\n";
const std::string closing = "\nChecked against ACX's published audio requirements. ACX's reviewers also listen.\n";

/** A chapter whose peaks are too loud and which runs over two hours: two things to fix. */
Measurement longLoudMeasurement()
{
    // Starts from a passing chapter so only peak and length fail: -1.0 dB is above the -3 dB limit
    // the report quotes, and 7384 s is 2:03:04, which the length fix shows as 123 minutes against
    // 120.
    auto m = passingMeasurement();
    m.peak = -1.0f;
    m.truePeak = -0.8f;
    m.seconds = 7384.0f;
    return m;
}

/** A chapter too quiet by 5 dB whose noise floor stays low enough after the raise. */
Measurement quietMeasurement()
{
    // The -25 dB level sits 2 dB under the -23 dB floor; a 5 dB raise would bring the peak to -6
    // dB and the noise to -67 dB.
    auto m = passingMeasurement();
    m.rms = -25.0f;
    m.peak = -11.0f;
    m.truePeak = -10.8f;
    m.noise = -72.0f;
    return m;
}

Measurement gatedMeasurement()
{
    // Passes every rule, but with noiseGated set the report prints the noise as silent instead of
    // -100 dB, and 3.0 s of gap silence adds a note shown as an Advice line.
    auto m = passingMeasurement (1);
    m.noise = -100.0f;
    m.noiseGated = true;
    m.gapSilence = 3.0f;
    return m;
}

struct ReportCase
{
    const char* name;
    std::vector<Entry> entries;
    std::string expected;       // everything between the heading and the closing line
};

// gui is declared before panel, so JUCE's GUI support exists before the panel is built and
// outlives it, as members are built in declaration order and destroyed in reverse.
class TextReportTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    LexameterEditor::FilesPanel panel;
};

TEST_F (TextReportTest, WholeReportForEachKindOfList)
{
    // The quiet chapter's advice does hold an item that passes, which the report leaves out.
    const auto quietInfo = makeInfo (2, 44100.0f);
    // Same measurement and format as the ch03 case below, so when that report shows one fix and
    // nothing else, the passing item is known to have been dropped rather than never made.
    const auto quietAdvice = createAdvice (quietMeasurement(), nullptr, &quietInfo);
    ASSERT_TRUE (std::any_of (quietAdvice.items.begin(), quietAdvice.items.end(),
                              [] (const Advice::Item& item) { return item.severity == Advice::passes; }));

    // The count after a name is its number of toFix items, and notes show as Advice lines;
    // unreadable and pending entries count as neither pass nor fix, and the channel and rate
    // sentence comes only from finished entries, so it is absent when none have finished. Each
    // control character, including tab, DEL and the C1 range, becomes one replacement character
    // while the characters after it stay, and each block keeps its own lines.
    const std::vector<ReportCase> cases {
        { "empty list", {}, "0 files: 0 pass, 0 to fix.\n" },

        { "one passing MP3",
          { doneEntry ("/home/nat/book/ch01.mp3", passingMeasurement(), makeInfo (2, 44100.0f)) },
          "1 file: 1 pass, 0 to fix. Every file is stereo, 44.1 kHz.\n"
          "\n"
          "ch01.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " stereo\n" },

        { "a pass and a fix list",
          { doneEntry ("/book/ch01.mp3", passingMeasurement(), makeInfo (2, 44100.0f)),
            doneEntry ("/book/ch02.wav", longLoudMeasurement(), makeInfo (2, 44100.0f, FileInfo::wav)) },
          "2 files: 1 pass, 1 to fix. Every file is stereo, 44.1 kHz.\n"
          "\n"
          "ch01.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " stereo\n"
          "\n"
          "ch02.wav: 2 TO FIX\n"
          "  2:03:04, level " MINUS "20.0 dB, peak " MINUS "1.0 dB, noise " MINUS "65.0 dB\n"
          "  WAV " MIDDOT " 44.1 kHz " MIDDOT " stereo\n"
          "  Fix: Peaks too high: " MINUS "1.0 dB (ACX: " MINUS "3 dB or lower)\n"
          "  Fix: Too long: 123 minutes (ACX: 120 at most)\n"
          "  Advice: ACX takes MP3s: this is a WAV\n" },

        { "a raise that the noise floor allows: the passing item is left out",
          { doneEntry ("/book/ch03.mp3", quietMeasurement(), makeInfo (2, 44100.0f)) },
          "1 file: 0 pass, 1 to fix. Every file is stereo, 44.1 kHz.\n"
          "\n"
          "ch03.mp3: 1 TO FIX\n"
          "  10:05, level " MINUS "25.0 dB, peak " MINUS "11.0 dB, noise " MINUS "72.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " stereo\n"
          "  Fix: Too quiet: average " MINUS "25.0 dB (ACX: " MINUS "23 dB to " MINUS "18 dB)\n" },

        { "unreadable and still checking",
          { pendingEntry ("/book/ch01.mp3", Entry::unreadable, 0.0f, "Not an audio file"),
            pendingEntry ("/book/ch02.mp3", Entry::waiting),
            pendingEntry ("/book/ch03.mp3", Entry::checking, 0.4f) },
          "3 files: 0 pass, 0 to fix.\n"
          "\n"
          "ch01.mp3: couldn't read it\n"
          "\n"
          "ch02.mp3: still checking\n"
          "\n"
          "ch03.mp3: still checking\n" },

        { "mixed layouts and rates",
          { doneEntry ("/book/a.mp3", passingMeasurement(), makeInfo (1, 44100.0f)),
            doneEntry ("/book/b.mp3", passingMeasurement(), makeInfo (2, 48000.0f)) },
          "2 files: 1 pass, 1 to fix. Mixed mono (1) and stereo (1): ACX wants them all the same."
          " Sample rates differ (44.1 kHz, 48 kHz).\n"
          "\n"
          "a.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " mono\n"
          "\n"
          "b.mp3: 1 TO FIX\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 48 kHz " MIDDOT " stereo\n"
          "  Fix: Wrong MP3 settings: 48 kHz\n" },

        { "mono files at two rates",
          { doneEntry ("/book/a.mp3", passingMeasurement(), makeInfo (1, 44100.0f)),
            doneEntry ("/book/b.mp3", passingMeasurement(), makeInfo (1, 48000.0f)),
            pendingEntry ("/book/c.mp3", Entry::waiting) },
          "3 files: 1 pass, 1 to fix. Every file is mono. Sample rates differ (44.1 kHz, 48 kHz).\n"
          "\n"
          "a.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " mono\n"
          "\n"
          "b.mp3: 1 TO FIX\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise " MINUS "65.0 dB\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 48 kHz " MIDDOT " mono\n"
          "  Fix: Wrong MP3 settings: 48 kHz\n"
          "\n"
          "c.mp3: still checking\n" },

        { "control characters in names are shown as U+FFFD, each block keeping its lines",
          { pendingEntry ("/book/new\nline.wav", Entry::unreadable),
            pendingEntry ("/book/\x1b[31mred\x1b[0m\x01\x7f\t.wav", Entry::waiting),
            doneEntry ("/book/cr\rchapter.mp3", gatedMeasurement(), makeInfo (1, 44100.0f)) },
          "3 files: 1 pass, 0 to fix. Every file is mono, 44.1 kHz.\n"
          "\n"
          "new" FFFD "line.wav: couldn't read it\n"
          "\n"
          FFFD "[31mred" FFFD "[0m" FFFD FFFD FFFD ".wav: still checking\n"
          "\n"
          "cr" FFFD "chapter.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise silent\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " mono\n"
          "  Advice: Dead silence between words: 3.0 s of the gaps\n" },

        { "C1 controls are shown as U+FFFD too, the characters after them as they are",
          { pendingEntry (juce::CharPointer_UTF8 ("/book/next\xc2\x85line \xc2\x9b" "31mred\xc2\x80\xc2\x9f\xc2\xa0.wav"), Entry::waiting) },
          "1 file: 0 pass, 0 to fix.\n"
          "\n"
          "next" FFFD "line " FFFD "31mred" FFFD FFFD "\xc2\xa0.wav: still checking\n" },

        { "gated noise floor, path without a folder",
          { doneEntry ("quiet.mp3", gatedMeasurement(), makeInfo (1, 44100.0f)) },
          "1 file: 1 pass, 0 to fix. Every file is mono, 44.1 kHz.\n"
          "\n"
          "quiet.mp3: PASS\n"
          "  10:05, level " MINUS "20.0 dB, peak " MINUS "6.3 dB, noise silent\n"
          "  MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " mono\n"
          "  Advice: Dead silence between words: 3.0 s of the gaps\n" },
    };

    // One panel serves every case; each expected report holds only that case's entries, so nothing
    // may carry over from the case before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel.setEntries (c.entries, 0);
        // Exact string comparison, heading and closing included, so a stray blank line or space
        // fails the case.
        EXPECT_EQ (panel.createReport (fifthOfDecember).toStdString(), heading + c.expected + closing);
    }
}

TEST_F (TextReportTest, DateIsTrimmedAndTodays)
{
    // Times a minute after midnight and a minute before it check that no time of day leaks into
    // the heading; months 0 and 8 also exercise the zero-based month.
    const struct { juce::Time time; const char* heading; } cases[] = {
        { juce::Time (2026, 0, 5, 0, 1), "Lexameter report, 5 Jan 2026\n" },
        { juce::Time (2027, 8, 30, 23, 59), "Lexameter report, 30 Sep 2027\n" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (panel.createReport (c.time).startsWith (c.heading)) << c.heading;

    // Brackets the no-argument call between two clock readings, so the test still passes if the
    // date changes during the call; the report must equal the one built for either reading.
    const auto before = juce::Time::getCurrentTime();
    const auto report = panel.createReport();
    const auto after = juce::Time::getCurrentTime();
    EXPECT_TRUE (report == panel.createReport (before) || report == panel.createReport (after));
}

} // namespace
