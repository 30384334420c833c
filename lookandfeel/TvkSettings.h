#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Small per-user preferences shared by all of the maker's products, in one XML properties file:
    "Window.settings" in the folder "tvkaudio" of the user's application data (on Linux the
    configuration folder, $XDG_CONFIG_HOME or else ~/.config). Keys are name + "." + product.
    Message thread. */
namespace tvk::settings
{

/** The options every settings file object is made with. */
juce::PropertiesFile::Options getOptions();

/** Where the settings file lives for the current user. */
juce::File getSettingsFile();

/** The largest settings file that is read, in bytes. */
constexpr juce::int64 maxFileBytes = 256 * 1024;

/** False when the file at this place is one not to read: larger than maxFileBytes, or not a
    plain file. A missing file is readable (it reads as empty). */
bool isReadable (const juce::File& file);

/** The one shared settings file object of the process, made on first call and kept until the
    process ends. */
juce::PropertiesFile* getUserSettings();

/** A new settings file object reading the same file, owned by the caller. When the place is a
    symbolic link, the object reads and writes the file at the end of its links, which stay links.
    When the file is not readable it is neither read nor ever written: the object starts empty,
    keeps its values in memory only, and one line on standard error says so. When it cannot be
    written (read-only, links that lead to a missing folder or go round in a loop), what can be
    read is read, nothing is ever written, and one line on standard error says so. */
juce::PropertiesFile* createPropertiesFile();

/** The key of a preference: name + "." + scope. */
juce::String makeKey (const juce::String& scope, const juce::String& name);

/** The preference from the shared file, or the default when it holds no value for it. */
bool getBool (const juce::String& scope, const juce::String& name, bool defaultValue);

/** Stores the preference in the shared file and writes the file at once; writes nothing when the
    stored value is already right. */
void setBool (const juce::String& scope, const juce::String& name, bool value);

/** getBool on the given settings file object. */
bool getBool (juce::PropertiesFile& file, const juce::String& scope, const juce::String& name, bool defaultValue);

/** setBool on the given settings file object. */
void setBool (juce::PropertiesFile& file, const juce::String& scope, const juce::String& name, bool value);

} // namespace tvk::settings
