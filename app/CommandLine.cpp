#include "CommandLine.h"

namespace Lexameter
{

static const char* const audioExtensions = "wav;mp3;aif;aiff;flac";

juce::StringArray getPathsFromCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \n\r\t", "\"");

    juce::StringArray paths;
    for (auto token : tokens)
    {
        token = token.trim().unquoted();
        if (token.isNotEmpty() && juce::File::isAbsolutePath (token) && juce::File (token).exists())
            paths.add (token);
    }
    return paths;
}

juce::StringArray findAudioFiles (const juce::StringArray& paths)
{
    const auto hasAudioExtension = [] (const juce::File& f)
    {
        return f.hasFileExtension (audioExtensions);
    };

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
