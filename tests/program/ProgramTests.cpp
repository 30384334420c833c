/*
 * Drives the built program on an X display as a user would and compares what it shows with what
 * the test computes itself. Each test makes its input files and its own home and runtime folders,
 * starts the program, waits for its window, then clicks, reads the clipboard or sends a close
 * request through the helpers in ProgramDriver.h and the tools. The expected report comes from
 * running the same files through a FileBatch and a FilesPanel inside the test process. A
 * SendCloseRequest --hold process stays connected for the whole suite so that the window manager
 * protocol atoms exist while the program starts.
 */
#include "ProgramDriver.h"

#include "AudioFileSearch.h"
#include "FileBatch.h"
#include "TestSignals.h"
#include "panels/FilesPanel.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    // Where the editor puts the All files button and the Files overlay its "Copy report" button
    // in a 950 x 800 window: the centres of (758, 78, 86, 26) and (599, 106, 104, 26).
    constexpr int allFilesX = 801, allFilesY = 91;
    constexpr int copyReportX = 651, copyReportY = 119;

    struct Book
    {
        TemporaryFolder folder;
        juce::File passing = folder.getFile ("pass.wav");
        juce::File failing = folder.getFile ("fail.wav");
        juce::File unreadable = folder.getFile ("unreadable.wav");

        Book()
        {
            // The tone's peak is scaled by sqrt 2 so that its RMS equals the -20 dB gain, with
            // quiet noise before and after it.
            auto good = noise (44100.0, 2.0, -70.0, 1, 3);
            good.append (sine (44100.0, 10.0, 440.0, dbToGain (-20.0) * std::sqrt (2.0), 1));
            good.append (noise (44100.0, 2.0, -70.0, 1, 4));
            EXPECT_TRUE (writeAudioFile (passing, good));
            EXPECT_TRUE (writeAudioFile (failing, sine (44100.0, 6.0, 440.0, 0.9, 2)));
            // A text file with an audio file's name, so the batch meets a file it cannot decode.
            EXPECT_TRUE (unreadable.replaceWithText ("not audio at all, only words"));
        }
    };

    struct Instance
    {
        TemporaryFolder folder;
        // Fresh home and runtime folders per instance keep settings and the single-instance
        // hand-over apart from every other run.
        ProgramRun run { folder.getFile ("home"), folder.getFile ("runtime") };
    };

    /** The report the rules give for these files, checked here in the test's own batch. */
    std::string expectedReport (const juce::StringArray& paths)
    {
        FileBatch batch;
        batch.addFiles (findAudioFiles (paths));
        std::vector<FileBatch::Entry> entries;
        // Polls for up to 6000 x 10 ms = 60 s until every entry reaches done or a later state; on
        // timeout the last snapshot is used as it is.
        for (int attempt = 0; attempt < 6000; ++attempt)
        {
            entries = batch.getSnapshot();
            if (std::all_of (entries.begin(), entries.end(), [] (const auto& e) { return e.state >= FileBatch::Entry::done; }))
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        // The panel builds the report text itself, so the expected text follows the same
        // formatting as the program's; it needs the GUI initialiser of the fixture.
        LexameterEditor::FilesPanel panel;
        panel.setEntries (entries, 0);
        return panel.createReport().toStdString();
    }

    /** Clicks "Copy report" until the clipboard holds the expected text or a minute has passed;
        the checks may still be running when the overlay opens. Returns the last clipboard text. */
    std::string copyReportUntil (const std::string& windowId, const std::string& expected)
    {
        std::string text;
        // 120 attempts of 500 ms give the one minute; each attempt clicks again because a click
        // made before the checks end copies an incomplete report.
        for (int attempt = 0; attempt < 120; ++attempt)
        {
            clickInWindow (windowId, copyReportX, copyReportY);
            std::this_thread::sleep_for (std::chrono::milliseconds (500));
            text = readClipboard();
            if (text == expected)
                break;
        }
        return text;
    }

    void expectSameLines (const std::string& actual, const std::string& expected)
    {
        juce::StringArray a, e;
        a.addTokens (juce::String::fromUTF8 (actual.data(), (int) actual.size()), "\n", {});
        e.addTokens (juce::String::fromUTF8 (expected.data(), (int) expected.size()), "\n", {});
        // Guards against passing with an expected report that is empty or nearly so.
        ASSERT_GT (e.size(), 3);
        EXPECT_EQ (a.size(), e.size());
        // Stops at the shorter list so that a length mismatch, reported above, cannot index past
        // either end.
        for (int i = 0; i < juce::jmin (a.size(), e.size()); ++i)
            EXPECT_EQ (a[i], e[i]) << "line " << i + 1;
    }
}

class Program : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        atomHolder = std::make_unique<juce::ChildProcess>();
        // Per SendCloseRequest's own comment, the program treats WM_PROTOCOLS and WM_DELETE_WINDOW
        // as absent unless some client has made them, and the server forgets them when its last
        // client leaves; this process keeps them alive for the suite.
        ASSERT_TRUE (atomHolder->start (juce::StringArray { LEXAMETER_SEND_CLOSE, "--hold" }));
        char ready[6] = {};
        // The tool prints "ready" after its XSync, so reading its five bytes means the atoms exist
        // before any test starts the program.
        ASSERT_EQ (atomHolder->readProcessOutput (ready, 5), 5) << "SendCloseRequest --hold did not start";
    }

    static void TearDownTestSuite()
    {
        if (atomHolder != nullptr)
            atomHolder->kill();
        atomHolder.reset();
    }

    static inline std::unique_ptr<juce::ChildProcess> atomHolder;

    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (Program, OpensOneCentredWindowOfTheEditorsSize)
{
    Book book;
    Instance first;
    ASSERT_TRUE (first.run.start ({ book.passing.getFullPathName().toStdString() }));

    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty()) << "no window appeared";
    EXPECT_EQ (first.run.findWindows().size(), 1u);

    // The window is mapped first and then given its size and place.
    juce::Rectangle<int> bounds;
    // Polls for up to 100 x 50 ms = 5 s until the width becomes 950.
    for (int attempt = 0; attempt < 100 && bounds.getWidth() != 950; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        bounds = getWindowGeometry (window);
    }
    EXPECT_EQ (bounds.getWidth(), 950);
    EXPECT_EQ (bounds.getHeight(), 800);

    // xdotool prints "width height"; on a 1920 x 1080 screen a centred 950 x 800 window sits at
    // (485, 140), within 2 pixels allowed.
    const auto screen = juce::String (runCommand ("xdotool getdisplaygeometry"));
    const int screenWidth = screen.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    const int screenHeight = screen.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    EXPECT_NEAR (bounds.getX(), (screenWidth - 950) / 2, 2);
    EXPECT_NEAR (bounds.getY(), (screenHeight - 800) / 2, 2);
}

TEST_F (Program, CopyReportGivesTheReportOfTheRulesForEveryFile)
{
    Book book;
    const juce::StringArray paths { book.passing.getFullPathName(), book.failing.getFullPathName(),
                                    book.unreadable.getFullPathName() };
    // Computed before launching so the program's checks do not compete with the test's own batch.
    const auto expected = expectedReport (paths);

    Instance first;
    ASSERT_TRUE (first.run.start ({ paths[0].toStdString(), paths[1].toStdString(), paths[2].toStdString() }));
    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty());

    // The report covers all files only after the All files button opens the Files overlay.
    clickInWindow (window, allFilesX, allFilesY);
    expectSameLines (copyReportUntil (window, expected), expected);
}

TEST_F (Program, ASecondLaunchHandsItsFilesToTheFirstWindow)
{
    Book book;
    Instance first;
    ASSERT_TRUE (first.run.start ({ book.passing.getFullPathName().toStdString() }));
    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty());

    // The second launch shares the first one's home and runtime folder: the same user.
    ProgramRun second { first.folder.getFile ("home"), first.folder.getFile ("runtime") };
    // Started with the first run's folders, this launch is expected to pass its file to the
    // running instance and exit with status 0 instead of opening a window.
    ASSERT_TRUE (second.start ({ book.failing.getFullPathName().toStdString() }));
    int status = -1;
    ASSERT_TRUE (second.waitForExit (30000, status)) << "the second launch kept running";
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (first.run.isRunning());
    EXPECT_EQ (first.run.findWindows().size(), 1u);

    // The first window's report must now hold both the first and the handed-over file.
    const juce::StringArray paths { book.passing.getFullPathName(), book.failing.getFullPathName() };
    const auto expected = expectedReport (paths);
    clickInWindow (window, allFilesX, allFilesY);
    expectSameLines (copyReportUntil (window, expected), expected);
}

TEST_F (Program, ClosingTheWindowDuringLongChecksEndsTheProcessPromptly)
{
    TemporaryFolder folder;
    const auto chapter = folder.getFile ("chapter.wav");
    // One 600 s noise file hard-linked 300 times gives 301 long files to check while the disk
    // holds the data only once; link returns 0 on success.
    ASSERT_TRUE (writeAudioFile (chapter, noise (44100.0, 600.0, -20.0, 1)));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (::link (chapter.getFullPathName().toRawUTF8(),
                           folder.getFile ("copy " + juce::String (i) + ".wav").getFullPathName().toRawUTF8()), 0);

    Instance first;
    // The folder itself is passed, so the program finds the files inside it.
    ASSERT_TRUE (first.run.start ({ folder.get().getFullPathName().toStdString() }));
    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty());
    // Gives the checks time to get under way, so the close request lands while they run.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    ASSERT_TRUE (first.run.isRunning());

    // Sends WM_DELETE_WINDOW as a window manager's close button would; the process must then end
    // within 5 s with status 0.
    runCommand (std::string (LEXAMETER_SEND_CLOSE) + " " + window);
    int status = -1;
    EXPECT_TRUE (first.run.waitForExit (5000, status)) << "still running 5 s after the close request";
    EXPECT_EQ (status, 0);
}
