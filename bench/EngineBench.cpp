// How fast an hour of audio is checked, against sox and mpg123 on the same files, for materials
// on which the true-peak bounds settle most frames and for those on which they settle few.
//
//   EngineBench [cache folder, default /tmp/lexameter-bench] [runs, default 3] [plain|sse2|avx]
//
// The last argument chooses the true-peak filter's instructions (default: the widest this machine runs).
// Makes (once, then cached) an hour each of 44.1 kHz 16-bit stereo WAV: speech-like noise bursts
// with a few stretches of digital silence (also as a 192 kbps CBR MP3, with lame), synthesized
// speech through mastering (espeak-ng and sox; left out when they are missing), digital silence,
// uniform white noise at −25 dB RMS, and dense full-band noise (every sample between −6 and
// −1 dBFS). Each file is checked in a child process of its own, so that its peak memory is its
// own; `sox FILE -n stats` and `mpg123 -t FILE` are timed the same way, in turn with the check.
// Run it pinned to one core: taskset -c 0 EngineBench

#include "Analyser.h"
#include "FileCheck.h"
#include "TruePeakDetector.h"
#include "LongNoiseFile.h"
#include "LongSpeechFile.h"
#include "TestSignals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr double fileSeconds = 3600.0;
constexpr double sampleRate = 44100.0;

/** The vector set named on the command line ("plain", "sse2" or "avx"), or the widest this machine runs. */
Lexameter::TruePeakDetector::VectorSet parseVectorSet (const std::string& name)
{
    using VectorSet = Lexameter::TruePeakDetector::VectorSet;
    return name == "plain" ? VectorSet::plain : name == "sse2" ? VectorSet::sse2 : name == "avx" ? VectorSet::avx
                                                                               : Lexameter::TruePeakKernels::getWidest();
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

struct RunResult
{
    bool ran = false;
    int exitCode = -1;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;    // user and system time of the child
    double peakMegabytes = 0.0;
    std::string output;     // the child's standard output
};

/** Runs a program with its output captured (or discarded) and returns its time and peak memory. */
RunResult run (const std::vector<std::string>& args, bool captureOutput)
{
    RunResult result;
    int pipeEnds[2] = { -1, -1 };
    if (captureOutput && pipe (pipeEnds) != 0)
        return result;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;

    if (pid == 0)
    {
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (captureOutput ? pipeEnds[1] : devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        if (captureOutput)
        {
            close (pipeEnds[0]);
            close (pipeEnds[1]);
        }

        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        execvp (argv[0], argv.data());
        _exit (127);
    }

    if (captureOutput)
    {
        close (pipeEnds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
            result.output.append (buffer, (size_t) n);
        close (pipeEnds[0]);
    }

    int status = 0;
    rusage usage {};
    if (wait4 (pid, &status, 0, &usage) != pid)
        return result;

    result.wallSeconds = secondsSince (start);
    result.ran = WIFEXITED (status) && WEXITSTATUS (status) != 127;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.peakMegabytes = (double) usage.ru_maxrss / 1024.0;
    result.cpuSeconds = (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                      + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
    return result;
}

/** Child mode: checks one file the way the program does and prints the seconds it took. */
int checkOne (const juce::File& file)
{
    const auto start = std::chrono::steady_clock::now();
    const auto result = Lexameter::checkFile (file, [] (float) { return true; });
    const double seconds = secondsSince (start);

    const auto& m = result.measurement;
    std::printf ("%.3f\n", seconds);
    std::printf ("  %s: %.1f s, rms %.2f dB, peak %.2f dBFS, true peak %.2f dB, noise %.2f dB%s, head %.2f s, tail %.2f s, gaps %.2f s%s\n",
                 file.getFileName().toRawUTF8(), (double) m.seconds, (double) m.rms, (double) m.peak, (double) m.truePeak,
                 (double) m.noise, m.noiseGated ? " (masked)" : "", (double) m.head, (double) m.tail, (double) m.gapSilence,
                 result.error.isEmpty() ? "" : (" ERROR " + result.error).toRawUTF8());
    return result.error.isEmpty() ? 0 : 1;
}

/** Child mode: decodes one file into memory block by block and times the analyser apart from decoding. */
int analyseOne (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (Lexameter::createReaderFor (file, true));
    if (reader == nullptr)
        return 1;

    constexpr int blockFrames = 16384;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, blockFrames);
    Lexameter::Analyser analyser;
    analyser.prepare (reader->sampleRate);
    const int channels = juce::jmin (2, (int) reader->numChannels);

    double decodeSeconds = 0.0, analyseSeconds = 0.0;
    for (juce::int64 position = 0; position < reader->lengthInSamples;)
    {
        const int n = (int) juce::jmin<juce::int64> (blockFrames, reader->lengthInSamples - position);
        auto t = std::chrono::steady_clock::now();
        reader->read (&buffer, 0, n, position, true, true);
        decodeSeconds += secondsSince (t);

        t = std::chrono::steady_clock::now();
        analyser.process (buffer.getReadPointer (0), buffer.getReadPointer (channels - 1), n, channels);
        analyseSeconds += secondsSince (t);
        position += n;
    }

    std::printf ("%.3f %.3f\n", decodeSeconds, analyseSeconds);
    return 0;
}

bool ensureMp3 (const juce::File& wav, const juce::File& mp3)
{
    if (mp3.existsAsFile() && mp3.getLastModificationTime() >= wav.getLastModificationTime())
        return true;

    const auto partial = mp3.getSiblingFile (mp3.getFileName() + ".partial.mp3");
    return Lexameter::test::encodeMp3 (wav, partial, "-b 192 --cbr") && partial.moveFileTo (mp3);
}

/** Runs a shell command line; true when it ends with status 0. */
bool shell (const std::string& commandLine)
{
    const auto result = run ({ "sh", "-c", commandLine }, false);
    return result.ran && result.exitCode == 0;
}

std::string quoted (const juce::File& file)
{
    return "'" + file.getFullPathName().replace ("'", "'\\''").toStdString() + "'";
}

/** A narrator's chapter from a speech synthesizer: the sentences spoken again and again for an
    hour, lightly compressed, stereo with the right channel a little quieter, room tone mixed in
    under and between the sentences, then normalised to a peak of −1 dBFS. Needs espeak-ng and sox. */
bool ensureSynthesizedSpeech (const juce::File& wav)
{
    if (Lexameter::test::isWavOfShape (wav, fileSeconds, sampleRate, 2))
        return true;

    const auto text = wav.getSiblingFile ("synthesized-speech.txt");
    const auto spoken = wav.getSiblingFile ("synthesized-speech-22k.wav");
    const auto voice = wav.getSiblingFile ("synthesized-speech-voice.wav");
    const auto partial = wav.getSiblingFile (wav.getFileName() + ".partial.wav");

    text.replaceWithText (
        "Chapter seven. The harbour at dawn.\n"
        "The fog had not yet lifted when Margaret walked down to the water, her coat buttoned to the chin.\n"
        "Fishing boats rocked against the pier, their ropes creaking in a slow and patient rhythm.\n"
        "She counted them twice, as her father used to, and found one missing.\n"
        "Was it the Morning Star, or the little blue boat that nobody ever seemed to own?\n"
        "A gull shrieked overhead. Somewhere behind the warehouses a radio was playing an old dance tune.\n"
        "She remembered the summer she had learned to row, the blisters, the laughter, the sudden storm.\n"
        "Nothing in this town ever changed, people said, and yet everything had.\n"
        "The bakery on the corner was a phone shop now. The church bell rang at the wrong hours.\n"
        "Thomas was waiting by the harbour master's hut, stamping his feet against the cold.\n"
        "You're late, he said, though he smiled as he said it.\n"
        "I'm exactly on time, she answered. You're early. There's a difference.\n"
        "They walked together along the sea wall, past the lobster pots and the rusted anchor.\n"
        "Forty two years, Thomas said quietly. Forty two years since the lifeboat went out.\n"
        "She did not reply at once. The tide was turning; she could hear it in the shingle.\n"
        "Then she took the letter from her pocket and held it out to him, unopened.\n");

    return shell ("espeak-ng -v en-gb -s 160 -w " + quoted (spoken) + " -f " + quoted (text))
        && shell ("sox " + quoted (spoken) + " -b 16 " + quoted (voice)
                  + " rate -v 44100 gain -n -6 compand 0.01,0.3 6:-70,-60,-30,-18,0,-8 -4 -90 0.05"
                  + " remix 1 1v0.94 repeat 60 trim 0 " + std::to_string ((int) fileSeconds))
        && shell ("sox -m " + quoted (voice) + " \"|sox -n -r 44100 -c 2 -b 16 -p synth " + std::to_string ((int) fileSeconds)
                  + " pinknoise vol 0.0008\" -b 16 " + quoted (partial) + " norm -1")
        && partial.moveFileTo (wav) && spoken.deleteFile() && voice.deleteFile();
}

/** One material checked against a reference program on the same file, best of a few runs each,
    taken in turn so that a busy moment weighs on both. The ratio is taken from processor time
    (user and system), which a busy machine disturbs less than the time on the clock. */
bool compare (const char* name, const juce::File& file, const std::vector<std::string>& reference, const char* referenceName,
              double allowance, int runs, const std::string& self, const std::string& vectors)
{
    const auto path = file.getFullPathName().toStdString();
    RunResult check, reference1;
    double checkWall = 1.0e9, checkCpu = 1.0e9, referenceWall = 1.0e9, referenceCpu = 1.0e9;
    bool referenceRan = true;

    for (int i = 0; i < runs; ++i)
    {
        check = run ({ self, "--check", path, vectors }, true);
        if (! check.ran || check.exitCode != 0)
        {
            std::printf ("%s: the check failed (exit %d)\n%s", name, check.exitCode, check.output.c_str());
            return false;
        }
        checkWall = std::min (checkWall, check.wallSeconds);
        checkCpu = std::min (checkCpu, check.cpuSeconds);

        const auto r = run (reference, false);
        referenceRan = referenceRan && r.ran && r.exitCode == 0;
        if (referenceRan)
        {
            referenceWall = std::min (referenceWall, r.wallSeconds);
            referenceCpu = std::min (referenceCpu, r.cpuSeconds);
            reference1 = r;
        }
    }
    const auto analyse = run ({ self, "--analyse", path, vectors }, true);

    double decodeSeconds = 0.0, analyseSeconds = 0.0;
    std::sscanf (analyse.output.c_str(), "%lf %lf", &decodeSeconds, &analyseSeconds);

    std::printf ("%s\n%s", name, check.output.substr (check.output.find ('\n') + 1).c_str());
    std::printf ("  %-24s %9s %9s %14s %9s\n", "", "cpu", "clock", "real time", "memory");
    const auto row = [] (const char* what, double cpu, double wall, double megabytes)
    {
        std::printf ("  %-24s %7.2f s %7.2f s %12.0f x %6.1f MB\n", what, cpu, wall, fileSeconds / wall, megabytes);
    };
    row ("check, whole program", checkCpu, checkWall, check.peakMegabytes);
    std::printf ("  %-24s %9s %7.2f s\n  %-24s %9s %7.2f s\n", "  decoding alone", "", decodeSeconds, "  analyser alone", "", analyseSeconds);

    bool met = check.peakMegabytes < 64.0;
    if (referenceRan)
    {
        row (referenceName, referenceCpu, referenceWall, reference1.peakMegabytes);
        const double ratio = checkCpu / referenceCpu;
        met = met && ratio <= allowance;
        std::printf ("  ratio %.2f x %s (%.2f x by the clock; target %.1f x, peak memory under 64 MB): %s\n\n", ratio,
                     referenceName, checkWall / referenceWall, allowance, met ? "met" : "MISSED");
    }
    else
    {
        std::printf ("  %s could not run on this file\n\n", referenceName);
    }
    return met;
}

int runBench (const juce::File& folder, const std::string& self, int runs, const std::string& vectors)
{
    using Lexameter::test::LongNoise;
    folder.createDirectory();
    const auto wav = folder.getChildFile ("speech-1h-44k1-16bit-silences.wav");
    const auto mp3 = folder.getChildFile ("speech-1h-44k1-16bit-silences-192k.mp3");
    const auto synthesized = folder.getChildFile ("synthesized-speech-1h-44k1-16bit.wav");
    const auto silence = folder.getChildFile ("digital-silence-1h-44k1-16bit.wav");
    const auto white = folder.getChildFile ("white-noise-25db-1h-44k1-16bit.wav");
    const auto dense = folder.getChildFile ("dense-noise-1h-44k1-16bit.wav");

    std::printf ("Preparing %s (cached) ...\n", folder.getFullPathName().toRawUTF8());
    std::fflush (stdout);
    // a 3 s stretch of digital silence ends every 10 minutes
    if (! Lexameter::test::ensureSpeechWithSilencesWav (wav, fileSeconds, 600.0, 3.0, sampleRate, 2)
        || ! ensureMp3 (wav, mp3)
        || ! Lexameter::test::ensureLongNoiseWav (silence, LongNoise::silence, fileSeconds, sampleRate, 2)
        || ! Lexameter::test::ensureLongNoiseWav (white, LongNoise::white, fileSeconds, sampleRate, 2)
        || ! Lexameter::test::ensureLongNoiseWav (dense, LongNoise::dense, fileSeconds, sampleRate, 2))
    {
        std::fprintf (stderr, "Could not make the benchmark files (is lame installed?)\n");
        return 1;
    }

    const bool haveSynthesized = ensureSynthesizedSpeech (synthesized);
    if (! haveSynthesized)
        std::printf ("(no synthesized speech: espeak-ng and sox are needed)\n");

    const auto soxStats = [] (const juce::File& f) { return std::vector<std::string> { "sox", f.getFullPathName().toStdString(), "-n", "stats" }; };

    struct Target { const char* name; juce::File file; std::vector<std::string> reference; const char* referenceName; double allowance; };
    std::vector<Target> targets {
        { "WAV, speech-like", wav, soxStats (wav), "sox -n stats", 1.0 },
        { "WAV, digital silence", silence, soxStats (silence), "sox -n stats", 1.0 },
        { "WAV, white noise at -25 dB RMS", white, soxStats (white), "sox -n stats", 1.0 },
        { "WAV, dense full-band noise", dense, soxStats (dense), "sox -n stats", 1.0 },
        { "MP3 192 kbps, speech-like", mp3, { "mpg123", "-t", "-q", mp3.getFullPathName().toStdString() }, "mpg123 -t", 1.2 },
    };
    if (haveSynthesized)
        targets.insert (targets.begin() + 1, { "WAV, synthesized speech, mastered", synthesized, soxStats (synthesized), "sox -n stats", 1.0 });

    using VectorSet = Lexameter::TruePeakDetector::VectorSet;
    const auto set = parseVectorSet (vectors);
    std::printf ("One hour of each, 44.1 kHz 16-bit stereo; best of %d runs, taken in turn; true-peak filter on %s.\n\n", runs,
                 set == VectorSet::avx ? "AVX" : set == VectorSet::sse2 ? "SSE2" : "plain C++");
    std::fflush (stdout);
    bool allMet = true;
    for (const auto& t : targets)
    {
        allMet = compare (t.name, t.file, t.reference, t.referenceName, t.allowance, runs, self, vectors) && allMet;
        std::fflush (stdout);
    }

    return allMet ? 0 : 2;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc >= 3 && (std::string (argv[1]) == "--check" || std::string (argv[1]) == "--analyse"))
    {
        Lexameter::TruePeakDetector::setDefaultVectorSet (parseVectorSet (argc > 3 ? argv[3] : ""));
        return std::string (argv[1]) == "--check" ? checkOne (juce::File (argv[2])) : analyseOne (juce::File (argv[2]));
    }

    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File ("/tmp/lexameter-bench"));
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 3;
    const std::string vectors = argc > 3 ? argv[3] : "";
    return runBench (folder, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
                     runs, vectors);
}
