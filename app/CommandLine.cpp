#include "CommandLine.h"
#include "StrictUtf8.h"

#include <cstring>

namespace Lexameter
{

juce::StringArray readArguments (int argc, const char* const* argv, juce::StringArray& notUtf8)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc && argv != nullptr; ++i)
    {
        if (argv[i] == nullptr)
            break;

        const auto size = std::strlen (argv[i]);

        if (isStrictUtf8 (argv[i], size))
            arguments.add (juce::String::fromUTF8 (argv[i], (int) size));
        else
            notUtf8.add (describeBytes (argv[i], size));
    }

    return arguments;
}

juce::StringArray getPathsFromArguments (const juce::StringArray& arguments)
{
    juce::StringArray paths;

    // Only a leading slash makes a path absolute: juce::File would read "~" as the home folder,
    // which is not the file the argument names.
    for (const auto& argument : arguments)
        if (argument.startsWithChar ('/') && juce::File (argument).exists())
            paths.add (argument);

    return paths;
}

} // namespace Lexameter
