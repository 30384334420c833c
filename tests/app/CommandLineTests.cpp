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

TEST (CommandLine, EachArgumentIsTakenWholeAndKeptWhenAbsoluteAndExisting)
{
    test::TemporaryFolder folder;
    const juce::StringArray names { "Ch 1.wav", "tab\there.wav", "line\nbreak.wav", "quo\"te.wav", "it's.wav",
                                    "\"quoted\".wav", "  blanks  .wav", "back\\slash.mp3",
                                    juce::String (juce::CharPointer_UTF8 ("Kapitel \xc3\xa4 \xe2\x80\x93 1.flac")) };
    for (const auto& name : names)
        touch (folder.getFile (name));

    struct Row { const char* what; juce::StringArray arguments; juce::StringArray expected; };
    std::vector<Row> rows;

    for (const auto& name : names)
    {
        const auto path = folder.getFile (name).getFullPathName();
        rows.push_back ({ "an unusual name", { path }, { path } });
    }

    const auto folderPath = folder.get().getFullPathName();
    const auto tabbed = folder.getFile ("tab\there.wav").getFullPathName();
    rows.push_back ({ "one per argument, in order, the folder too",
                      { folder.getFile ("quo\"te.wav").getFullPathName(), folder.getFile ("Ch 1.wav").getFullPathName(),
                        folder.getFile ("it's.wav").getFullPathName(), folderPath },
                      { folder.getFile ("quo\"te.wav").getFullPathName(), folder.getFile ("Ch 1.wav").getFullPathName(),
                        folder.getFile ("it's.wav").getFullPathName(), folderPath } });
    rows.push_back ({ "relative, even when it exists from here", { "Ch 1.wav", "./x.wav", "" }, {} });
    rows.push_back ({ "a tilde is no home folder", { "~", "~/x.wav" }, {} });
    rows.push_back ({ "missing", { folder.getFile ("missing.wav").getFullPathName() }, {} });
    rows.push_back ({ "quotes are part of the name", { "\"" + tabbed + "\"" }, {} });
    rows.push_back ({ "two names in one argument are one missing name",
                      { tabbed + " " + folderPath }, {} });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what + (": " + row.arguments.joinIntoString ("|")).toStdString());
        EXPECT_EQ (getPathsFromArguments (row.arguments), row.expected);
    }
}

TEST (CommandLine, ArgumentsThatAreNotUtf8AreNamedNotDropped)
{
    struct Row { std::vector<const char*> argv; juce::StringArray expected, notUtf8; };
    const Row rows[] = {
        { { "prog", "/a b.wav", "it's", "quo\"te", "\t\n" }, { "/a b.wav", "it's", "quo\"te", "\t\n" }, {} },
        { { "prog", "/x\xff.wav", "/ok.wav" }, { "/ok.wav" }, { "/x\\xff.wav" } },
        { { "prog", "/\xc3", "/\xc0\x80", "/\xed\xa0\x80", "/\xf4\x90\x80\x80" }, {},
          { "/\\xc3", "/\\xc0\\x80", "/\\xed\\xa0\\x80", "/\\xf4\\x90\\x80\\x80" } },
        { { "prog", "/\xc3\xa4 \"\\\x7f.wav\xfe" }, {}, { "/\\xc3\\xa4 \\x22\\x5c\\x7f.wav\\xfe" } },
        { { "prog", "/\xf0\x9f\x8e\xa7.wav", "" }, { juce::String (juce::CharPointer_UTF8 ("/\xf0\x9f\x8e\xa7.wav")), "" }, {} },
        { { "prog" }, {}, {} },
    };

    for (const auto& row : rows)
    {
        juce::StringArray notUtf8;
        const auto arguments = readArguments ((int) row.argv.size(), row.argv.data(), notUtf8);
        SCOPED_TRACE (row.notUtf8.joinIntoString ("|").toStdString());
        EXPECT_EQ (arguments, row.expected);
        EXPECT_EQ (notUtf8, row.notUtf8);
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
