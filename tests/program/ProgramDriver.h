#pragma once

#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace Lexameter::test
{

/** Output of a shell command, or an empty string when it fails. */
std::string runCommand (const std::string& command);

/** One run of the program, with a home and a runtime folder of its own so that its settings
    and its single-instance hand-over never meet another test's. */
class ProgramRun
{
public:
    ProgramRun (const juce::File& home, const juce::File& runtimeFolder);
    ~ProgramRun();

    /** Starts the program with the given arguments. */
    bool start (const std::vector<std::string>& arguments);

    /** Waits up to timeoutMs for the process to end; true with its exit status when it did. */
    bool waitForExit (int timeoutMs, int& exitStatus);

    bool isRunning();
    pid_t getPid() const { return pid; }

    /** The ids of the visible windows titled "Lexameter" that this process owns. */
    std::vector<std::string> findWindows() const;

    /** Waits up to timeoutMs for a first window of this process; empty when none came. */
    std::string waitForWindow (int timeoutMs) const;

private:
    juce::File home, runtimeFolder;
    pid_t pid = -1;
    bool ended = false;
};

/** The window's size as xdotool reports it. */
juce::Rectangle<int> getWindowGeometry (const std::string& windowId);

/** Moves the pointer to (x, y) inside the window and clicks the left button there. */
void clickInWindow (const std::string& windowId, int x, int y);

/** The text of the X clipboard selection. */
std::string readClipboard();

} // namespace Lexameter::test
