// How fast one hour of speech is checked, against sox and mpg123 on the same files.
//
//   EngineBench [cache folder, default /tmp/lexameter-bench]
//
// Makes (once, then cached) an hour of speech-like 44.1 kHz 16-bit stereo WAV with a few stretches
// of digital silence, and the same as a 192 kbps CBR MP3 (lame). Each file is checked in a child
// process of its own, so that its peak memory is its own; `sox FILE -n stats` and `mpg123 -t FILE`
// are timed the same way. Run it pinned to one core: taskset -c 0 EngineBench

#include "Analyser.h"
#include "FileCheck.h"
#include "LongSpeechFile.h"
#include "TestSignals.h"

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

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

struct RunResult
{
    bool ran = false;
    int exitCode = -1;
    double wallSeconds = 0.0;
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

void printRow (const char* file, const char* what, double seconds, double megabytes)
{
    std::printf ("%-5s %-28s %9.2f s %9.0f x real time %8.1f MB\n", file, what, seconds, fileSeconds / seconds, megabytes);
}

int runBench (const juce::File& folder, const std::string& self)
{
    folder.createDirectory();
    const auto wav = folder.getChildFile ("speech-1h-44k1-16bit-silences.wav");
    const auto mp3 = folder.getChildFile ("speech-1h-44k1-16bit-silences-192k.mp3");

    std::printf ("Preparing %s (cached) ...\n", folder.getFullPathName().toRawUTF8());
    std::fflush (stdout);
    // a 3 s stretch of digital silence ends every 10 minutes
    if (! Lexameter::test::ensureSpeechWithSilencesWav (wav, fileSeconds, 600.0, 3.0, sampleRate, 2)
        || ! ensureMp3 (wav, mp3))
    {
        std::fprintf (stderr, "Could not make the benchmark files (is lame installed?)\n");
        return 1;
    }

    struct Target { const char* name; juce::File file; std::vector<std::string> reference; const char* referenceName; double allowance; };
    const Target targets[] = {
        { "WAV", wav, { "sox", wav.getFullPathName().toStdString(), "-n", "stats" }, "sox -n stats", 1.0 },
        { "MP3", mp3, { "mpg123", "-t", "-q", mp3.getFullPathName().toStdString() }, "mpg123 -t", 1.2 },
    };

    bool allMet = true;
    for (const auto& t : targets)
    {
        const auto path = t.file.getFullPathName().toStdString();
        const auto check = run ({ self, "--check", path }, true);
        const auto analyse = run ({ self, "--analyse", path }, true);
        const auto reference = run (t.reference, false);

        if (! check.ran || check.exitCode != 0)
        {
            std::printf ("%s: the check failed (exit %d)\n%s", t.name, check.exitCode, check.output.c_str());
            allMet = false;
            continue;
        }

        const double checkSeconds = std::atof (check.output.c_str());
        double decodeSeconds = 0.0, analyseSeconds = 0.0;
        std::sscanf (analyse.output.c_str(), "%lf %lf", &decodeSeconds, &analyseSeconds);

        std::printf ("%s", check.output.substr (check.output.find ('\n') + 1).c_str());
        printRow (t.name, "checkFile", checkSeconds, check.peakMegabytes);
        printRow (t.name, "  decoding alone", decodeSeconds, analyse.peakMegabytes);
        printRow (t.name, "  analyser alone", analyseSeconds, analyse.peakMegabytes);

        if (reference.ran && reference.exitCode == 0)
        {
            printRow (t.name, t.referenceName, reference.wallSeconds, reference.peakMegabytes);
            const bool fastEnough = checkSeconds <= t.allowance * reference.wallSeconds;
            std::printf ("      target: check within %.1f x %s: %s\n", t.allowance, t.referenceName, fastEnough ? "met" : "MISSED");
            allMet = allMet && fastEnough;
        }
        else
        {
            std::printf ("      %s could not run on this file\n", t.referenceName);
        }

        const bool smallEnough = check.peakMegabytes < 64.0;
        std::printf ("      target: peak memory under 64 MB: %s\n", smallEnough ? "met" : "MISSED");
        allMet = allMet && smallEnough;
    }

    return allMet ? 0 : 2;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc == 3 && std::string (argv[1]) == "--check")
        return checkOne (juce::File (argv[2]));

    if (argc == 3 && std::string (argv[1]) == "--analyse")
        return analyseOne (juce::File (argv[2]));

    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File ("/tmp/lexameter-bench"));
    return runBench (folder, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString());
}
