#include "CommandLine.h"

namespace Lexameter
{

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

} // namespace Lexameter
