#include "TvkSettings.h"
#include "TvkSettingsTarget.h"

#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

namespace tvk::settings
{

juce::PropertiesFile::Options getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Window";
    options.filenameSuffix = "settings";
    options.folderName = "tvkaudio";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File getSettingsFile()
{
    const auto options = getOptions();

   #if JUCE_LINUX || JUCE_BSD
    // The framework would make a folder in the home directory itself; the desktop convention is
    // the user's configuration folder. A relative XDG_CONFIG_HOME is invalid and ignored.
    auto configFolder = juce::File ("~/.config");

    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"))
        if (juce::File::isAbsolutePath (juce::String::fromUTF8 (configHome)))
            configFolder = juce::File (juce::String::fromUTF8 (configHome));

    return configFolder.getChildFile (options.folderName)
                       .getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

bool isReadable (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return true; // nothing there yet: the object starts empty and writes it when asked

    // Reading anything but a plain file could block (a FIFO), and the framework's reading time
    // grows with the square of the number of entries.
    return S_ISREG (info.st_mode) && info.st_size <= maxFileBytes;
}

namespace
{
    /** What the unreadable file at this place is, for the line that says it is not read. */
    juce::String describeUnreadable (const juce::File& file)
    {
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return "out of reach";
        if (S_ISDIR (info.st_mode))
            return "a folder";
        if (S_ISFIFO (info.st_mode))
            return "a named pipe";
        if (S_ISSOCK (info.st_mode))
            return "a socket";
        if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
            return "a device";
        if (S_ISREG (info.st_mode))
            return juce::String ((juce::int64) info.st_size) + " bytes, more than the " + juce::String (maxFileBytes)
                   + " that are read";
        return "not a plain file";
    }

    /** An object that reads the file, or nothing when file is empty, and never writes. */
    juce::PropertiesFile* createUnsaved (const juce::File& file)
    {
        auto options = getOptions();
        options.doNotSave = true;
        return new juce::PropertiesFile (file, options);
    }
}

juce::PropertiesFile* createPropertiesFile()
{
    const auto place = getSettingsFile();
    const Target target (place);

    if (target.getFile() != juce::File() && ! isReadable (target.getFile()))
    {
        std::cerr << "Settings: not reading \"" << place.getFullPathName() << "\" ("
                  << target.describeAs (describeUnreadable (target.getFile()))
                  << "): preferences keep their defaults for this session and the file is left untouched" << std::endl;

        // Preferences still change for the session, and a file that other products share is never
        // overwritten.
        return createUnsaved (juce::File());
    }

    if (! target.isWritable())
    {
        std::cerr << "Settings: not writing \"" << place.getFullPathName() << "\" (" << target.getProblem()
                  << "): preferences changed in this session are not kept and the file is left untouched" << std::endl;
        return createUnsaved (target.getFile());
    }

    // The target, not the place: the framework writes a new file and renames it over the one it
    // was given, which would put a plain file in the place of a link.
    return new juce::PropertiesFile (target.getFile(), getOptions());
}

juce::PropertiesFile* getUserSettings()
{
    // Kept until the process ends, so that every editor of the process shares one object.
    static auto* const file = createPropertiesFile();
    return file;
}

juce::String makeKey (const juce::String& scope, const juce::String& name)
{
    return name + "." + scope;
}

bool getBool (juce::PropertiesFile& file, const juce::String& scope, const juce::String& name, bool defaultValue)
{
    return file.getBoolValue (makeKey (scope, name), defaultValue);
}

void setBool (juce::PropertiesFile& file, const juce::String& scope, const juce::String& name, bool value)
{
    // An absent key reads back as the opposite of the value, so it is always written.
    if (getBool (file, scope, name, ! value) == value)
        return;

    // Saving makes a missing folder, unless the object was made never to save.
    file.setValue (makeKey (scope, name), value);
    file.saveIfNeeded();
}

bool getBool (const juce::String& scope, const juce::String& name, bool defaultValue)
{
    return getBool (*getUserSettings(), scope, name, defaultValue);
}

void setBool (const juce::String& scope, const juce::String& name, bool value)
{
    setBool (*getUserSettings(), scope, name, value);
}

} // namespace tvk::settings
