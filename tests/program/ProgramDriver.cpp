#include "ProgramDriver.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Lexameter::test
{

std::string runCommand (const std::string& command)
{
    std::string output;
    if (auto* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0)
            output.append (buffer, n);
        ::pclose (pipe);
    }
    return output;
}

ProgramRun::ProgramRun (const juce::File& homeFolder, const juce::File& runtime)
    : home (homeFolder), runtimeFolder (runtime)
{
    home.createDirectory();
    runtimeFolder.createDirectory();
    runtimeFolder.setExecutePermission (true);
    ::chmod (runtimeFolder.getFullPathName().toRawUTF8(), 0700);
}

ProgramRun::~ProgramRun()
{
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
    for (auto** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_RUNTIME_DIR=", 0) != 0
             && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back (entry);
    }
    env.push_back ("HOME=" + home.getFullPathName().toStdString());
    env.push_back ("XDG_RUNTIME_DIR=" + runtimeFolder.getFullPathName().toStdString());

    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : env) envp.push_back (e.data());
    envp.push_back (nullptr);

    return ::posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0;
}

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
    return ended;
}

bool ProgramRun::isRunning()
{
    int status = 0;
    return pid > 0 && ! ended && ! waitForExit (0, status);
}

std::vector<std::string> ProgramRun::findWindows() const
{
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
        const auto windows = findWindows();
        if (! windows.empty())
            return windows.front();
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

} // namespace Lexameter::test
