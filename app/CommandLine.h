#pragma once

#include "AudioFileSearch.h"

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** The paths of a command line that the program opens: tokens split at blanks, tabs and line
    breaks (double quotes group), kept when absolute and something exists there. */
juce::StringArray getPathsFromCommandLine (const juce::String& commandLine);

} // namespace Lexameter
