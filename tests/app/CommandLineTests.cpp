/*
 * Tests the command-line helpers. readArguments turns raw argv bytes into strings and sets aside,
 * escaped, those that are not UTF-8. getPathsFromArguments keeps only absolute paths that exist.
 * resolvePath resolves a name against a working folder as the system would, going up from where a
 * link leads. resolveArguments splits arguments into found paths and missing names.
 * getWorkingFolder takes PWD only when it names the current folder. describeName escapes what a
 * terminal would not print as text. The Shelf fixture gives several tests one tree, in a folder
 * named by its real path, with a link inside it.
 */
#include "CommandLine.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace Lexameter;

namespace
{
    // Parent folders are made first, so nested names such as "Part 1/deep/x.aif" can be created.
    // ASSERT_TRUE returns only from this helper, not from the calling test.
    void touch (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText ("x"));
    }

    /** The folder's path with its links resolved, as the system reports it. */
    juce::String realPathOf (const juce::File& f)
    {
        // Stays empty when realpath fails. Otherwise the string that realpath allocated is copied
        // and freed.
        juce::String result;
        if (auto* resolved = ::realpath (f.getFullPathName().toRawUTF8(), nullptr))
        {
            result = juce::String::fromUTF8 (resolved);
            std::free (resolved);
        }
        return result;
    }

    /** A book and another folder beside it, with a link that leads into a deeper folder:
        going up from the link must go up from where it leads, as the system does. */
    struct Shelf
    {
        test::TemporaryFolder temp;
        // Declared after temp, so the folder exists before it is resolved. Using the real path
        // means expected results match what the system reports, even when the temporary folder's
        // own path passes through a link.
        juce::String top = realPathOf (temp.get());
        juce::String book = top + "/Book", other = top + "/other";

        Shelf()
        {
            // The names cover tildes, spaces, a dot inside a folder name, a hidden file and a
            // folder named "...". "other/deep/inner" gives the link a target two levels below
            // "other".
            for (auto name : { "Book/ch01.wav", "Book/~x.wav", "Book/~/y.wav", "Book/Vol. 2/ch 3.wav", "Book/sub/keep",
                               "other/b.wav", "other/deep/inner/c.wav", "Book/.hidden.wav", "Book/.../dots.wav" })
                touch (juce::File (top + "/" + name));
            // The link's target is absolute: "Book/link" leads to "other/deep/inner", so "link/.."
            // is "other/deep" and not Book.
            EXPECT_EQ (::symlink ((other + "/deep/inner").toRawUTF8(), (book + "/link").toRawUTF8()), 0);
        }
    };
}

TEST (CommandLine, EachArgumentIsTakenWholeAndKeptWhenAbsoluteAndExisting)
{
    test::TemporaryFolder folder;
    // Each name holds a character a shell or a parser might split on or strip: tab, newline,
    // quotes, backslash, leading and trailing blanks, or non-ASCII UTF-8.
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
    // Relative names, the empty string and tilde forms give nothing, even where a file of that
    // name exists in the working folder.
    rows.push_back ({ "relative, even when it exists from here", { "Ch 1.wav", "./x.wav", "" }, {} });
    rows.push_back ({ "a tilde is no home folder", { "~", "~/x.wav" }, {} });
    rows.push_back ({ "missing", { folder.getFile ("missing.wav").getFullPathName() }, {} });
    // Quotes are not stripped and spaces do not split an argument. The whole text must name an
    // existing path, and here it does not.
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
    // argv[0] is always skipped. A byte sequence that is not UTF-8 drops the argument and lists it
    // escaped, whether it is a stray byte, a truncated, overlong or surrogate form, or a code
    // point above U+10FFFF. Once an argument is listed, every byte outside printable ASCII is
    // escaped, and so are quote (0x22) and backslash (0x5c), even the valid bytes of "ä". Valid
    // arguments keep their place, and an empty argument is kept.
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

    // Files are ordered naturally and without regard to case: "chapter 2" comes before "Chapter
    // 10". Subfolder files follow by path. Extensions match in any case (.WAV, .AIFF). The hidden
    // file, the text and image files, and single.txt are all left out.
    const juce::StringArray expected {
        book.getChildFile ("chapter 2.WAV").getFullPathName(),
        book.getChildFile ("Chapter 10.wav").getFullPathName(),
        book.getChildFile ("Part 1/Chapter 1.flac").getFullPathName(),
        book.getChildFile ("Part 1/deep/x.aif").getFullPathName(),
        book.getChildFile ("Part 1/y.AIFF").getFullPathName(),
    };
    EXPECT_EQ (files, expected);
}

TEST (CommandLine, EachArgumentResolvesToThePathTheSystemWouldOpen)
{
    Shelf shelf;
    const auto& book = shelf.book;
    const auto& other = shelf.other;

    struct Row { juce::String argument, workingFolder, expected; };
    // Each row checks that "." and ".." are applied one at a time against real folders. Repeated
    // and trailing slashes collapse, and ".." at the root stays at the root. A "/", "." or ".."
    // after a file, or ".." after a missing folder, gives an empty result. An empty argument, or
    // an empty or relative working folder, also gives an empty result.
    const Row rows[] = {
        // Relative names, against the working folder of the launch that names them
        { "ch01.wav",                   book,  book + "/ch01.wav" },
        { "./ch01.wav",                 book,  book + "/ch01.wav" },
        { "../other/b.wav",             book,  other + "/b.wav" },
        { "sub/../ch01.wav",            book,  book + "/ch01.wav" },
        { "sub/./.././../other/b.wav",  book,  other + "/b.wav" },
        { "sub//keep",                  book,  book + "/sub/keep" },
        { "sub/",                       book,  book + "/sub" },
        { ".",                          book,  book },
        { "..",                         book,  shelf.top },
        { "Vol. 2/ch 3.wav",            book,  book + "/Vol. 2/ch 3.wav" },
        { ".hidden.wav",                book,  book + "/.hidden.wav" },
        { ".../dots.wav",               book,  book + "/.../dots.wav" },
        { "missing.wav",                book,  book + "/missing.wav" },   // resolved; whether it exists is asked later
        // A tilde is an ordinary name here: the shell expands what it means to expand
        { "~x.wav",                     book,  book + "/~x.wav" },
        { "~",                          book,  book + "/~" },
        { "~/y.wav",                    book,  book + "/~/y.wav" },
        // Going up from a link goes up from where it leads, not back to the folder of the link
        { "link/../c.wav",              book,  other + "/deep/c.wav" },
        { "link/c.wav",                 book,  book + "/link/c.wav" },
        // Absolute names: the working folder plays no part
        { book + "/./sub/../ch01.wav",  "",    book + "/ch01.wav" },
        { book + "/ch01.wav",           "relative/folder", book + "/ch01.wav" },
        { "/",                          book,  "/" },
        { "//",                         book,  "/" },
        { "/..",                        book,  "/" },
        { "/../" + book.substring (1) + "/ch01.wav", book, book + "/ch01.wav" },
        // No such path: nothing to resolve, or "..", "." or "/" after something that is no folder
        { "",                           book,  "" },
        { "ch01.wav",                   "",    "" },
        { "ch01.wav",                   "relative/folder", "" },
        { "ch01.wav/",                  book,  "" },
        { "ch01.wav/.",                 book,  "" },
        { "ch01.wav/../ch01.wav",       book,  "" },
        { "missing/../ch01.wav",        book,  "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((row.argument + " in " + row.workingFolder).toStdString());
        const auto resolved = resolvePath (row.argument, row.workingFolder);
        EXPECT_EQ (resolved, row.expected);

        // juce::File keeps such a path as it is: it would otherwise take ".." off by name.
        if (resolved.isNotEmpty())
        {
            // The resolved string is compared again after passing through juce::File, so it holds
            // no "." or ".." segment that juce::File would rewrite.
            EXPECT_EQ (juce::File (resolved).getFullPathName(), resolved);
        }
    }
}

TEST (CommandLine, ArgumentsWhereNothingExistsAreSetAsideInOrder)
{
    Shelf shelf;
    // The list starts with "earlier", so the test also checks that missing names are appended
    // after what the list already holds.
    juce::StringArray missing { "earlier" };
    const auto paths = resolveArguments ({ "ch01.wav", "nothing.wav", "../other/b.wav", "~x", "", shelf.other + "/b.wav",
                                           "ch01.wav/", shelf.book + "/gone.wav", "../other" },
                                         shelf.book, missing);

    // "../other/b.wav" and the absolute path to the same file both stay, so duplicates are kept.
    // The folder "../other" counts as found.
    const juce::StringArray expectedPaths { shelf.book + "/ch01.wav", shelf.other + "/b.wav", shelf.other + "/b.wav", shelf.other };
    // Missing names are kept as typed, not resolved: "nothing.wav", not its full path. "ch01.wav/"
    // is missing because a slash follows a file.
    const juce::StringArray expectedMissing { "earlier", "nothing.wav", "~x", "", "ch01.wav/", shelf.book + "/gone.wav" };
    EXPECT_EQ (paths.joinIntoString ("|"), expectedPaths.joinIntoString ("|"));
    EXPECT_EQ (missing.joinIntoString ("|"), expectedMissing.joinIntoString ("|"));
    // Every resolved path is absolute and exists, so the filter returns it unchanged.
    EXPECT_EQ (getPathsFromArguments (paths), paths);
}

TEST (CommandLine, WorkingFolderIsNamedAsTheShellNamesIt)
{
    Shelf shelf;
    // The working folder and PWD are saved, so the change of folder and PWD made below can be
    // undone at the end.
    const auto before = juce::File::getCurrentWorkingDirectory();
    const auto* savedPwd = std::getenv ("PWD");
    const juce::String previousPwd (savedPwd != nullptr ? savedPwd : "");

    // Entered through the link, so the system's working folder is the real "other/deep/inner"
    // while a shell would call it "Book/link".
    ASSERT_EQ (::chdir ((shelf.book + "/link").toRawUTF8()), 0);
    const auto real = shelf.other + "/deep/inner";

    struct Row { juce::String pwd; juce::String expected; };
    // PWD is used only when it is absolute and names the current folder, reached through a link or
    // not. Otherwise the real path is returned.
    const Row rows[] = {
        { shelf.book + "/link",   shelf.book + "/link" },   // the shell's name for the folder it is in
        { real,                   real },
        { shelf.book,             real },                   // another folder: not believed
        { "link",                 real },                   // not absolute
        { "",                     real },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.pwd.toStdString());
        ::setenv ("PWD", row.pwd.toRawUTF8(), 1);
        EXPECT_EQ (getWorkingFolder(), row.expected);
        // Whichever name is returned, "../c.wav" goes up from the real folder and gives
        // "other/deep/c.wav".
        EXPECT_EQ (resolvePath ("../c.wav", getWorkingFolder()), shelf.other + "/deep/c.wav");
    }

    before.setAsCurrentWorkingDirectory();
    if (savedPwd != nullptr)
        ::setenv ("PWD", previousPwd.toRawUTF8(), 1);
    else
        ::unsetenv ("PWD");
}

TEST (CommandLine, NamesInMessagesArePrintable)
{
    struct Row { juce::String name; juce::String expected; };
    // Control characters are escaped as \x and two hex digits: newline, tab, ESC, DEL, and the C1
    // control U+009B as its two UTF-8 bytes. Quote and backslash are escaped as well. Printable
    // non-ASCII text is kept as it is.
    const Row rows[] = {
        { "ch 1.wav", "ch 1.wav" },
        { juce::String (juce::CharPointer_UTF8 ("Kapitel \xc3\xa4 \xe2\x80\x93 1.flac")),
          juce::String (juce::CharPointer_UTF8 ("Kapitel \xc3\xa4 \xe2\x80\x93 1.flac")) },
        { "new\nline\t.wav", "new\\x0aline\\x09.wav" },
        { "\x1b[31mred.wav", "\\x1b[31mred.wav" },
        { "quo\"te\\.wav\x7f", "quo\\x22te\\x5c.wav\\x7f" },
        { juce::String (juce::CharPointer_UTF8 ("c1\xc2\x9b.wav")), "c1\\xc2\\x9b.wav" },
        { "", "" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (describeName (row.name), row.expected) << row.name;
}
