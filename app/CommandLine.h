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

/** The folder this process runs in, named as the shell names it ($PWD when that leads to the
    same folder, as `pwd` prints it), or an empty string when it cannot be found or its name is not
    strict UTF-8. */
juce::String getWorkingFolder();

/** The absolute path of what the system opens for the argument when the working folder is the
    one given: without "." and ".." components or repeated slashes, each other name as given. As
    the system does, ".." leads to the parent of the folder that the path before it really is
    (links followed), and "." or a trailing slash needs a folder before it. Empty when there is no
    such path: an empty argument, a relative one without an absolute working folder, or "..", "."
    or "/" after something that is not a folder. A leading "~" is an ordinary name. */
juce::String resolvePath (const juce::String& argument, const juce::String& workingFolder);

/** The arguments resolved against the working folder, in order, where something exists; each
    of the others is added, as given, to missing. */
juce::StringArray resolveArguments (const juce::StringArray& arguments, const juce::String& workingFolder,
                                    juce::StringArray& missing);

/** The name as printable text for a message: C0 and C1 control characters, DEL, backslash and
    double quote written as \xNN (their UTF-8 bytes), everything else as it is. */
juce::String describeName (const juce::String& name);

} // namespace Lexameter
