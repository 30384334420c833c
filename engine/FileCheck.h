#pragma once

#include "FileInfo.h"
#include "Measurement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace Lexameter
{

/** Everything known about one checked file. */
struct FileResult
{
    FileInfo info;
    Measurement measurement;            // kind exported, finished; the default one when unread
    std::shared_ptr<History> history;   // empty when the file was not read
    juce::String error;                 // empty when read, else "Couldn't read this file."
};

/** The readable formats, made once by the first thread that asks: WAV, AIFF, FLAC, MP3. */
juce::OwnedArray<juce::AudioFormat>& getAudioFormats();

/** A reader for the file that the caller owns, or nullptr. For MP3 files our decoder is
    tried first and JUCE's own MP3 reader only when allowMp3Fallback is true; neither is tried
    when the frame scan finds the file's bytes to be something other than mostly MP3 frames. */
juce::AudioFormatReader* createReaderFor (const juce::File& file, bool allowMp3Fallback);

/** Reads and measures one file; call on a worker thread. progress gets the fraction read
    after every block and stops the check by returning false (the result is then empty). Only
    the audio the decoder delivers is measured, however long the header says the file is; a file
    that delivers none is unreadable. */
FileResult checkFile (const juce::File& file, std::function<bool (float)> progress);

} // namespace Lexameter
