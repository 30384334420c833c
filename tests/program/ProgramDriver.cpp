/*
 * Runs the built program and an X desktop for the program tests. ProgramRun starts the program
 * with posix_spawn under its own home and runtime folders, optionally in a working folder and with
 * standard error sent to a file, then polls for its exit and finds its windows through xdotool.
 * Desktop starts an Xvfb server on a display number the server picks, then an openbox window
 * manager, and points DISPLAY at that server until it is destroyed. The free helpers read window
 * geometry, click, press keys, read the clipboard, capture window pixels through a tools program,
 * and click the report's buttons until the copied text is wanted.
 */
#include "ProgramDriver.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Lexameter::test
{

ProgramRun::ProgramRun (const juce::File& homeFolder, const juce::File& runtime)
    : home (homeFolder), runtimeFolder (runtime)
{
    home.createDirectory();
    runtimeFolder.createDirectory();
    // The XDG base directory rules expect the runtime folder to be readable by its owner alone,
    // hence 0700.
    runtimeFolder.setExecutePermission (true);
    ::chmod (runtimeFolder.getFullPathName().toRawUTF8(), 0700);
}

ProgramRun::~ProgramRun()
{
    // Only a child that was started and not yet reaped is killed; the blocking waitpid reaps it so
    // no zombie is left.
    if (pid > 0 && ! ended)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool ProgramRun::start (const std::vector<std::string>& arguments)
{
    std::vector<std::string> args { LEXAMETER_PROGRAM };
    args.insert (args.end(), arguments.begin(), arguments.end());

    std::vector<std::string> env;
    // rfind with position 0 is a starts-with test: HOME and XDG_RUNTIME_DIR are dropped to be
    // replaced below, and XDG_CONFIG_HOME is dropped without a replacement, so the program's
    // settings follow the new HOME.
    for (auto** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_RUNTIME_DIR=", 0) != 0
             && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back (entry);
    }
    env.push_back ("HOME=" + home.getFullPathName().toStdString());
    env.push_back ("XDG_RUNTIME_DIR=" + runtimeFolder.getFullPathName().toStdString());

    // PWD is swapped along with the chdir below, so a child reading PWD sees the folder it was
    // started in rather than the test's own.
    if (workingFolder != juce::File())
    {
        env.erase (std::remove_if (env.begin(), env.end(), [] (const std::string& e) { return e.rfind ("PWD=", 0) == 0; }),
                   env.end());
        env.push_back ("PWD=" + workingFolder.getFullPathName().toStdString());
    }

    // These pointers point into the strings of args and env, which stay alive until posix_spawn
    // has returned.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : env) envp.push_back (e.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    // The open happens in the child, so each start truncates the file and the test's own standard
    // error is untouched.
    if (standardError != juce::File())
        ::posix_spawn_file_actions_addopen (&actions, 2, standardError.getFullPathName().toRawUTF8(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (workingFolder != juce::File())
        ::posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    const bool started = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    ::posix_spawn_file_actions_destroy (&actions);
    return started;
}

// Polls every 20 ms; a normal exit gives its code, a signal gives 128 plus its number as shells
// do, e.g. SIGKILL (9) gives 137. With a timeout of 0 the check can still run twice, about 20 ms
// apart, before giving up.
bool ProgramRun::waitForExit (int timeoutMs, int& exitStatus)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (pid > 0 && ! ended)
    {
        int status = 0;
        const auto result = ::waitpid (pid, &status, WNOHANG);
        if (result == pid)
        {
            ended = true;
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return true;
        }
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // Reached when the child was already reaped (true, exitStatus left as it was) or never started
    // (false).
    return ended;
}

// Reaps the child when it has exited, so a later waitForExit returns true without setting its
// status.
bool ProgramRun::isRunning()
{
    int status = 0;
    return pid > 0 && ! ended && ! waitForExit (0, status);
}

std::vector<std::string> ProgramRun::findWindows() const
{
    // Only visible windows of this pid whose whole title is exactly "Lexameter" are listed; blank
    // lines in the output are skipped.
    const auto output = runCommand ("xdotool search --all --onlyvisible --pid " + std::to_string (pid)
                                    + " --name '^Lexameter$' 2>/dev/null");
    std::vector<std::string> ids;
    juce::StringArray lines;
    lines.addLines (juce::String (output));
    for (auto& line : lines)
        if (line.trim().isNotEmpty())
            ids.push_back (line.trim().toStdString());
    return ids;
}

std::string ProgramRun::waitForWindow (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        // A window is mapped first, then sized and placed: wait until two looks agree.
        const auto windows = findWindows();
        if (! windows.empty())
        {
            const auto first = getWindowGeometry (windows.front());
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            // Each round takes at least 200 ms; a width of 128 or less is taken as the window not
            // yet sized.
            if (first.getWidth() > 128 && getWindowGeometry (windows.front()) == first)
                return windows.front();
        }
        if (juce::Time::getMillisecondCounter() > deadline)
            return {};
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

juce::Rectangle<int> getWindowGeometry (const std::string& windowId)
{
    const auto output = juce::String (runCommand ("xdotool getwindowgeometry --shell " + windowId));
    const auto value = [&output] (const char* name)
    {
        // A key missing from the output gives an empty string and so 0, which makes a failed query
        // an empty rectangle at the origin.
        return output.fromFirstOccurrenceOf (juce::String (name) + "=", false, false).upToFirstOccurrenceOf ("\n", false, false).getIntValue();
    };
    return { value ("X"), value ("Y"), value ("WIDTH"), value ("HEIGHT") };
}

void clickInWindow (const std::string& windowId, int x, int y)
{
    runCommand ("xdotool mousemove --window " + windowId + " " + std::to_string (x) + " " + std::to_string (y)
                + " click 1");
}

std::string readClipboard()
{
    return runCommand ("xclip -o -selection clipboard 2>/dev/null");
}

std::string copyReportWhen (const std::string& windowId, const std::function<bool (const std::string&)>& isWanted,
                            int timeoutMs)
{
    // The centres of the All files button (758, 78, 86, 26) and of the Files overlay's
    // "Copy report" (599, 106, 104, 26) in a 950 x 800 window.
    constexpr int allFilesX = 801, allFilesY = 91;
    constexpr int copyReportX = 651, copyReportY = 119;

    std::string text;
    // One attempt per 500 ms, at least one: a 10000 ms timeout gives 20 attempts, with All files
    // clicked on attempts 0 and 10 in case the overlay was not open. The last clipboard text is
    // returned even when it was never wanted.
    for (int attempt = 0; attempt < juce::jmax (1, timeoutMs / 500); ++attempt)
    {
        // Once the overlay is open this spot lies inside its box, where a click does nothing.
        if (attempt % 10 == 0)
            clickInWindow (windowId, allFilesX, allFilesY);

        clickInWindow (windowId, copyReportX, copyReportY);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        text = readClipboard();
        if (isWanted (text))
            break;
    }
    return text;
}

namespace
{
    /** Starts a program with this process's environment, its output thrown away; -1 when it fails. */
    pid_t spawnQuietly (std::vector<std::string> args)
    {
        // posix_spawnp searches PATH for the program; args is taken by value so the char pointers
        // below stay valid through the call.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        pid_t pid = -1;
        const auto result = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy (&actions);
        return result == 0 ? pid : -1;
    }

    /** Asks a child to end, and makes it end if it has not within two seconds. */
    void endChild (pid_t pid)
    {
        // Non-positive pids, such as the -1 of a failed spawn, are skipped.
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        // 100 polls of 20 ms make the two seconds of grace before SIGKILL.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    bool hasEnded (pid_t pid)
    {
        // A true result also reaps the child, so it can be seen only once.
        return ::waitpid (pid, nullptr, WNOHANG) == pid;
    }
}

Desktop::Desktop()
{
    // The caller's DISPLAY is kept so the destructor can put it back.
    if (const auto* display = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = display;
    }

    // A server or window manager that fails at once (a display number taken by another server
    // in the same instant) is started again.
    for (int attempt = 0; attempt < 3 && ! ready; ++attempt)
    {
        endChild (windowManager);
        endChild (server);
        // Each attempt first ends what an earlier attempt left running, including a server that
        // never reported a display.
        windowManager = server = -1;

        if (! startServer())
            continue;

        ::setenv ("DISPLAY", displayName.c_str(), 1);
        windowManager = spawnQuietly ({ "openbox", "--sm-disable" });
        // DISPLAY is set before openbox is spawned, so it inherits the new display, as do the
        // xprop polls in waitForWindowManager.
        ready = windowManager > 0 && waitForWindowManager (60000);
    }
}

Desktop::~Desktop()
{
    endChild (windowManager);
    endChild (server);

    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv ("DISPLAY");
}

bool Desktop::startServer()
{
    // The server picks a free display itself and writes its number to the pipe once it listens.
    int fds[2];
    // O_CLOEXEC keeps both ends out of the server; only the copy made below is passed on.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return false;

    const int writeEnd = ::fcntl (fds[1], F_DUPFD, 10);   // the copy is inherited, unlike fds[1]
    ::close (fds[1]);
    if (writeEnd < 0)
    {
        ::close (fds[0]);
        return false;
    }

    server = spawnQuietly ({ "Xvfb", "-displayfd", std::to_string (writeEnd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
    ::close (writeEnd);

    // With the parent's write end closed, read returns 0 if the server ends without writing, which
    // stops the loop early.
    std::string number;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // Characters are read one at a time up to the newline; a poll timeout of 100 ms just tries
    // again until the 60 s deadline. A failed spawn skips the loop and leaves number empty.
    while (server > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd readable { fds[0], POLLIN, 0 };
        if (::poll (&readable, 1, 100) <= 0)
            continue;

        char c = 0;
        if (::read (fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close (fds[0]);

    // Anything but digits is refused; "99" becomes the display name ":99".
    if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
        return false;

    displayName = ":" + number;
    return true;
}

bool Desktop::waitForWindowManager (int timeoutMs)
{
    // The window manager names its check window on the root window once it manages the screen.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (hasEnded (windowManager))
        {
            windowManager = -1;
            return false;
        }

        // xprop prints "window id #" only when the property is set on the root window.
        if (runCommand ("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find ("window id #") != std::string::npos)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return false;
}

juce::Image captureWindow (const std::string& windowId, juce::Rectangle<int> area)
{
    const auto ppm = runCommand (std::string (LEXAMETER_TOOLS_DIR) + "/CaptureWindow " + windowId + " "
                                 + std::to_string (area.getX()) + " " + std::to_string (area.getY()) + " "
                                 + std::to_string (area.getWidth()) + " " + std::to_string (area.getHeight())
                                 + " 2>/dev/null");

    const auto header = "P6\n" + std::to_string (area.getWidth()) + " " + std::to_string (area.getHeight()) + "\n255\n";
    const auto size = (size_t) area.getWidth() * (size_t) area.getHeight() * 3;
    // Only an exact binary PPM with the header written as built above is accepted: a 950 x 20 area
    // needs 57000 bytes after it. Any other output gives an invalid image, which callers test with
    // isValid.
    if (ppm.size() != header.size() + size || ppm.compare (0, header.size(), header) != 0)
        return {};

    // The image is not cleared first, since every pixel is set below.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const auto* rgb = reinterpret_cast<const juce::uint8*> (ppm.data() + header.size());
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x, rgb += 3)
            image.setPixelAt (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
    return image;
}

void pressKey (const std::string& keyName)
{
    runCommand ("xdotool key " + keyName);
}

} // namespace Lexameter::test
