#pragma once

#include "RunCommand.h"

#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace Lexameter::test
{


/** One run of the program, with a home and a runtime folder of its own so that its settings
    and its single-instance hand-over never meet another test's. */
class ProgramRun
{
public:
    ProgramRun (const juce::File& home, const juce::File& runtimeFolder);
    ~ProgramRun();

    /** Starts the program with the given arguments. */
    bool start (const std::vector<std::string>& arguments);

    /** Makes the next start write the program's standard error to file (replaced) instead of
        this process's. */
    void sendStandardErrorTo (const juce::File& file) { standardError = file; }

    /** Makes the next start run the program in the given folder, as a shell started there
        would (PWD names it), instead of in this process's. */
    void setWorkingFolder (const juce::File& folder) { workingFolder = folder; }

    /** Waits up to timeoutMs for the process to end; true with its exit status when it did. */
    bool waitForExit (int timeoutMs, int& exitStatus);

    bool isRunning();
    pid_t getPid() const { return pid; }

    /** The ids of the visible windows titled "Lexameter" that this process owns. */
    std::vector<std::string> findWindows() const;

    /** Waits up to timeoutMs for a first window of this process that has taken its size and
        stopped moving; empty when none came. */
    std::string waitForWindow (int timeoutMs) const;

private:
    juce::File home, runtimeFolder;
    juce::File standardError;           // none: this process's
    juce::File workingFolder;           // none: this process's
    pid_t pid = -1;
    bool ended = false;
};

/** The window's size as xdotool reports it. */
juce::Rectangle<int> getWindowGeometry (const std::string& windowId);

/** Moves the pointer to (x, y) inside the window and clicks the left button there. */
void clickInWindow (const std::string& windowId, int x, int y);

/** The text of the X clipboard selection. */
std::string readClipboard();

/** Opens the Files overlay of a 950 x 800 window and clicks its "Copy report" until the clipboard
    text satisfies isWanted or timeoutMs has passed: the checks may still be running when the
    overlay opens. Returns the last clipboard text. */
std::string copyReportWhen (const std::string& windowId, const std::function<bool (const std::string&)>& isWanted,
                            int timeoutMs = 60000);

/** An X server of its own with a window manager (openbox) on it, as on a desktop. For the
    object's lifetime this process's DISPLAY names it, so that the program, xdotool and xclip
    use it (the program tests run one test per process). Make it before anything opens a
    display, and end that before it. */
class Desktop
{
public:
    /** Starts the server on a free display and the window manager on it; waits up to a minute
        until the window manager runs. */
    Desktop();

    /** Ends both and gives DISPLAY back its value. */
    ~Desktop();

    /** True once the server and the window manager both run. */
    bool isReady() const { return ready; }

    /** The display's name, ":N". */
    const std::string& getDisplayName() const { return displayName; }

private:
    bool startServer();
    bool waitForWindowManager (int timeoutMs);

    pid_t server = -1, windowManager = -1;
    std::string displayName, previousDisplay;
    bool hadDisplay = false, ready = false;

    Desktop (const Desktop&) = delete;
    Desktop& operator= (const Desktop&) = delete;
};

/** What the window shows in area (window coordinates), as an RGB image; an invalid image when
    the window cannot be read. */
juce::Image captureWindow (const std::string& windowId, juce::Rectangle<int> area);

/** Presses and releases a key, named as X names it ("Right"), in the window that has the focus. */
void pressKey (const std::string& keyName);

} // namespace Lexameter::test
