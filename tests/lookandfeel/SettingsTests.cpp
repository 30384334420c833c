#include "TvkSettings.h"

#include "TestSignals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace
{

using Lexameter::test::TemporaryFolder;

// Sets an environment variable for the life of the object, then puts back the old value.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = std::string (old);

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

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

// A temporary home folder with a configuration folder of its own.
class SettingsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryFolder home;
    ScopedEnvironment homeVariable { "HOME", home.get().getFullPathName().toRawUTF8() };
    ScopedEnvironment configVariable { "XDG_CONFIG_HOME",
                                       home.getFile ("config").getFullPathName().toRawUTF8() };

    juce::File expectedFile() const { return home.getFile ("config/tvkaudio/Window.settings"); }

    std::unique_ptr<juce::PropertiesFile> makeFile() const
    {
        return std::unique_ptr<juce::PropertiesFile> (tvk::settings::createPropertiesFile());
    }
};

TEST (SettingsKeys, KeyIsNameDotScope)
{
    EXPECT_EQ (tvk::settings::makeKey ("Lexameter", "showR88"), "showR88.Lexameter");
    EXPECT_EQ (tvk::settings::makeKey ("", "showR88"), "showR88.");
}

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

TEST_F (SettingsTest, AbsentKeyGivesTheDefault)
{
    auto file = makeFile();
    EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", true));
    EXPECT_FALSE (tvk::settings::getBool (*file, "Lexameter", "showR88", false));
    EXPECT_FALSE (home.getFile ("config").exists());
}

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
        EXPECT_FALSE (reread->needsToBeSaved());
    }
}

TEST_F (SettingsTest, SameValueWritesNothing)
{
    auto file = makeFile();
    tvk::settings::setBool (*file, "Lexameter", "showR88", true);
    ASSERT_TRUE (expectedFile().existsAsFile());

    home.getFile ("config").deleteRecursively();
    tvk::settings::setBool (*file, "Lexameter", "showR88", true);
    EXPECT_FALSE (home.getFile ("config/tvkaudio").exists());
    EXPECT_FALSE (file->needsToBeSaved());

    tvk::settings::setBool (*file, "Lexameter", "showR88", false);
    ASSERT_TRUE (expectedFile().existsAsFile());
    EXPECT_FALSE (makeFile()->getBoolValue ("showR88.Lexameter", true));
    EXPECT_FALSE (file->needsToBeSaved());
}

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

TEST_F (SettingsTest, AFileOverTheBoundIsNeitherReadNorWritten)
{
    const struct { const char* name; size_t bytes; bool manyEntries; bool read; } cases[] = {
        { "at the bound", (size_t) tvk::settings::maxFileBytes, false, true },
        { "one byte over", (size_t) tvk::settings::maxFileBytes + 1, false, false },
        { "50 MB of entries", 50'000'000, true, false },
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

        if (c.read)
            continue;

        // The preference still changes for the session; the shared file keeps every byte.
        tvk::settings::setBool (*file, "Lexameter", "showR88", true);
        EXPECT_TRUE (tvk::settings::getBool (*file, "Lexameter", "showR88", false));
        file->saveIfNeeded();
        file.reset();

        juce::MemoryBlock after;
        ASSERT_TRUE (expectedFile().loadFileAsData (after));
        EXPECT_TRUE (after == bytes);
    }
}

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
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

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
    EXPECT_FALSE (makeFile()->getBoolValue ("showR88.Lexameter", true));
}

} // namespace
