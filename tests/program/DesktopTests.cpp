#include "ProgramDriver.h"

#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "TestSignals.h"
#include "panels/FilesPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    /** Three short chapters. */
    struct Chapters
    {
        TemporaryFolder folder;
        juce::StringArray paths;

        Chapters()
        {
            for (int i = 1; i <= 3; ++i)
            {
                const auto file = folder.getFile ("chapter" + juce::String (i) + ".wav");
                EXPECT_TRUE (writeAudioFile (file, sine (44100.0, 3.0, 440.0, 0.3, 1)));
                paths.add (file.getFullPathName());
            }
        }

        std::vector<std::string> arguments() const
        {
            std::vector<std::string> result;
            for (const auto& path : paths)
                result.push_back (path.toStdString());
            return result;
        }
    };

    /** The editor as the program shows it for these files, built in this process: what its status
        row looks like for each file ("1 of 3 chapter1.wav" and so on), and where its buttons are. */
    class ExpectedEditor
    {
    public:
        explicit ExpectedEditor (const juce::StringArray& paths)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            processor = std::make_unique<LexameterProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

            editor.reset (static_cast<LexameterEditor*> (processor->createEditor()));
            editor->stopTimer();
            editor->addFiles (paths);
            waitForChecks();
            editor->timerCallback();

            for (int i = 0; i < paths.size(); ++i)
            {
                editor->selectFile (i);
                editor->timerCallback();
                statusRows.push_back (render().getClippedImage (getStatusRowArea()).createCopy());
            }
            editor->selectFile (0);
        }

        ~ExpectedEditor()
        {
            editor.reset();
            processor.reset();
        }

        juce::Rectangle<int> getStatusRowArea() const   { return editor->statusBarArea; }
        const juce::Image& getStatusRow (int file) const { return statusRows[(size_t) file]; }
        int getFileCount() const                        { return (int) statusRows.size(); }

        juce::Point<int> getAboutButton() const         { return editor->aboutButton.getBounds().getCentre(); }
        juce::Point<int> getAllFilesButton() const      { return editor->allFilesButton.getBounds().getCentre(); }

        /** The Files overlay's "Copy report" button, and a point of its backdrop, outside its box. */
        std::pair<juce::Point<int>, juce::Point<int>> getFilesOverlayPoints()
        {
            editor->showFilesPanel (true);
            const auto copyReport = editor->filesPanel->copyReportButton.getBounds().getCentre();
            const auto box = editor->filesPanel->getBox().toNearestInt();
            editor->showFilesPanel (false);
            return { copyReport, { box.getX() / 2, box.getCentreY() } };
        }

    private:
        void waitForChecks()
        {
            for (int attempt = 0; attempt < 6000; ++attempt)
            {
                const auto entries = processor->fileBatch.getSnapshot();
                if (std::all_of (entries.begin(), entries.end(), [] (const auto& e) { return e.state >= FileBatch::Entry::done; }))
                    return;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            ADD_FAILURE() << "the checks did not finish";
        }

        juce::Image render()
        {
            juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
            return image;
        }

        std::unique_ptr<LexameterProcessor> processor;
        std::unique_ptr<LexameterEditor> editor;
        std::vector<juce::Image> statusRows;
    };

    /** The pixels of two images of one size that differ by more than a step in any colour. */
    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return std::numeric_limits<int>::max();

        int different = 0;
        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > 1 || std::abs (p.getGreen() - q.getGreen()) > 1
                     || std::abs (p.getBlue() - q.getBlue()) > 1)
                    ++different;
            }
        }
        return different;
    }

    /** The program's window on the desktop, read through its status row. */
    struct ShownWindow
    {
        std::string id;
        const ExpectedEditor& expected;

        static constexpr int noFile = -1;       // the row shows none of the files: an overlay is open, a check still runs
        static constexpr int notRead = -2;      // the window could not be captured

        /** The file whose status row the window shows, noFile, or notRead. */
        int getShownFile() const
        {
            const auto area = expected.getStatusRowArea();
            const auto row = captureWindow (id, area);
            if (! row.isValid() || row.getWidth() != area.getWidth() || row.getHeight() != area.getHeight())
                return notRead;

            for (int file = 0; file < expected.getFileCount(); ++file)
                if (countDifferentPixels (row, expected.getStatusRow (file)) == 0)
                    return file;
            return noFile;
        }

        /** Waits up to timeoutMs until the window shows the file; returns the last one seen. */
        int waitForShownFile (int file, int timeoutMs = 30000) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            for (;;)
            {
                const auto shown = getShownFile();
                if (shown == file || juce::Time::getMillisecondCounter() > deadline)
                    return shown;
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
        }

        /** Presses the key and waits until the window shows the file. */
        int pressAndWaitFor (const std::string& key, int file) const
        {
            pressKey (key);
            return waitForShownFile (file);
        }

        /** Makes the window the active one, as a click on its task-bar entry does. */
        void activate() const
        {
            runCommand ("timeout 20 xdotool windowactivate --sync " + id + " 2>/dev/null");
        }
    };

    /** Why a run shows no window: it ended (with its status), or it runs without one. */
    std::string noWindow (ProgramRun& run)
    {
        int status = 0;
        if (run.waitForExit (0, status))
            return "no window appeared; the program ended with status " + std::to_string (status);

        // What the server knows of the program's windows, for the log.
        std::string windows;
        const auto pid = std::to_string (run.getPid());
        for (const auto& id : juce::StringArray::fromLines (juce::String (runCommand ("xdotool search --all --pid " + pid + " 2>/dev/null"))))
            if (id.trim().isNotEmpty())
                windows += runCommand ("xwininfo -id " + id.trim().toStdString() + " 2>&1 | grep -E 'xwininfo|Map State|Width|Height'")
                         + runCommand ("xprop -id " + id.trim().toStdString() + " WM_NAME _NET_WM_PID WM_STATE _NET_WM_STATE 2>&1");
        return "no window appeared; the program still runs. Its windows:\n" + windows;
    }

    /** The window of another program, which takes the focus when activated. */
    class OtherWindow
    {
    public:
        OtherWindow()
        {
            if (! process.start (juce::String (LEXAMETER_TOOLS_DIR) + "/PlainWindow"))
                return;

            char c = 0;
            while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
                id += c;
        }

        ~OtherWindow()   { process.kill(); }

        const std::string& getId() const { return id; }

        void activate() const
        {
            runCommand ("timeout 20 xdotool windowactivate --sync " + id + " 2>/dev/null");
        }

        /** True when the window manager has given this window the focus. */
        bool hasFocus() const
        {
            return std::strtoul (runCommand ("xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 0)
                    == std::strtoul (id.c_str(), nullptr, 0);
        }

    private:
        juce::ChildProcess process;
        std::string id;
    };
}

/** The real program on a desktop: an X server with a window manager, which activates windows
    and hands them the keyboard focus as a user's desktop does. */
class OnADesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (desktop.isReady()) << "Xvfb with openbox did not start";
    }

    Desktop desktop;                    // first: everything below uses its display
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryFolder folder;
};

TEST_F (OnADesktop, ArrowKeysStepThroughTheFilesFromLaunchWithoutAClick)
{
    Chapters chapters;
    ExpectedEditor expected (chapters.paths);
    ProgramRun run (folder.getFile ("home"), folder.getFile ("runtime"));
    ASSERT_TRUE (run.start (chapters.arguments()));

    const ShownWindow window { run.waitForWindow (30000), expected };
    ASSERT_FALSE (window.id.empty()) << noWindow (run);
    const auto bounds = getWindowGeometry (window.id);
    EXPECT_EQ (bounds.getWidth(), 950);
    EXPECT_EQ (bounds.getHeight(), 800);
    ASSERT_EQ (window.waitForShownFile (0), 0) << "the status row never read 1 of 3";

    // No click anywhere: the keys go to the window the window manager made active at launch.
    EXPECT_EQ (window.pressAndWaitFor ("Right", 1), 1) << "Right did not step to 2 of 3";
    EXPECT_EQ (window.pressAndWaitFor ("Right", 2), 2) << "Right did not step to 3 of 3";
    EXPECT_EQ (window.pressAndWaitFor ("Left", 1), 1) << "Left did not step back to 2 of 3";
    EXPECT_EQ (window.pressAndWaitFor ("Left", 0), 0) << "Left did not step back to 1 of 3";

    // Left on the first file keeps it: the Right after it then shows the second file.
    pressKey ("Left");
    EXPECT_EQ (window.pressAndWaitFor ("Right", 1), 1) << "Left on 1 of 3 did not keep it";
}

TEST_F (OnADesktop, ArrowKeysWorkAgainWhenTheWindowComesBackFromAnotherOne)
{
    Chapters chapters;
    ExpectedEditor expected (chapters.paths);
    ProgramRun run (folder.getFile ("home"), folder.getFile ("runtime"));
    ASSERT_TRUE (run.start (chapters.arguments()));

    const ShownWindow window { run.waitForWindow (30000), expected };
    ASSERT_FALSE (window.id.empty()) << noWindow (run);
    ASSERT_EQ (window.waitForShownFile (0), 0) << "the status row never read 1 of 3";
    ASSERT_EQ (window.pressAndWaitFor ("Right", 1), 1);

    OtherWindow other;
    ASSERT_FALSE (other.getId().empty()) << "the other window did not open";

    // Each round: the other window takes the focus and gets a key that would step the program away
    // from the file it shows; the program's window is made active again and a key steps. Had the
    // other window's key reached the program, it would end one file away from the one expected
    // (the X server hands one program its keys in order).
    const struct { const char* otherKey; const char* key; int after; } rounds[] = {
        { "Left", "Right", 2 }, { "Left", "Left", 1 }, { "Right", "Left", 0 },
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE (std::string (round.otherKey) + " to the other window, then " + round.key);

        other.activate();
        ASSERT_TRUE (other.hasFocus()) << "the other window did not take the focus";
        pressKey (round.otherKey);

        window.activate();
        EXPECT_EQ (window.pressAndWaitFor (round.key, round.after), round.after)
            << "the key did nothing after the window came back, or the other window's key reached the program";
    }
}

TEST_F (OnADesktop, ArrowKeysWorkAgainAfterTheOverlaysClose)
{
    Chapters chapters;
    ExpectedEditor expected (chapters.paths);
    const auto about = expected.getAboutButton();
    const auto allFiles = expected.getAllFilesButton();
    const auto [copyReport, backdrop] = expected.getFilesOverlayPoints();

    ProgramRun run (folder.getFile ("home"), folder.getFile ("runtime"));
    ASSERT_TRUE (run.start (chapters.arguments()));

    const ShownWindow window { run.waitForWindow (30000), expected };
    ASSERT_FALSE (window.id.empty()) << noWindow (run);
    ASSERT_EQ (window.waitForShownFile (0), 0) << "the status row never read 1 of 3";

    // The About overlay: opened by its button, closed by a click anywhere on it. A key pressed
    // while an overlay is open does nothing: the file shown after it closes is the one before.
    clickInWindow (window.id, about.x, about.y);
    ASSERT_EQ (window.waitForShownFile (ShownWindow::noFile), ShownWindow::noFile) << "the About overlay did not open";
    pressKey ("Right");
    clickInWindow (window.id, backdrop.x, backdrop.y);
    ASSERT_EQ (window.waitForShownFile (0), 0) << "the About overlay did not close, or Right stepped behind it";
    EXPECT_EQ (window.pressAndWaitFor ("Right", 1), 1) << "Right did nothing after the About overlay";

    // The Files overlay: one of its buttons takes the focus, then a click beside its box closes it.
    clickInWindow (window.id, allFiles.x, allFiles.y);
    ASSERT_EQ (window.waitForShownFile (ShownWindow::noFile), ShownWindow::noFile) << "the Files overlay did not open";
    clickInWindow (window.id, copyReport.x, copyReport.y);
    pressKey ("Right");
    clickInWindow (window.id, backdrop.x, backdrop.y);
    ASSERT_EQ (window.waitForShownFile (1), 1) << "the Files overlay did not close, or Right stepped behind it";
    EXPECT_EQ (window.pressAndWaitFor ("Right", 2), 2) << "Right did nothing after the Files overlay";
    EXPECT_EQ (window.pressAndWaitFor ("Left", 1), 1) << "Left did nothing after the Files overlay";
}

TEST_F (OnADesktop, AWindowDestroyedFromOutsideEndsTheProgramAndTheNextLaunchOpensOne)
{
    Chapters chapters;
    const auto home = folder.getFile ("home"), runtime = folder.getFile ("runtime");

    ProgramRun first (home, runtime);
    ASSERT_TRUE (first.start (chapters.arguments()));
    const auto window = first.waitForWindow (30000);
    ASSERT_FALSE (window.empty()) << noWindow (first);

    // Destroys the window outright, without asking the program.
    runCommand ("xdotool windowclose " + window + " 2>/dev/null");

    int status = -1;
    ASSERT_TRUE (first.waitForExit (10000, status)) << "the program lived on without its window";
    EXPECT_EQ (status, 0);

    ProgramRun second (home, runtime);
    ASSERT_TRUE (second.start ({ chapters.paths[0].toStdString() }));
    EXPECT_FALSE (second.waitForWindow (30000).empty()) << "the next launch: " << noWindow (second);
}
