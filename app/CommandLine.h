#pragma once

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** The paths of a command line that the program opens: tokens split at blanks, tabs and line
    breaks (double quotes group), kept when absolute and something exists there. */
juce::StringArray getPathsFromCommandLine (const juce::String& commandLine);

/** The audio files to check for the given paths: folders searched through all their
    sub-folders for wav, mp3, aif, aiff and flac files whose names do not begin with a dot,
    files taken as named when their extension is one of these; sorted in natural order. */
juce::StringArray findAudioFiles (const juce::StringArray& paths);

} // namespace Lexameter
