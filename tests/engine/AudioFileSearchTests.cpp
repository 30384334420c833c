/*
 * Tests findAudioFiles and hasAudioExtension, mostly against real trees built in temporary
 * folders. The build helper turns short text lines into files, folders, symbolic links and FIFOs
 * under a root. The under helper maps relative names to the full paths findAudioFiles should
 * return, in the order it should return them. The tests require three things of a search: a
 * symbolic link that leads back into a searched tree causes no repeat and no endless walk, each
 * file is listed once under one path, and folder contents are picked by extension without being
 * opened. Files named directly are taken on their extension alone. The tree building uses POSIX
 * symlink and mkfifo.
 */
#include "AudioFileSearch.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lexameter;

namespace
{
    /** Builds a tree under a root folder from lines such as "Book/ch1.wav", "Book/up -> .."
        (a symbolic link) or "Book/x.wav |" (a FIFO). */
    void build (const juce::File& root, std::initializer_list<const char*> lines)
    {
        // Each const char* is copied into a juce::String so that the String search and trim
        // helpers can be used on it.
        for (const juce::String line : lines)
        {
            // Links are recognised first, so a link line is never made into a folder or a plain
            // file even if its target ends in "/".
            if (line.contains (" -> "))
            {
                // The link path is the text before the arrow, relative to the root. The target is
                // passed through unchanged, so a relative target resolves from the link's own
                // folder: "Book/loop -> .." points at the root that holds Book.
                const auto link = root.getChildFile (line.upToFirstOccurrenceOf (" -> ", false, false));
                // symlink fails when the link's folder does not exist yet, so the parent is
                // created first.
                link.getParentDirectory().createDirectory();
                const auto target = line.fromFirstOccurrenceOf (" -> ", false, false);
                // An ASSERT inside this void helper returns only from build, not from the calling
                // test, but the test is still marked as failed.
                ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << line;
            }
            else if (line.endsWith (" |"))
            {
                // Dropping two characters removes the " |" marker, so "Book/x.wav |" becomes the
                // FIFO "Book/x.wav".
                const auto fifo = root.getChildFile (line.dropLastCharacters (2));
                fifo.getParentDirectory().createDirectory();
                ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0) << line;
            }
            else if (line.endsWith ("/"))
            {
                // A trailing slash marks an empty folder, as in "Book/empty/".
                ASSERT_TRUE (root.getChildFile (line).createDirectory()) << line;
            }
            else
            {
                const auto file = root.getChildFile (line);
                file.getParentDirectory().createDirectory();
                // Every plain file holds a single "x". No file is real audio, so anything listed
                // was chosen by its name alone.
                ASSERT_TRUE (file.replaceWithText ("x")) << line;
            }
        }
    }

    // Keeps the order of the given names, so each expected list must be written in the order
    // findAudioFiles returns paths.
    juce::StringArray under (const juce::File& root, std::initializer_list<const char*> names)
    {
        juce::StringArray paths;
        for (auto* name : names)
            paths.add (root.getChildFile (name).getFullPathName());
        return paths;
    }
}

TEST (AudioFileSearch, LinksBackIntoTheTreeEndAndListEachFileOnce)
{
    struct Row
    {
        const char* what;
        std::initializer_list<const char*> tree;
        std::initializer_list<const char*> search;
        std::initializer_list<const char*> expected;
    };

    // Each row gives a tree, the folders to search and the expected files. In "folders linking
    // each other", A/toB is followed once into B, giving A/toB/b.wav, and B/toA leads back to A,
    // which is already searched. In "a link out of the tree is followed", Other lies outside Book,
    // so its file is listed under the link's path.
    const Row rows[] = {
        { "link to the parent", { "Book/ch1.wav", "Book/loop -> .." }, { "Book" }, { "Book/ch1.wav" } },
        { "two links to the folder itself", { "Book/ch1.wav", "Book/a -> .", "Book/b -> ." }, { "Book" }, { "Book/ch1.wav" } },
        { "link to itself by name", { "Book/ch1.wav", "Book/self -> ../Book" }, { "Book" }, { "Book/ch1.wav" } },
        { "link two levels up", { "Book/Part/x.wav", "Book/Part/up -> ../.." }, { "Book" }, { "Book/Part/x.wav" } },
        { "folders linking each other", { "A/a.wav", "A/toB -> ../B", "B/b.wav", "B/toA -> ../A" }, { "A" },
          { "A/a.wav", "A/toB/b.wav" } },
        { "a real folder is listed under its own path", { "Book/Real/r.wav", "Book/Alias -> Real" }, { "Book" },
          { "Book/Real/r.wav" } },
        { "a folder named again inside one already named", { "Book/Part/x.wav", "Book/y.wav" }, { "Book", "Book/Part" },
          { "Book/Part/x.wav", "Book/y.wav" } },
        { "a link out of the tree is followed", { "Book/ch1.wav", "Book/more -> ../Other", "Other/o.wav" }, { "Book" },
          { "Book/ch1.wav", "Book/more/o.wav" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each row gets a fresh temporary folder, so links made by one row cannot reach another
        // row's tree.
        test::TemporaryFolder temp;
        build (temp.get(), row.tree);

        juce::StringArray search;
        for (auto* name : row.search)
            search.add (temp.getFile (name).getFullPathName());

        // Exact equality: a file listed twice, or listed in another order, fails the row.
        EXPECT_EQ (findAudioFiles (search), under (temp.get(), row.expected));
    }
}

TEST (AudioFileSearch, FilesAreTakenOnTheirNamesAndHiddenFoldersSearched)
{
    test::TemporaryFolder temp;
    // The tree mixes a FIFO, a link to a device, a dangling link, a hidden file, hidden folders,
    // names that differ in case, a non-audio file and an empty folder.
    build (temp.get(), { "Book/ch 10.wav", "Book/Ch 9.mp3", "Book/pipe.wav |", "Book/zero.wav -> /dev/zero",
                         "Book/gone.flac -> missing.flac", "Book/.hidden.wav", "Book/.drafts/take 2.aif",
                         "Book/notes.txt", "Book/empty/", "Book/.git/x.WAV" });

    // Reading the FIFO or the device would block or never end: neither is opened.
    const auto files = findAudioFiles ({ temp.getFile ("Book").getFullPathName() });

    // The dangling gone.flac is still listed, and .hidden.wav at the top of Book is not, while
    // files inside .drafts and .git are. The expected order, with ".drafts" before "Ch 9" before
    // "ch 10", matches a byte-by-byte comparison of the paths.
    EXPECT_EQ (files, under (temp.get(), { "Book/.drafts/take 2.aif", "Book/.git/x.WAV", "Book/Ch 9.mp3",
                                           "Book/ch 10.wav", "Book/gone.flac", "Book/pipe.wav", "Book/zero.wav" }));
}

TEST (AudioFileSearch, NamedFilesAreTakenOnTheirExtensionAlone)
{
    test::TemporaryFolder temp;
    build (temp.get(), { "a/.hidden.wav", "a/pipe.flac |", "a/notes.txt" });

    // Named paths are judged on their extension alone. notes.txt is dropped, the FIFO and the
    // hidden file are kept, and missing.mp3 is kept even though it does not exist.
    const auto files = findAudioFiles (under (temp.get(), { "a/notes.txt", "a/pipe.flac", "a/.hidden.wav", "a/missing.mp3" }));
    // The result is not in the order the paths were given: it comes back sorted, with ".hidden"
    // before "missing" before "pipe".
    EXPECT_EQ (files, under (temp.get(), { "a/.hidden.wav", "a/missing.mp3", "a/pipe.flac" }));
}

TEST (AudioFileSearch, AudioExtensionsAreTheFiveInAnyAsciiCase)
{
    // ".wav" with nothing before the dot still counts as an audio file. "wav" with no dot, a
    // trailing space, an empty extension after "ch." and an empty path do not.
    const struct { const char* path; bool audio; } cases[] = {
        { "/b/ch.wav", true }, { "/b/ch.MP3", true }, { "/b/ch.Aif", true }, { "/b/ch.aiff", true },
        { "/b/ch.FLAC", true }, { "/b/.wav", true }, { "/b/wav", false }, { "/b/ch.wave", false },
        { "/b/ch.wav.txt", false }, { "/b/ch.flac ", false }, { "/b/ch.", false }, { "", false },
        { "/b/ch.a\xc4\xb1" "f", false },     // a dotless i is no ASCII letter
    };

    for (const auto& c : cases)
    {
        // The pointer-and-length overload is given the exact byte count, so the empty path is
        // tested with a length of zero.
        EXPECT_EQ (hasAudioExtension (c.path, std::strlen (c.path)), c.audio) << c.path;
        if (*c.path != 0)
        {
            // CharPointer_UTF8 decodes the multi-byte case, so the File overload sees the decoded
            // character and must reject it just as the byte overload does.
            EXPECT_EQ (hasAudioExtension (juce::File (juce::CharPointer_UTF8 (c.path))), c.audio) << c.path;
        }
    }
}
