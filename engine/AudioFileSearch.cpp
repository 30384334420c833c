#include "AudioFileSearch.h"

#include <algorithm>

namespace Lexameter
{

bool hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;mp3;aif;aiff;flac");
}

juce::StringArray findAudioFiles (const juce::StringArray& paths)
{
    juce::StringArray files;
    for (const auto& path : paths)
    {
        const juce::File f (path);
        if (f.isDirectory())
        {
            for (const auto& entry : juce::RangedDirectoryIterator (f, true, "*", juce::File::findFiles))
            {
                const auto found = entry.getFile();
                if (hasAudioExtension (found) && ! found.getFileName().startsWithChar ('.'))
                    files.add (found.getFullPathName());
            }
        }
        else if (hasAudioExtension (f))
        {
            files.add (f.getFullPathName());
        }
    }

    std::sort (files.begin(), files.end(), [] (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b, false) < 0;
    });
    return files;
}

} // namespace Lexameter
