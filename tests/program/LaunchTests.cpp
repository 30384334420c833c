// The program's command line as a shell passes it: names relative to the folder the shell is in,
// and argument lists as long as the system allows, handed to the one running instance.
#include "ProgramDriver.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    struct Instance
    {
        TemporaryFolder folder;
        ProgramRun run { folder.getFile ("home"), folder.getFile ("runtime") };

        /** Another launch by the same user: the same home and hand-over folder. */
        std::unique_ptr<ProgramRun> makeLaunch() const
        {
            return std::make_unique<ProgramRun> (folder.getFile ("home"), folder.getFile ("runtime"));
        }
    };

    bool writeShortWav (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        return writeAudioFile (file, sine (44100.0, 0.2, 440.0, 0.1, 1));
    }

    /** The lines of the file that begin with the program's "cannot open", one after another. */
    std::string cannotOpenLines (const juce::File& standardError)
    {
        juce::StringArray lines, found;
        lines.addLines (standardError.loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("Lexameter: cannot open"))
                found.add (line);
        return found.joinIntoString ("\n").toStdString();
    }

    /** The number of visible windows titled "Lexameter" on the display, whoever owns them. */
    int countAllWindows()
    {
        const auto output = runCommand ("xdotool search --all --onlyvisible --name '^Lexameter$' 2>/dev/null");
        return (int) std::count (output.begin(), output.end(), '\n');
    }

    bool startsWithBookLine (const std::string& report, const std::string& bookLine)
    {
        const auto firstBreak = report.find ('\n');
        return firstBreak != std::string::npos && report.compare (firstBreak + 1, bookLine.size(), bookLine) == 0;
    }
}

class Launch : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (Launch, RelativeNamesAreTakenFromTheFolderOfTheLaunchThatNamesThem)
{
    TemporaryFolder files;
    ASSERT_TRUE (writeShortWav (files.getFile ("Book/a.wav")));
    ASSERT_TRUE (writeShortWav (files.getFile ("Book/~x.wav")));
    ASSERT_TRUE (writeShortWav (files.getFile ("other/b.wav")));
    ASSERT_TRUE (files.getFile ("elsewhere").createDirectory());

    // First launch, in Book: two names there (a tilde is part of a name), one twice over a
    // detour, and one that names nothing.
    Instance first;
    first.run.setWorkingFolder (files.getFile ("Book"));
    first.run.sendStandardErrorTo (first.folder.getFile ("first.err"));
    ASSERT_TRUE (first.run.start ({ "a.wav", "~x.wav", "missing.wav", "./../Book/a.wav" }));
    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty());

    // A second launch in another folder: its names are its own folder's, not the first's.
    auto second = first.makeLaunch();
    second->setWorkingFolder (files.getFile ("elsewhere"));
    second->sendStandardErrorTo (first.folder.getFile ("second.err"));
    ASSERT_TRUE (second->start ({ "../other/b.wav", "b.wav" }));
    int status = -1;
    ASSERT_TRUE (second->waitForExit (30000, status)) << "the second launch kept running";
    EXPECT_EQ (status, 0);
    EXPECT_EQ (first.run.findWindows().size(), 1u);

    const auto report = copyReportWhen (window, [] (const std::string& text) { return startsWithBookLine (text, "3 files: "); });
    EXPECT_TRUE (startsWithBookLine (report, "3 files: ")) << report;
    for (const auto* block : { "\na.wav: ", "\n~x.wav: ", "\nb.wav: " })
        EXPECT_NE (report.find (block), std::string::npos) << block;

    EXPECT_EQ (cannotOpenLines (first.folder.getFile ("first.err")),
               "Lexameter: cannot open \"missing.wav\": no such file or folder");
    EXPECT_EQ (cannotOpenLines (first.folder.getFile ("second.err")),
               "Lexameter: cannot open \"b.wav\": no such file or folder");
}

TEST_F (Launch, ASecondLaunchWithElevenThousandPathsHandsThemAllToTheFirst)
{
    // Hard links to one small file, in folders with long names: about 1.8 MB of arguments, above
    // the hand-over's former bound, within what the system passes to a program. The file holds
    // no audio, so that each is listed at once with a one-line block: JUCE's X11 clipboard serves
    // no text of 1,000,000 bytes or more, and checked blocks would take the report past that.
    TemporaryFolder files;
    const auto original = files.getFile ("first.wav");
    ASSERT_TRUE (writeShortWav (original));
    const auto words = files.getFile ("words.wav");
    ASSERT_TRUE (words.replaceWithText ("not audio at all, only words"));

    constexpr int numPaths = 11000;
    constexpr int bytesPerPath = 160;
    const auto chapterName = [] (int i) { return "Chapter " + juce::String (i).paddedLeft ('0', 5) + ".wav"; };
    const auto folderLength = bytesPerPath - 2 - files.get().getFullPathName().length() - chapterName (0).length();
    ASSERT_GT (folderLength, 20);

    std::vector<std::string> paths;
    size_t argumentBytes = 0;
    for (int i = 0; i < numPaths; ++i)
    {
        const auto folderName = ("Folder " + juce::String (i / 100).paddedLeft ('0', 3) + " of a long book ")
                                    .paddedRight ('-', folderLength);
        const auto file = files.get().getChildFile (folderName).getChildFile (chapterName (i));
        if (i % 100 == 0)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
        }
        ASSERT_EQ (::link (words.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << i;
        paths.push_back (file.getFullPathName().toStdString());
        argumentBytes += paths.back().size() + 1;
    }
    ASSERT_GT (argumentBytes, (size_t) 1700000);

    Instance first;
    ASSERT_TRUE (first.run.start ({ original.getFullPathName().toStdString() }));
    const auto window = first.run.waitForWindow (30000);
    ASSERT_FALSE (window.empty());

    auto second = first.makeLaunch();
    second->sendStandardErrorTo (first.folder.getFile ("second.err"));
    ASSERT_TRUE (second->start (paths));
    int status = -1;
    ASSERT_TRUE (second->waitForExit (60000, status)) << "the second launch kept running";
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (first.run.isRunning());
    EXPECT_EQ (first.run.findWindows().size(), 1u);
    EXPECT_EQ (countAllWindows(), 1);
    EXPECT_EQ (cannotOpenLines (first.folder.getFile ("second.err")), "");

    const std::string bookLine = std::to_string (numPaths + 1) + " files: ";
    const auto lastBlock = "\n" + chapterName (numPaths - 1).toStdString() + ": couldn't read it\n";
    const auto report = copyReportWhen (window, [&] (const std::string& text)
    {
        return startsWithBookLine (text, bookLine) && text.find (lastBlock) != std::string::npos;
    });
    EXPECT_TRUE (startsWithBookLine (report, bookLine)) << report.substr (0, 200);
    EXPECT_NE (report.find (lastBlock), std::string::npos);
}
