// Times launches with a long command line: 11,000 paths (hard links to one short WAV, in folders
// with long names: 1.8 MB of arguments), as `Lexameter /books/*/*.wav` passes them.
//
//  - first launch: the real program, from its start until its window shows; also with three
//    names of 128 KiB (the longest the system passes) that are not UTF-8, each told on
//    standard error;
//  - second launch: the same paths while one instance runs, until the launch has handed them
//    over and ended;
//  - listing: the editor taking the paths, which the program does once its window shows (in
//    this process, without a window);
//  - with --juce-join: JUCE's joined command line for the first 2,750, 5,500 and 11,000 of the
//    arguments, which JUCE's own main builds before the program starts (tens of seconds).
//
// Needs an X server (DISPLAY, e.g. under xvfb-run) and xdotool.
//
//   LaunchBench [--juce-join] [program, default ../app/Lexameter beside this one]
//               [cache folder, default /tmp/lexameter-bench]
#include "BenchTiming.h"
#include "RunCommand.h"
#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "TestSignals.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The environment of this process, which start copies into each child with only HOME and
// XDG_RUNTIME_DIR replaced.
extern char** environ;

namespace juce
{
    // Where JUCE's main keeps the argument vector that it joins.
    extern const char* const* juce_argv;
    // timeJuceJoin sets these two so that JUCE's own joining can be timed for a chosen number of
    // arguments without a launch, and resets them to 0 and null afterwards.
    extern int juce_argc;
}

namespace
{
    using bench::Clock;
    using Lexameter::test::runCommand;

    // Paths go 100 to a folder, so 11,000 of them fill folders 000 to 109.
    constexpr int numPaths = 11000;
    // Each printed figure is the best and the median of this many runs.
    constexpr int runs = 3;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** The 11,000 paths, made in the cache folder when missing. */
    juce::StringArray makeBook (const juce::File& cache)
    {
        // The book lives in the cache folder and is only added to, so later runs reuse the folders
        // and links that earlier ones made.
        const auto book = cache.getChildFile ("launch-book");
        const auto original = book.getChildFile ("chapter.wav");

        if (! original.existsAsFile())
        {
            book.createDirectory();
            // Every path is a hard link to this one short file, so 11,000 paths take the disk
            // space of one.
            Lexameter::test::writeAudioFile (original, Lexameter::test::sine (44100.0, 0.5, 440.0, 0.1, 1));
        }

        juce::StringArray paths;
        for (int i = 0; i < numPaths; ++i)
        {
            // For i = 4321 this gives "Folder 043 with a long name…/Chapter 04321 of the
            // audiobook…", and the long names are what make the arguments add up to about 1.8 MB.
            const auto file = book.getChildFile ("Folder " + juce::String (i / 100).paddedLeft ('0', 3)
                                                 + " with a long name so that the paths of this audiobook add up quickly")
                                  .getChildFile ("Chapter " + juce::String (i).paddedLeft ('0', 5) + " of the audiobook as it was recorded.wav");
            // A link that already exists is kept; the result of link is not checked, and the path
            // is listed either way.
            if (! file.existsAsFile())
            {
                file.getParentDirectory().createDirectory();
                ::link (original.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
            }
            paths.add (file.getFullPathName());
        }
        return paths;
    }

    /** A run of the program with a home and a hand-over folder of its own. */
    class Launch
    {
    public:
        Launch (const juce::File& homeFolder, const juce::File& runtimeFolder)
            : home (homeFolder), runtime (runtimeFolder)
        {
        }

        // Kills and reaps the child only if it started and waitForExit has not already reaped it,
        // so no instance outlives its run.
        ~Launch()
        {
            if (pid > 0 && ! ended)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }

        bool start (const std::string& program, const std::vector<std::string>& arguments)
        {
            // argv[0] is the program path itself, which posix_spawn also uses as the file to run,
            // without a PATH search.
            std::vector<std::string> args { program }, env;
            args.insert (args.end(), arguments.begin(), arguments.end());

            // The inherited HOME and XDG_RUNTIME_DIR are dropped so that the two set below are the
            // only ones the child sees.
            for (auto** e = environ; *e != nullptr; ++e)
            {
                const std::string entry (*e);
                if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_RUNTIME_DIR=", 0) != 0)
                    env.push_back (entry);
            }
            // All runs share one home inside the temporary folder, while the runtime folder passed
            // in decides which instances share a hand-over folder.
            env.push_back ("HOME=" + home.getFullPathName().toStdString());
            env.push_back ("XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString());

            // These pointers point into args and env, which stay alive until start returns, after
            // posix_spawn has used them.
            std::vector<char*> argv, envp;
            for (auto& a : args) argv.push_back (a.data());
            argv.push_back (nullptr);
            for (auto& e : env) envp.push_back (e.data());
            envp.push_back (nullptr);

            // The child's standard error goes to /dev/null, so what the program reports there,
            // such as the three names that are not UTF-8, stays out of the bench's output.
            posix_spawn_file_actions_t actions;
            ::posix_spawn_file_actions_init (&actions);
            ::posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
            // pid is only set when the spawn succeeds; it otherwise stays -1 and the destructor
            // does nothing.
            const bool started = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
            ::posix_spawn_file_actions_destroy (&actions);
            return started;
        }

        /** True once a window of this process shows, polled every 10 ms until timeoutSeconds. */
        bool waitForWindow (double timeoutSeconds) const
        {
            const auto start = Clock::now();
            // Lists the visible windows of this pid whose name is exactly "Lexameter"; any output
            // at all means at least one window shows.
            const auto command = "xdotool search --all --onlyvisible --pid " + std::to_string (pid)
                               + " --name '^Lexameter$' 2>/dev/null";
            while (secondsSince (start) < timeoutSeconds)
            {
                if (! runCommand (command).empty())
                    return true;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            return false;
        }

        int countWindows() const
        {
            // Unlike waitForWindow, this matches every process's windows, one id per line, so it
            // counts instances as well as windows.
            const auto output = runCommand ("xdotool search --all --onlyvisible --name '^Lexameter$' 2>/dev/null");
            return (int) std::count (output.begin(), output.end(), '\n');
        }

        /** The exit status once the process has ended within timeoutSeconds, or -1. */
        int waitForExit (double timeoutSeconds)
        {
            const auto start = Clock::now();
            while (secondsSince (start) < timeoutSeconds)
            {
                int status = 0;
                // WNOHANG lets the loop poll every 2 ms; waitpid returns pid only once the child
                // has ended and been reaped.
                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    ended = true;
                    // A child ended by a signal reports 128 plus its number, as a shell does, so a
                    // SIGKILL reads as 137 and never as 0.
                    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            // On a timeout ended stays false, so the destructor still kills the child.
            return -1;
        }

    private:
        juce::File home, runtime;
        pid_t pid = -1;
        bool ended = false;
    };

    // Each run gets its own folder, mode 0700; first launches use numbers 0 to 2 and second
    // launches 100 to 102, which keeps them apart.
    juce::File makeRuntimeFolder (const juce::File& parent, int run)
    {
        const auto folder = parent.getChildFile ("runtime " + juce::String (run));
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        return folder;
    }

    // Takes the figures by value so it can sort its own copy; with three runs the median is the
    // middle one, at index 1.
    void printFigures (const char* what, std::vector<double> seconds)
    {
        if (seconds.empty())
        {
            std::printf ("%-58s failed\n", what);
            return;
        }
        std::sort (seconds.begin(), seconds.end());
        std::printf ("%-58s best %7.3f s   median %7.3f s\n", what, seconds.front(), seconds[seconds.size() / 2]);
    }

    void timeFirstLaunch (const char* what, const std::string& program, const std::vector<std::string>& arguments,
                          const juce::File& temp)
    {
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run)
        {
            Launch launch (temp.getChildFile ("home"), makeRuntimeFolder (temp, run));
            const auto start = Clock::now();
            // Any failed start or missing window prints "failed" and drops the runs already timed;
            // each Launch is killed when its iteration ends, so every run is a real first launch.
            if (! launch.start (program, arguments) || ! launch.waitForWindow (120.0))
                return printFigures (what, {});
            seconds.push_back (secondsSince (start));
        }
        printFigures (what, seconds);
    }

    void timeSecondLaunch (const std::string& program, const std::vector<std::string>& paths, const juce::File& temp)
    {
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run)
        {
            const auto runtime = makeRuntimeFolder (temp, 100 + run);
            Launch first (temp.getChildFile ("home"), runtime);
            // The running instance is opened with one path and must show its window before the
            // second launch is timed.
            if (! first.start (program, { paths.front() }) || ! first.waitForWindow (60.0))
                return printFigures ("second launch, until handed over and ended", {});

            Launch second (temp.getChildFile ("home"), runtime);
            const auto start = Clock::now();
            // The second launch counts only if it exits with status 0 within 120 s, having handed
            // its paths to the first.
            if (! second.start (program, paths) || second.waitForExit (120.0) != 0)
            {
                // On failure the window count shows whether the second launch opened its own
                // window instead of handing over.
                std::printf ("second launch: not ended after %.0f s, %d windows\n", secondsSince (start), first.countWindows());
                return;
            }
            seconds.push_back (secondsSince (start));

            // A pause before counting, so that a window the hand-over might open has time to show;
            // more than one window means the paths were not handed over.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            if (first.countWindows() != 1)
                std::printf ("  run %d: %d windows after the hand-over\n", run + 1, first.countWindows());
        }
        printFigures ("second launch, until handed over and ended", seconds);
    }

    void timeListing (const juce::StringArray& paths)
    {
        LexameterProcessor processor;
        // The editor is made without being shown, as the header describes, and its result is cast
        // to LexameterEditor.
        std::unique_ptr<LexameterEditor> editor (static_cast<LexameterEditor*> (processor.createEditor()));

        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run)
        {
            // Clearing the batch before each run makes every addFiles list all 11,000 paths from
            // empty, and the clear after the loop leaves the processor empty.
            processor.fileBatch.clear();
            const auto start = Clock::now();
            editor->addFiles (paths);
            seconds.push_back (secondsSince (start));
        }
        printFigures ("editor listing the paths (in process)", seconds);
        processor.fileBatch.clear();
    }

    void timeJuceJoin (const juce::StringArray& paths)
    {
        // bytes holds the strings that argv points into, so it must outlive every call below;
        // "Lexameter" takes the place of argv[0].
        std::vector<std::string> bytes { "Lexameter" };
        for (const auto& p : paths)
            bytes.push_back (p.toStdString());
        std::vector<const char*> argv;
        for (const auto& b : bytes)
            argv.push_back (b.c_str());

        // Times 2,750, 5,500 and 11,000 paths, to show how the time grows with the count.
        for (const auto count : { numPaths / 4, numPaths / 2, numPaths })
        {
            // The count includes argv[0], which JUCE leaves out of the joined parameters.
            juce::juce_argc = count + 1;
            juce::juce_argv = argv.data();
            const auto start = Clock::now();
            const auto joined = juce::JUCEApplicationBase::getCommandLineParameters();
            const auto elapsed = secondsSince (start);
            std::printf ("JUCE's joined command line, %5d arguments (%4.2f MB): %8.3f s\n", count,
                         (double) joined.getNumBytesAsUTF8() / 1.0e6, elapsed);
        }
        juce::juce_argc = 0;
        juce::juce_argv = nullptr;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    bool juceJoin = false;
    std::vector<std::string> positional;
    // --juce-join may appear anywhere; the other arguments are taken in order as the program and
    // then the cache folder.
    for (int i = 1; i < argc; ++i)
    {
        if (std::string (argv[i]) == "--juce-join")
            juceJoin = true;
        else
            positional.push_back (argv[i]);
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // By default the program is app/Lexameter beside the folder holding this bench, that is
    // ../app/Lexameter.
    const auto program = positional.size() > 0 ? positional[0]
                                               : self.getParentDirectory().getSiblingFile ("app/Lexameter").getFullPathName().toStdString();
    const juce::File cache (positional.size() > 1 ? positional[1] : "/tmp/lexameter-bench");
    cache.createDirectory();

    // Each path counts with its terminating NUL, as the system counts the space for arguments.
    const auto paths = makeBook (cache);
    std::vector<std::string> arguments;
    size_t argumentBytes = 0;
    for (const auto& p : paths)
    {
        arguments.push_back (p.toStdString());
        argumentBytes += arguments.back().size() + 1;
    }
    std::printf ("%d paths, %.2f MB of arguments; program %s\n", paths.size(), (double) argumentBytes / 1.0e6, program.c_str());

    // The temporary file only supplies a unique name, which is used as a folder and deleted
    // recursively before main returns.
    const juce::TemporaryFile tempName;
    const auto temp = tempName.getFile();
    temp.createDirectory();

    // Without a display or a program only the launches are skipped; the listing is still timed.
    if (std::getenv ("DISPLAY") == nullptr || ! juce::File (program).existsAsFile())
    {
        std::printf ("no X server (DISPLAY) or no program: launches not timed\n");
    }
    else
    {
        timeFirstLaunch ("first launch, until the window shows", program, arguments, temp);
        // 128 KiB less one byte of 0xff, plus the terminating NUL, makes each argument the longest
        // one the system passes, and 0xff is never valid in UTF-8.
        timeFirstLaunch ("first launch, 3 names of 128 KiB not UTF-8", program,
                         std::vector<std::string> (3, std::string (128 * 1024 - 1, '\xff')), temp);
        timeSecondLaunch (program, arguments, temp);
    }

    timeListing (paths);

    if (juceJoin)
        timeJuceJoin (paths);

    temp.deleteRecursively();
    return 0;
}
