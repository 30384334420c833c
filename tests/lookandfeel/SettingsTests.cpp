/*
 * Tests for tvk::settings, which keeps shared boolean preferences in one XML properties file under
 * the user's configuration folder. The fixture points HOME and XDG_CONFIG_HOME at a temporary
 * folder, so every test starts without a settings file and restores the real variables afterwards.
 * The tests cover where the file lives, how keys are formed, reading and writing through
 * juce::PropertiesFile, the size limit, named pipes, symbolic link chains and the single line
 * written to std::cerr when a file cannot be read or written. Links are made with symlink and
 * checked with readlink, so these tests need a POSIX system.
 */
#include "TvkSettings.h"

#include "TestSignals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Lexameter::test::TemporaryFolder;

// Sets an environment variable for the life of the object, then puts back the old value.
class ScopedEnvironment
{
public:
    // Only the name pointer is kept, so the string must outlive the object; string literals do. A
    // null value unsets the variable instead of setting it.
    ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = std::string (old);

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    // Puts back the saved value, or unsets the variable when it had none before, so a variable
    // that started out unset ends up unset again.
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

// Collects what is written to std::cerr for the life of the object.
class ScopedErrorCapture
{
public:
    // text is declared before previous and so is built first, which the initialiser needs because
    // it hands text's buffer to std::cerr. rdbuf returns the buffer it replaces, and the
    // destructor reinstates it.
    ScopedErrorCapture() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    ~ScopedErrorCapture() { std::cerr.rdbuf (previous); }

    // Trailing whitespace is trimmed and empty lines dropped, so one message with a newline counts
    // as one line.
    juce::StringArray getLines() const
    {
        juce::StringArray lines;
        lines.addLines (juce::String (text.str()).trimEnd());
        lines.removeEmptyStrings();
        return lines;
    }

private:
    std::ostringstream text;
    std::streambuf* previous;
};

/** What a symbolic link holds, or "" when the path is no link. */
juce::String linkText (const juce::File& link)
{
    // lstat does not follow the link, so a missing path or any non-link gives an empty result
    // before readlink is tried.
    struct stat info {};
    if (::lstat (link.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return {};

    // readlink writes no terminating null and returns -1 on failure, so only a positive length is
    // turned into text, using exactly that many bytes.
    char buffer[4096];
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), buffer, sizeof (buffer));
    return length > 0 ? juce::String::fromUTF8 (buffer, (int) length) : juce::String();
}

// A failed ASSERT here returns from this helper only, not from the calling test.
void makeLink (const juce::String& text, const juce::File& link)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (text.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

using Links = std::vector<std::pair<juce::String, juce::File>>; // what each link holds, and the link

/** A chain of this many links, from the place to the file "Window.settings" in the folder. */
Links linkChain (int count, const juce::File& place, const juce::File& folder)
{
    // Link i points at the next link's name, and the last name is Window.settings. For count 3:
    // place leads to ../../dotfiles/link1, link1 to link2, and link2 to Window.settings, which
    // makes three links.
    const auto name = [&] (int i) { return i < count ? "link" + juce::String (i) : juce::String ("Window.settings"); };
    // From the settings folder config/tvkaudio, "../../" reaches the home folder, so the folder
    // must sit directly in home.
    Links links { { "../../" + folder.getFileName() + "/" + name (1), place } };
    for (int i = 1; i < count; ++i)
        links.push_back ({ name (i + 1), folder.getChildFile (name (i)) });
    return links;
}

/** A settings file of another product that holds the preference as on. */
const char* const sharedSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                   "  <VALUE name=\"showR88.Lexameter\" val=\"1\"/>\n"
                                   "  <VALUE name=\"other.Product\" val=\"kept\"/>\n</PROPERTIES>\n";

// A temporary home folder with a configuration folder of its own.
class SettingsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryFolder home;
    // Members are built in order, so home exists before either variable points into it, and both
    // variables are restored before the folder is removed.
    ScopedEnvironment homeVariable { "HOME", home.get().getFullPathName().toRawUTF8() };
    ScopedEnvironment configVariable { "XDG_CONFIG_HOME",
                                       home.getFile ("config").getFullPathName().toRawUTF8() };

    // The absolute XDG_CONFIG_HOME set by the fixture is used directly, with
    // tvkaudio/Window.settings below it.
    juce::File expectedFile() const { return home.getFile ("config/tvkaudio/Window.settings"); }

    // createPropertiesFile returns a raw pointer; wrapping it means the test deletes the object.
    std::unique_ptr<juce::PropertiesFile> makeFile() const
    {
        return std::unique_ptr<juce::PropertiesFile> (tvk::settings::createPropertiesFile());
    }
};

// The second argument comes first in the key. An empty first argument still leaves the trailing
// dot.
TEST (SettingsKeys, KeyIsNameDotScope)
{
    EXPECT_EQ (tvk::settings::makeKey ("Lexameter", "showR88"), "showR88.Lexameter");
    EXPECT_EQ (tvk::settings::makeKey ("", "showR88"), "showR88.");
}

// These options must match every other reader of the shared file: XML storage, a 3000 ms save
// delay, per-user and case-sensitive keys.
TEST (SettingsOptions, MatchTheSharedFile)
{
    const auto options = tvk::settings::getOptions();
    EXPECT_EQ (options.applicationName, "Window");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "tvkaudio");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
}

// XDG_CONFIG_HOME is used only when it is set, non-empty and absolute. Otherwise the path falls
// back to HOME/.config.
TEST_F (SettingsTest, FileLivesInTheConfigurationFolder)
{
    EXPECT_EQ (tvk::settings::getSettingsFile(), expectedFile());

    {
        ScopedEnvironment unset ("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ (tvk::settings::getSettingsFile(), home.getFile (".config/tvkaudio/Window.settings"));
    }
    {
        ScopedEnvironment empty ("XDG_CONFIG_HOME", "");
        EXPECT_EQ (tvk::settings::getSettingsFile(), home.getFile (".config/tvkaudio/Window.settings"));
    }
    {
        ScopedEnvironment relative ("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ (tvk::settings::getSettingsFile(), home.getFile (".config/tvkaudio/Window.settings"));
    }

    EXPECT_EQ (makeFile()->getFile(), expectedFile());
}

// Reading a missing key gives the default without creating the configuration folder.
TEST_F (SettingsTest, AbsentKeyGivesTheDefault)
{
    auto file = makeFile();
    EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));
    EXPECT_FALSE (tvk::settings::getBool (*file, "Lexameter", "showR88", false));
    EXPECT_FALSE (home.getFile ("config").exists());
}

// The config folder is deleted before each round, so setBool must create the folder chain as well
// as the file. Values are stored as "1" and "0" under VALUE entries.
TEST_F (SettingsTest, FirstWriteCreatesTheFolderAndTheFile)
{
    for (const bool value : { false, true })
    {
        SCOPED_TRACE (value);
        home.getFile ("config").deleteRecursively();
        ASSERT_FALSE (home.getFile ("config/tvkaudio").exists());

        auto file = makeFile();
        // An absent key is always written, even with the value a default would have given.
        tvk::settings::setBool (*file, "Lexameter", "showR88", value);
        ASSERT_TRUE (expectedFile().existsAsFile());

        const auto xml = juce::parseXML (expectedFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
        const auto* entry = xml->getChildByAttribute ("name", "showR88.Lexameter");
        ASSERT_NE (entry, nullptr);
        EXPECT_TRUE (entry->hasTagName ("VALUE"));
        EXPECT_EQ (entry->getStringAttribute ("val"), value ? "1" : "0");

        // A later object reads the stored value, whatever default it is given.
        auto reread = makeFile();
        EXPECT_EQ (tvk::settings::getBool (*reread, "Lexameter", "showR88", ! value), value);
        // A freshly read file has nothing pending.
        EXPECT_FALSE (reread->needsToBeSaved());
    }
}

// needsToBeSaved is false right after each change, so a change reaches the disk at once instead of
// after the 3000 ms delay.
TEST_F (SettingsTest, SameValueWritesNothing)
{
    auto file = makeFile();
    tvk::settings::setBool (*file, "Lexameter", "showR88", true);
    ASSERT_TRUE (expectedFile().existsAsFile());

    // With the folder deleted, setting the same value must not recreate it, which shows an
    // unchanged value is not written.
    home.getFile ("config").deleteRecursively();
    tvk::settings::setBool (*file, "Lexameter", "showR88", true);
    EXPECT_FALSE (home.getFile ("config/tvkaudio").exists());
    EXPECT_FALSE (file->needsToBeSaved());

    tvk::settings::setBool (*file, "Lexameter", "showR88", false);
    ASSERT_TRUE (expectedFile().existsAsFile());
    EXPECT_FALSE (makeFile()->getBoolValue ("showR88.Lexameter", true));
    EXPECT_FALSE (file->needsToBeSaved());
}

// The uppercase entry is a different key, so the default still applies, and writing keeps the
// unrelated entry.
TEST_F (SettingsTest, KeysAreCaseSensitiveAndOthersSurvive)
{
    expectedFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (expectedFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"SHOWR88.LEXAMETER\" val=\"0\"/>\n"
        "  <VALUE name=\"other.Product\" val=\"kept\"/>\n</PROPERTIES>\n"));

    auto file = makeFile();
    EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));

    tvk::settings::setBool (*file, "Lexameter", "showR88", false);
    auto reread = makeFile();
    EXPECT_FALSE (tvk::settings::getBool (*reread, "Lexameter", "showR88", true));
    EXPECT_EQ (reread->getValue ("other.Product"), "kept");
}

// Truncated XML reads like an empty file: both defaults come back.
TEST_F (SettingsTest, UnreadableFileBehavesAsEmpty)
{
    expectedFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (expectedFile().replaceWithText ("<PROPERTIES><VALUE name=\"showR88.Lexameter\""));

    auto file = makeFile();
    EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));
    EXPECT_FALSE (tvk::settings::getBool (*file, "Lexameter", "showR88", false));
}

/** A settings file of exactly the given size that stores the preference as on: the preference,
    then short entries or a comment, padded with blanks. */
juce::MemoryBlock settingsOfSize (size_t bytes, bool manyEntries)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        << "  <VALUE name=\"showR88.Lexameter\" val=\"1\"/>\n";

    const juce::String closing ("</PROPERTIES>\n");
    for (int i = 0; manyEntries && out.getDataSize() + 64 + closing.length() < bytes; ++i)
        out << "  <VALUE name=\"k" << i << "\" val=\"1\"/>\n";

    out << "<!--";
    while (out.getDataSize() + 3 + closing.length() < bytes)
        out << " ";
    out << "-->" << closing;
    return out.getMemoryBlock();
}

// A file of exactly maxFileBytes is read. One byte more is neither read nor written, whether it is
// padding or many entries.
TEST_F (SettingsTest, AFileOverTheBoundIsNeitherReadNorWritten)
{
    const struct { const char* name; size_t bytes; bool manyEntries; bool read; } cases[] = {
        { "at the bound", (size_t) tvk::settings::maxFileBytes, false, true },
        { "one byte over", (size_t) tvk::settings::maxFileBytes + 1, false, false },
        { "one byte over, of entries", (size_t) tvk::settings::maxFileBytes + 1, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = settingsOfSize (c.bytes, c.manyEntries);
        ASSERT_EQ (bytes.getSize(), c.bytes);
        expectedFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (expectedFile().replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (tvk::settings::isReadable (expectedFile()), c.read);

        auto file = makeFile();
        EXPECT_EQ (tvk::settings::getBool (*file, "Lexameter", "showR88", false), c.read);

        // Readable rows stop here; only unread files are checked for being left untouched.
        if (c.read)
            continue;

        // The preference still changes for the session; the shared file keeps every byte.
        tvk::settings::setBool (*file, "Lexameter", "showR88", true);
        EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", false));
        // Saving and then destroying the object flushes anything still pending before the bytes
        // are compared.
        file->saveIfNeeded();
        file.reset();

        juce::MemoryBlock after;
        ASSERT_TRUE (expectedFile().loadFileAsData (after));
        EXPECT_TRUE (after == bytes);
    }
}

// The file is created as a named pipe, which isReadable must reject without opening it.
TEST_F (SettingsTest, AFifoInThePlaceOfTheFileIsNotOpened)
{
    expectedFile().getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (expectedFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (tvk::settings::isReadable (expectedFile()));

    // Opening a FIFO for reading would wait for a writer: reaching the next line is the check.
    auto file = makeFile();
    EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));
    tvk::settings::setBool (*file, "Lexameter", "showR88", false);
    EXPECT_FALSE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));
    struct stat info {};
    ASSERT_EQ (::stat (expectedFile().getFullPathName().toRawUTF8(), &info), 0);
    // Afterwards the place is still the pipe; no regular file has replaced it.
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

// Each row turns the place into something that cannot be read. Creating the object must then write
// exactly one line naming the path and what it is. The oversized row's numbers are maxFileBytes +
// 1 and maxFileBytes.
TEST_F (SettingsTest, UnreadableFilesAreNamedByWhatTheyAre)
{
    const auto place = expectedFile();
    const auto oversized = settingsOfSize ((size_t) tvk::settings::maxFileBytes + 1, false);
    const auto elsewhere = home.getFile ("dotfiles/settings-folder");

    const struct { const char* name; std::function<void()> make; juce::String described; } cases[] = {
        { "folder", [&] { place.createDirectory(); }, "(it is a folder)" },
        { "named pipe", [&] { ::mkfifo (place.getFullPathName().toRawUTF8(), 0600); }, "(it is a named pipe)" },
        { "over the bound", [&] { place.replaceWithData (oversized.getData(), oversized.getSize()); },
          "(it is 262145 bytes, more than the 262144 that are read)" },
        { "link to a folder", [&] { elsewhere.createDirectory(); makeLink (elsewhere.getFullPathName(), place); },
          "(it leads to \"" + elsewhere.getFullPathName() + "\", which is a folder)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clearing config between rows keeps one row's folder or pipe from turning up in the next.
        home.getFile ("config").deleteRecursively();
        place.getParentDirectory().createDirectory();
        c.make();

        ScopedErrorCapture errors;
        // The message comes while the object is being made; the object is thrown away at once.
        makeFile();
        const auto lines = errors.getLines();
        EXPECT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("Settings: not reading \"" + place.getFullPathName() + "\" " + c.described + ": "))
            << lines[0];
    }
}

// Each row makes place a link, directly or through a chain, to a target elsewhere. Reading and
// writing must act on the target, with the links left as they are and no error printed.
TEST_F (SettingsTest, WritesGoThroughLinksToTheFileTheyLeadTo)
{
    const auto place = expectedFile();
    const auto dotfiles = home.getFile ("dotfiles");

    // place: the link in the settings folder; target: where the system says it leads.
    const struct { const char* name; Links links; juce::File target; bool exists; } cases[] = {
        { "absolute", { { dotfiles.getFullPathName() + "/Window.settings", place } },
          dotfiles.getChildFile ("Window.settings"), true },
        { "chain of relative links", { { "../../dotfiles/second", place }, { "real/Window.settings", dotfiles.getChildFile ("second") } },
          dotfiles.getChildFile ("real/Window.settings"), true },
        // ".." after a linked folder goes up from where that folder really is.
        { "up from a linked folder", { { "../../dotfiles/linked/../Window.settings", place },
                                       { "deep/inner", dotfiles.getChildFile ("linked") } },
          dotfiles.getChildFile ("deep/Window.settings"), true },
        { "40 links", linkChain (40, place, dotfiles), dotfiles.getChildFile ("Window.settings"), true },
        { "to a file still to be made", { { "../../dotfiles/new/Window.settings", place } },
          dotfiles.getChildFile ("new/Window.settings"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.getFile ("config").deleteRecursively();
        dotfiles.deleteRecursively();
        // deep/inner must exist for the "up from a linked folder" row. linked leads to deep/inner,
        // so linked/.. is deep.
        dotfiles.getChildFile ("deep/inner").createDirectory();
        c.target.getParentDirectory().createDirectory();
        if (c.exists)
        {
            ASSERT_TRUE (c.target.replaceWithText (sharedSettings));
        }
        for (const auto& [text, link] : c.links)
            makeLink (text, link);

        ScopedErrorCapture errors;
        auto file = makeFile();
        // An existing target holds the preference as on, so true is read; a target not yet made
        // gives the default false.
        EXPECT_EQ (tvk::settings::getBool (*file, "Lexameter", "showR88", false), c.exists);
        tvk::settings::setBool (*file, "Lexameter", "showR88", false);
        // The write happened at once even through the links.
        EXPECT_FALSE (file->needsToBeSaved());
        EXPECT_TRUE (errors.getLines().isEmpty()) << errors.getLines().joinIntoString ("\n");

        // Every link is still the same link, and nothing was left beside the place.
        for (const auto& [text, link] : c.links)
            EXPECT_EQ (linkText (link), text) << link.getFullPathName();
        // Only the link sits in the settings folder: no temporary or replacement file was left
        // beside it.
        EXPECT_EQ (place.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // Read straight from the target with the same options, bypassing the link. The unrelated
        // entry survives only when the target already had it.
        const auto written = std::make_unique<juce::PropertiesFile> (c.target, tvk::settings::getOptions());
        EXPECT_EQ (written->getValue ("showR88.Lexameter"), "0");
        EXPECT_EQ (written->getValue ("other.Product"), c.exists ? "kept" : "");
        EXPECT_FALSE (tvk::settings::getBool (*makeFile(), "Lexameter", "showR88", true));
    }
}

// Each row leads place to a target that cannot be written. The preference may change for the
// session only, one exact line goes to cerr, and the links, target and folder stay as they were.
TEST_F (SettingsTest, ALinkedFileThatCannotBeWrittenIsLeftUntouched)
{
    const auto place = expectedFile();
    const auto dotfiles = home.getFile ("dotfiles");
    const auto target = dotfiles.getChildFile ("Window.settings");
    // The two read-only rows are skipped when running as root.
    const bool root = ::geteuid() == 0; // writes whatever the permissions say: the read-only rows are left out

    const struct { const char* name; Links links; mode_t fileMode, folderMode;
                   bool read; juce::String problem; } cases[] = {
        { "loop", { { "../../dotfiles/a", place }, { "b", dotfiles.getChildFile ("a") }, { "a", dotfiles.getChildFile ("b") } },
          0644, 0755, false, "its symbolic links go round in a loop or form a chain of more than 40" },
        { "41 links", linkChain (41, place, dotfiles), 0644, 0755, false, "its symbolic links go round in a loop or form a chain of more than 40" },
        { "into a missing folder", { { "../../dotfiles/missing/Window.settings", place } }, 0644, 0755, false,
          "it leads to \"" + dotfiles.getFullPathName() + "/missing/Window.settings\", in a folder that does not exist" },
        { "read-only file", { { target.getFullPathName(), place } }, 0444, 0755, true,
          "it leads to \"" + target.getFullPathName() + "\", which is read-only" },
        { "read-only folder", { { target.getFullPathName(), place } }, 0644, 0555, true,
          "it leads to \"" + target.getFullPathName() + "\", in a read-only folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (root && (c.fileMode != 0644 || c.folderMode != 0755))
            continue;

        ::chmod (dotfiles.getFullPathName().toRawUTF8(), 0755);
        home.getFile ("config").deleteRecursively();
        dotfiles.deleteRecursively();
        ASSERT_TRUE (dotfiles.createDirectory());
        ASSERT_TRUE (target.replaceWithText (sharedSettings));
        const auto before = target.loadFileAsString();
        for (const auto& [text, link] : c.links)
            makeLink (text, link);
        // Permissions are narrowed only after the links are made, because the loop and chain rows
        // create their links inside dotfiles.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.fileMode), 0);
        ASSERT_EQ (::chmod (dotfiles.getFullPathName().toRawUTF8(), c.folderMode), 0);

        ScopedErrorCapture errors;
        auto file = makeFile();
        EXPECT_EQ (tvk::settings::getBool (*file, "Lexameter", "showR88", false), c.read);

        // The preference changes for the session only.
        tvk::settings::setBool (*file, "Lexameter", "showR88", ! c.read);
        // Setting the opposite of what was read makes sure there is a real change to try writing.
        EXPECT_EQ (tvk::settings::getBool (*file, "Lexameter", "showR88", c.read), ! c.read);
        // Flushing and destroying the object gives any delayed or final save its chance before the
        // checks below.
        file->saveIfNeeded();
        file.reset();

        EXPECT_EQ (errors.getLines(), juce::StringArray ("Settings: not writing \"" + place.getFullPathName() + "\" (" + c.problem
                                                         + "): preferences changed in this session are not kept and the file is left untouched"));

        for (const auto& [text, link] : c.links)
            EXPECT_EQ (linkText (link), text) << link.getFullPathName();
        EXPECT_EQ (target.loadFileAsString(), before);
        // The row leading into a missing folder must not have created that folder.
        EXPECT_FALSE (dotfiles.getChildFile ("missing").exists());
        EXPECT_EQ (place.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    ::chmod (dotfiles.getFullPathName().toRawUTF8(), 0755);
}

// getUserSettings returns the same object each time, and the scope-free getBool and setBool use
// it. The object keeps the path it was made with, so the test only runs when it was made under
// this test's home.
TEST_F (SettingsTest, SharedFileIsOneObjectUsedByTheScopedFunctions)
{
    auto* shared = tvk::settings::getUserSettings();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (tvk::settings::getUserSettings(), shared);

    // Only meaningful when this test made the shared object, as it does when run on its own.
    if (shared->getFile() != expectedFile())
        GTEST_SKIP() << "the shared settings object was made by an earlier test";

    EXPECT_TRUE (tvk::settings::getBool ("Lexameter", "showR88", true));
    tvk::settings::setBool ("Lexameter", "showR88", false);
    EXPECT_FALSE (tvk::settings::getBool ("Lexameter", "showR88", true));
    // A separate file object reads false, so the shared setBool wrote to disk.
    EXPECT_FALSE (makeFile()->getBoolValue ("showR88.Lexameter", true));
}

} // namespace
