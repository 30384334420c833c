#pragma once

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** The extensions the checker reads, without their dots, separated by semicolons. */
constexpr const char* audioExtensions = "wav;mp3;aif;aiff;flac";

/** True for the extensions the checker reads: wav, mp3, aif, aiff and flac, in any letter case. */
bool hasAudioExtension (const juce::File& file);

/** The same test on a path's bytes: true when they end in a dot and one of the audio extensions,
    in any ASCII letter case. Any thread. */
bool hasAudioExtension (const char* path, size_t size);

/** The audio files to check for the given paths: folders searched through all their
    sub-folders (hidden ones too, each real folder once however many links lead to it) for
    wav, mp3, aif, aiff and flac files whose names do not begin with a dot, files taken as named
    when their extension is one of these. Files are taken on their names and never opened.
    Sorted in natural order, ignoring case. Message thread or any other. */
juce::StringArray findAudioFiles (const juce::StringArray& paths);

} // namespace Lexameter
