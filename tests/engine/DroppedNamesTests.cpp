/*
 * Tests DroppedNames, which sorts dropped path names into usable names and refusals. whyUnusable
 * returns an empty reason for a name it accepts, or one of two texts: the name is not valid UTF-8,
 * or it holds a control character, including the C1 range. The constructor takes a StringArray.
 * getUsable returns the accepted names in their original order, and getRefusals returns one line
 * per rejected name, with bytes that cannot be shown written as \x escapes. holdsSomethingToCheck
 * and holdsUsableToCheck report whether a drop names anything that is, or would be, an audio file
 * or a folder: the first counts refused names too, the second only usable ones.
 */
#include "DroppedNames.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Lexameter::DroppedNames;

namespace
{
    /** A name holding exactly these bytes, as JUCE's drop code makes it from a decoded URI. */
    juce::String bytes (const std::string& b)
    {
        // Uses the byte count of b rather than stopping at a terminator, so each name is built
        // from exactly the bytes listed in its case.
        return juce::String::fromUTF8 (b.data(), (int) b.size());
    }
}

TEST (DroppedNames, EachNameIsJudgedOnItsBytes)
{
    // The two reason texts are compared exactly, so any change to their wording in DroppedNames
    // must be made here too.
    const juce::String notUtf8 ("the name is not valid UTF-8"), control ("the name holds a control character");

    struct Case { std::string name; juce::String why; };
    // U+00A0 is the first character accepted after the C1 controls. U+FFFD counts as invalid UTF-8
    // when no file of that name exists; the next test shows that an existing file with such a name
    // is kept.
    const Case cases[] {
        { "/book/chapter 1.wav",                        {} },
        { "/book/\xc3\xa9t\xc3\xa9 \xe2\x80\x94 1.mp3", {} },          // é, em dash
        { "/book/\xf0\x9f\x8e\xa7.flac",                {} },          // a four-byte character
        { "/book/nbsp\xc2\xa0.wav",                     {} },          // U+00A0, the first after the C1 controls
        { "/book/bad\xff\xfeutf8.wav",                  notUtf8 },
        { "/book/overlong\xc0\xaf.wav",                 notUtf8 },
        { "/book/surrogate\xed\xa0\x80.wav",            notUtf8 },
        { "/book/lone\x80.wav",                         notUtf8 },
        { "/book/cut.wa\xe2\x80",                       notUtf8 },     // a sequence cut short
        { "/book/last.wav\xf0",                         notUtf8 },     // a lead byte as the last byte
        { "/book/new\nline.wav",                        control },
        { "/book/tab\t.wav",                            control },
        { "/book/\x1b[31mred.wav",                      control },
        { "/book/del\x7f.wav",                          control },
        { "/book/unit\x1f.wav",                         control },
        { "/book/c1\xc2\x80.wav",                       control },     // U+0080 to U+009F, the C1 controls
        { "/book/next\xc2\x85line.wav",                 control },
        { "/book/\xc2\x9b" "31mred.wav",                 control },
        { "/book/c1\xc2\x9f.wav",                       control },
        { "/book/nowhere\xef\xbf\xbd.wav",              notUtf8 },     // U+FFFD where no such file exists
    };

    for (const auto& c : cases)
        EXPECT_EQ (DroppedNames::whyUnusable (bytes (c.name)), c.why) << DroppedNames (juce::StringArray { bytes (c.name) }).getRefusals()[0];
}

TEST (DroppedNames, UsableNamesKeepTheirOrderAndEachOtherGetsOneLine)
{
    Lexameter::test::TemporaryFolder folder;
    // A file with U+FFFD in its name is actually created, so the refusal shown for a nonexistent
    // name does not apply to it.
    const auto replaced = folder.getFile (juce::String (juce::CharPointer_UTF8 ("kept\xef\xbf\xbd.wav")));
    ASSERT_TRUE (replaced.create());      // a real name holding U+FFFD is opened like any other

    // Five names go in, and the second and fourth are expected to be refused.
    const DroppedNames names (juce::StringArray { bytes ("/b/2.wav"), bytes ("/b/bad\xff\xfeutf8.wav"), replaced.getFullPathName(),
                                bytes ("/b/new\nline.wav"), bytes ("/b/1 \"quoted\" \\.wav") });

    // The usable names keep their input order. Quotes and backslashes in a name are not a reason
    // to refuse it.
    EXPECT_EQ (names.getUsable().joinIntoString ("|"),
               (juce::StringArray { "/b/2.wav", replaced.getFullPathName(), "/b/1 \"quoted\" \\.wav" }).joinIntoString ("|"));
    // Each refusal line quotes the name with every offending byte as \x and two lower-case hex
    // digits, so the newline appears as \x0a.
    EXPECT_EQ (names.getRefusals().joinIntoString ("|"),
               "Lexameter: cannot open \"/b/bad\\xff\\xfeutf8.wav\": the name is not valid UTF-8|"
               "Lexameter: cannot open \"/b/new\\x0aline.wav\": the name holds a control character");
}

TEST (DroppedNames, ADropHoldsSomethingToCheckWhenANameIsOrWouldBeAChapterOrFolder)
{
    Lexameter::test::TemporaryFolder folder;
    // The path is held as a std::string so that a raw byte can be appended to it.
    const auto dir = folder.get().getFullPathName().toStdString();
    // mkdir on the raw bytes puts byte 0xff into a real folder name on disk.
    const auto oddFolder = dir + "/odd\xff";
    ASSERT_EQ (::mkdir (oddFolder.c_str(), 0700), 0);

    struct Case { juce::StringArray names; bool something, usable; };
    // A refused name still counts as something to check when it has an audio extension or names an
    // existing folder, but it is never usable. In "/b/bad.wav/\xff" the ".wav" belongs to a parent
    // folder, and the last part is neither audio nor an existing folder, so nothing counts. One
    // refused .txt beside a valid .mp3 gives true for both checks.
    const Case cases[] {
        { {},                                                   false, false },
        { { "/b/notes.txt" },                                   false, false },
        { { "/b/CHAPTER.WAV" },                                 true,  true },     // taken on its name
        { { folder.get().getFullPathName() },                   true,  true },
        { { bytes ("/b/bad\xff.wav") },                         true,  false },    // reported at the drop
        { { bytes ("/b/new\nline.AIFF") },                      true,  false },
        { { bytes ("/b/bad\xff.txt") },                         false, false },
        { { bytes ("/b/bad.wav/\xff") },                        false, false },    // the extension is a folder's
        { { bytes (oddFolder) },                                true,  false },
        { { bytes ("/b/bad\xff.wav"), "/b/notes.txt" },         true,  false },
        { { bytes ("/b/bad\xff.txt"), "/b/ch.mp3" },            true,  true },
    };

    for (const auto& c : cases)
    {
        const DroppedNames names (c.names);
        // The case index comes from the pointer difference, and the refusals are added to the
        // trace so a failure shows why each name was rejected.
        SCOPED_TRACE ("case " + std::to_string (&c - cases) + ", refusals: " + names.getRefusals().joinIntoString (";").toStdString());
        EXPECT_EQ (names.holdsSomethingToCheck(), c.something);
        EXPECT_EQ (names.holdsUsableToCheck(), c.usable);
    }

    ::rmdir (oddFolder.c_str());
}
