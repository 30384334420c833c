// Files dropped on the running program from a file manager's side of XDND (tools/XdndSource):
// names that cannot be opened, refused drags, and a drag source that goes away mid-drag.
#include "ProgramDriver.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace Lexameter::test;

namespace
{
    const std::string xdndSource = std::string (LEXAMETER_TOOLS_DIR) + "/XdndSource";
    const std::string pointerButtons = std::string (LEXAMETER_TOOLS_DIR) + "/PointerButtons";

    /** A folder of chapters to drop, with names given as bytes; the odd names are removed here,
        since juce::File cannot name them. */
    struct DropFolder
    {
        TemporaryFolder folder;
        const std::string path = folder.get().getFullPathName().toStdString();
        std::vector<std::string> made;

        DropFolder()
        {
            auto chapter = noise (44100.0, 1.0, -70.0, 1, 3);
            chapter.append (sine (44100.0, 4.0, 440.0, dbToGain (-20.0) * std::sqrt (2.0), 1));
            chapter.append (noise (44100.0, 1.0, -70.0, 1, 4));
            EXPECT_TRUE (writeAudioFile (folder.getFile ("chapter.wav"), chapter));
        }

        ~DropFolder()
        {
            for (const auto& name : made)
                ::unlink (name.c_str());
        }

        /** A link to the chapter under the name's bytes; returns the full path. */
        std::string add (const std::string& name)
        {
            const auto full = path + "/" + name;
            EXPECT_EQ (::link ((path + "/chapter.wav").c_str(), full.c_str()), 0) << name;
            made.push_back (full);
            return full;
        }
    };

    /** The file:// URI of a path, every byte but unreserved ones and slashes percent-encoded, as
        file managers send them. */
    std::string fileUri (const std::string& path)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string uri = "file://";
        for (const auto c : path)
        {
            const auto byte = (unsigned char) c;
            if (std::isalnum (byte) || std::strchr ("/-._~", byte) != nullptr)
                uri += (char) byte;
            else
                uri += { '%', hex[byte >> 4], hex[byte & 15] };
        }
        return uri;
    }

    /** Drags the files onto the window at (400, 400) and ends the drag as mode says ("" drops,
        "--leave", "--vanish"); returns the tool's last line ("finished", "left", "vanished", or
        what went wrong). */
    std::string drag (const std::string& windowId, const std::vector<std::string>& paths, const std::string& mode = {})
    {
        std::string command = xdndSource + " " + mode + " " + windowId + " 400 400";
        for (const auto& p : paths)
            command += " '" + fileUri (p) + "'";
        const auto lines = juce::StringArray::fromLines (juce::String (runCommand (command)).trim());
        return lines[lines.size() - 1].toStdString();
    }

    /** Mean brightness (0 to 255) of the header's top strip, which shows the same whatever the
        files; the "Drop to check" overlay darkens it to less than half. */
    double headerBrightness (const std::string& windowId)
    {
        const auto image = captureWindow (windowId, { 0, 0, 950, 20 });
        if (! image.isValid())
            return -1.0;

        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness() * 255.0;
        return sum / (image.getWidth() * image.getHeight());
    }

    /** Waits up to timeoutMs until the header's brightness satisfies isWanted; returns the last one. */
    double waitForBrightness (const std::string& windowId, const std::function<bool (double)>& isWanted, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        double brightness = headerBrightness (windowId);
        while (! isWanted (brightness) && juce::Time::getMillisecondCounter() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            brightness = headerBrightness (windowId);
        }
        return brightness;
    }

    /** The program's own lines in its standard error, which also holds what the X libraries, the
        window manager's hints or JUCE may print. */
    juce::StringArray programLinesOf (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        juce::StringArray own;
        for (const auto& line : lines)
            if (line.startsWith ("Lexameter: "))
                own.add (line);
        return own;
    }

    /** Waits up to timeoutMs until the file holds count of the program's lines; returns them. */
    juce::StringArray waitForLines (const juce::File& file, int count, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (programLinesOf (file).size() < count && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        return programLinesOf (file);
    }

    /** The file-name lines of a report: each file's block begins with its name and a colon. */
    bool reportListsExactly (const std::string& report, const std::vector<std::string>& names)
    {
        const auto text = juce::String::fromUTF8 (report.data(), (int) report.size());
        if (! text.contains ("\n" + juce::String ((int) names.size()) + (names.size() == 1 ? " file: " : " files: ")))
            return false;

        for (const auto& name : names)
            if (! text.contains ("\n\n" + juce::String (name) + ": ") || text.contains (juce::String (name) + ": still checking"))
                return false;
        return true;
    }

    /** Waits up to timeoutMs until isDone; true when it was. */
    bool waitUntil (const std::function<bool()>& isDone, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! isDone())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return true;
    }

    /** Holds the left mouse button down over the bare screen, as a user's drag does. */
    struct HeldButton
    {
        HeldButton()  { runCommand ("xdotool mousemove 2 2 mousedown 1"); }
        ~HeldButton() { runCommand ("xdotool mouseup 1"); }
    };
}

class Drops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.sendStandardErrorTo (errors);
        ASSERT_TRUE (run.start ({}));
        window = run.waitForWindow (30000);
        ASSERT_FALSE (window.empty()) << "no window appeared";

        baseline = waitForBrightness (window, [] (double b) { return b > 0.0; }, 5000);
        ASSERT_GT (baseline, 10.0) << "the window could not be read";
    }

    bool isPlain (double brightness) const  { return std::abs (brightness - baseline) < 0.1 * baseline; }

    /** Expects the window back as it was without the overlay, within five seconds. */
    void expectNoOverlay (const char* when)
    {
        const auto brightness = waitForBrightness (window, [this] (double b) { return isPlain (b); }, 5000);
        EXPECT_TRUE (isPlain (brightness)) << when << ": header brightness " << brightness << ", " << baseline << " without the overlay";
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryFolder folder;
    juce::File errors = folder.getFile ("stderr.txt");
    ProgramRun run { folder.getFile ("home"), folder.getFile ("runtime") };
    std::string window;
    double baseline = 0.0;
};

TEST_F (Drops, NamesThatCannotBeOpenedAreLeftOutAndTheOtherFilesAndLaterDropsTaken)
{
    DropFolder files;
    const auto notUtf8 = files.add ("bad\xff\xfeutf8.wav");
    const auto newline = files.add ("new\nline.wav");
    const auto first = files.add ("first.wav");
    const auto second = files.add ("second.wav");
    const auto notes = files.path + "/notes.txt";
    ASSERT_TRUE (juce::File (notes).replaceWithText ("not a chapter"));
    const auto oddText = files.add ("odd\xff.txt");
    const auto tab = files.add ("tab\t.wav");

    // Alone: nothing to add, one line on standard error, the overlay gone.
    EXPECT_EQ (drag (window, { notUtf8 }), "finished");
    expectNoOverlay ("after the name that is not UTF-8");
    EXPECT_EQ (waitForLines (errors, 1, 5000).joinIntoString ("\n").toStdString(),
               "Lexameter: cannot open \"" + files.path + "/bad\\xff\\xfeutf8.wav\": the name is not valid UTF-8");

    // With a good file: the good one is added.
    EXPECT_EQ (drag (window, { newline, first }), "finished");
    expectNoOverlay ("after the name with a newline");
    EXPECT_EQ (waitForLines (errors, 2, 5000)[1].toStdString(),
               "Lexameter: cannot open \"" + files.path + "/new\\x0aline.wav\": the name holds a control character");

    // A refused drag over the same spot keeps the next one from nothing. Had its drop been taken,
    // the name that is not UTF-8 would have had its line before the next drop's line.
    EXPECT_EQ (drag (window, { notes, oddText }), "finished");
    EXPECT_EQ (drag (window, { second, tab }), "finished");
    expectNoOverlay ("after the good file");
    EXPECT_EQ (waitForLines (errors, 3, 5000).joinIntoString ("\n").toStdString(),
               "Lexameter: cannot open \"" + files.path + "/bad\\xff\\xfeutf8.wav\": the name is not valid UTF-8\n"
               "Lexameter: cannot open \"" + files.path + "/new\\x0aline.wav\": the name holds a control character\n"
               "Lexameter: cannot open \"" + files.path + "/tab\\x09.wav\": the name holds a control character");

    const auto report = copyReportWhen (window, [] (const std::string& text)
                                        { return reportListsExactly (text, { "first.wav", "second.wav" }); });
    EXPECT_TRUE (reportListsExactly (report, { "first.wav", "second.wav" })) << report;
}

TEST_F (Drops, ADragWhoseSourceGoesAwayEndsWhenTheButtonIsUpAndTheNextDropIsTaken)
{
    DropFolder files;
    const auto first = files.add ("first.wav");
    const auto second = files.add ("second.wav");

    {
        // While a button is down the drag may still be on its way, and the program keeps it (the
        // editor's tests hold the button by hand). Here: that the X server tells the button held
        // when asked as the program asks.
        HeldButton button;
        EXPECT_TRUE (waitUntil ([] { return runCommand (pointerButtons) == "1\n"; }, 5000))
            << "the X server does not tell the held button: " << runCommand (pointerButtons);

        EXPECT_EQ (drag (window, { first }, "--vanish"), "vanished");
        const auto shown = waitForBrightness (window, [this] (double b) { return b < 0.6 * baseline; }, 5000);
        EXPECT_LT (shown, 0.6 * baseline) << "the overlay did not show";
    }
    expectNoOverlay ("once the button was up");

    // A drag that leaves ends at once, and the next drop is taken.
    EXPECT_EQ (drag (window, { first }, "--leave"), "left");
    expectNoOverlay ("after the drag left");
    EXPECT_EQ (drag (window, { second }), "finished");
    expectNoOverlay ("after the drop");

    const auto report = copyReportWhen (window, [] (const std::string& text) { return reportListsExactly (text, { "second.wav" }); });
    EXPECT_TRUE (reportListsExactly (report, { "second.wav" })) << report;
}
