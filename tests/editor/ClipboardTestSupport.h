#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <optional>
#include <string>

namespace juce
{
// JUCE's Linux message queue, which also reads the X11 connections registered with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Lexameter::test
{

/** True when a program of that name is in a folder on PATH. */
inline bool onPath (const juce::String& tool)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File (folder).getChildFile (tool).existsAsFile())
            return true;
    return false;
}

/** Has the X server take notice of connections that have just closed, through a round trip on a
    connection of the tests' own that stays open: a connection opened just after another one
    closed is now and then dropped by the server at once. Xlib is reached through dlopen, so that
    its macros stay out of the tests. */
inline void settleXServer()
{
    using OpenDisplay = void* (*) (const char*);
    using Sync = int (*) (void*, int);

    static void* const x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    static const auto openDisplay = x11 != nullptr ? reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay")) : nullptr;
    static const auto sync = x11 != nullptr ? reinterpret_cast<Sync> (dlsym (x11, "XSync")) : nullptr;
    static void* probe = nullptr;

    for (int attempt = 0; probe == nullptr && openDisplay != nullptr && attempt < 10; ++attempt)
        probe = openDisplay (nullptr);

    if (probe != nullptr && sync != nullptr)
        sync (probe, 0);
}

/** A command run in the background, its standard output going to a file: reading a pipe would
    block the message loop that a clipboard reader waits on. */
class BackgroundCommand
{
public:
    explicit BackgroundCommand (const juce::StringArray& command)
    {
        juce::StringArray quoted;
        for (const auto& word : command)
            quoted.add (word.quoted ('\''));

        started = process.start (juce::StringArray { "sh", "-c", "exec " + quoted.joinIntoString (" ") + " > "
                                                                     + output.getFile().getFullPathName().quoted ('\'') });
    }

    ~BackgroundCommand()
    {
        if (started && process.isRunning())
            process.kill();
    }

    bool hasStarted() const     { return started; }
    bool isRunning()            { return started && process.isRunning(); }
    juce::uint32 getExitCode()  { return process.getExitCode(); }

    /** The bytes written so far. */
    std::string getOutput() const
    {
        juce::MemoryBlock bytes;
        output.getFile().loadFileAsData (bytes);
        return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

private:
    juce::ChildProcess process;
    juce::TemporaryFile output;
    bool started = false;
};

/** Runs a command to its end while the message loop keeps answering X11: its standard output
    byte for byte, or nothing when it could not start, failed, or had not ended after the time. */
inline std::optional<std::string> runWhileDispatching (const juce::StringArray& command, int timeoutMilliseconds = 20000)
{
    BackgroundCommand background (command);
    if (! background.hasStarted())
        return std::nullopt;

    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (background.isRunning())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return std::nullopt;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    settleXServer();

    if (background.getExitCode() != 0)
        return std::nullopt;

    return background.getOutput();
}

/** What xclip pastes from the clipboard for a target, read while the message loop runs. */
inline std::optional<std::string> pasteWithXclip (const juce::String& target = "UTF8_STRING")
{
    return runWhileDispatching ({ "xclip", "-o", "-selection", "clipboard", "-t", target });
}

} // namespace Lexameter::test
