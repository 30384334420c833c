#pragma once

#include "AudioFileSearch.h"
#include "StrictUtf8.h"

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** The program's arguments as the system passed them (argv without the program's name), each
    taken whole. Those that are strict UTF-8 come back in order; each one that is not cannot be
    held as text, so it is left out and described, bytes escaped, in notUtf8. */
juce::StringArray readArguments (int argc, const char* const* argv, juce::StringArray& notUtf8);

/** The arguments that name something to open, in order: absolute paths (beginning with a slash)
    where something exists. */
juce::StringArray getPathsFromArguments (const juce::StringArray& arguments);

} // namespace Lexameter
