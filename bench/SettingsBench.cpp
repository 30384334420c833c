// Times making the shared settings object from settings files of growing size, as an editor does
// when it opens: files up to the size that is read, where the framework's reading time grows with
// the square of the number of entries, and a 50 MB file, which is not read at all.
// Run it on one core:
//
//   taskset -c 0 build/bench/SettingsBench [runs, default 3]
#include "BenchTiming.h"
#include "TvkSettings.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    /** A settings file of about the given size: the one preference, then short entries. */
    void writeSettings (const juce::File& file, juce::int64 bytes, bool fillWithEntries)
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
            << "  <VALUE name=\"showR88.Lexameter\" val=\"1\"/>\n";

        for (int i = 0; (juce::int64) out.getDataSize() + 40 < bytes; ++i)
        {
            if (fillWithEntries)
                out << "  <VALUE name=\"k" << i << "\" val=\"1\"/>\n";
            else
                out << "  <!-- padding padding padding padding -->\n";
        }

        out << "</PROPERTIES>\n";
        file.getParentDirectory().createDirectory();
        file.replaceWithData (out.getData(), out.getDataSize());
    }
}

int main (int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::TemporaryFile folder;
    const auto home = folder.getFile();
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto settingsFile = tvk::settings::getSettingsFile();

    std::printf ("making the settings object (a new one each time), best of %d\n", runs);

    const struct { const char* what; juce::int64 bytes; bool entries; } cases[] = {
        { "100 entries", 3'000, true },
        { "256 KiB of entries (the largest file read)", tvk::settings::maxFileBytes - 64, true },
        { "256 KiB of comments (the largest file read)", tvk::settings::maxFileBytes - 64, false },
        { "50 MB of entries (not read)", 50'000'000, true },
    };

    for (const auto& c : cases)
    {
        writeSettings (settingsFile, c.bytes, c.entries);
        const auto figures = bench::timeCalls (runs, [] {}, []
        {
            std::unique_ptr<juce::PropertiesFile> file (tvk::settings::createPropertiesFile());
        });
        std::printf ("%-48s %8lld bytes  %10.2f ms\n", c.what, (long long) settingsFile.getSize(),
                     figures.best / 1000.0);
    }

    home.deleteRecursively();
    return 0;
}
