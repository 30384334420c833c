#include "TvkSettings.h"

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

juce::PropertiesFile* createPropertiesFile()
{
    const auto file = getSettingsFile();

    if (isReadable (file))
        return new juce::PropertiesFile (file, getOptions());

    std::cerr << "Settings: not reading \"" << file.getFullPathName() << "\" (" << file.getSize()
              << " bytes, or not a plain file): preferences keep their defaults for this session"
                 " and the file is left untouched" << std::endl;

    // No file and no saving: preferences still change for the session, and a file that other
    // products share is never overwritten.
    auto options = getOptions();
    options.doNotSave = true;
    return new juce::PropertiesFile (juce::File(), options);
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

    file.setValue (makeKey (scope, name), value);

    if (file.getFile() != juce::File())
        file.getFile().getParentDirectory().createDirectory();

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
