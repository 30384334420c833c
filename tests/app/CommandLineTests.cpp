#include "CommandLine.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

using namespace Lexameter;

namespace
{
    void touch (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText ("x"));
    }
}

TEST (CommandLine, KeepsAbsolutePathsThatExist)
{
    test::TemporaryFolder folder;
    const auto spaced = folder.getFile ("Ch 1.wav");
    const auto plain = folder.getFile ("ch2.mp3");
    touch (spaced);
    touch (plain);

    const auto quoted = "\"" + spaced.getFullPathName() + "\"";
    const auto unquoted = spaced.getFullPathName();

    struct Row { juce::String commandLine; juce::StringArray expected; };
    const Row rows[] = {
        { quoted, { spaced.getFullPathName() } },
        { unquoted, {} },                                  // split at the blank: neither half exists
        { "ch2.mp3", {} },                                 // relative
        { "  \t\r\n ", {} },
        { quoted + "\t" + plain.getFullPathName() + "\n" + folder.get().getFullPathName(),
          { spaced.getFullPathName(), plain.getFullPathName(), folder.get().getFullPathName() } },
        { folder.getFile ("missing.wav").getFullPathName(), {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.commandLine);
        EXPECT_EQ (getPathsFromCommandLine (row.commandLine), row.expected);
    }
}

TEST (CommandLine, FoldersAreSearchedAndFilesSortedNaturally)
{
    test::TemporaryFolder folder;
    const auto book = folder.getFile ("Book");
    for (auto name : { "Chapter 10.wav", "chapter 2.WAV", "Part 1/Chapter 1.flac", "Part 1/deep/x.aif",
                       "notes.txt", ".hidden.wav", "cover.jpg", "Part 1/y.AIFF" })
        touch (book.getChildFile (name));

    const auto single = folder.getFile ("single.txt");   // named directly: taken on its extension alone
    touch (single);

    const auto files = findAudioFiles ({ book.getFullPathName(), single.getFullPathName() });

    const juce::StringArray expected {
        book.getChildFile ("chapter 2.WAV").getFullPathName(),
        book.getChildFile ("Chapter 10.wav").getFullPathName(),
        book.getChildFile ("Part 1/Chapter 1.flac").getFullPathName(),
        book.getChildFile ("Part 1/deep/x.aif").getFullPathName(),
        book.getChildFile ("Part 1/y.AIFF").getFullPathName(),
    };
    EXPECT_EQ (files, expected);
}
