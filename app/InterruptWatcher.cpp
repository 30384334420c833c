/*
 * Carries SIGINT from its handler to the message thread through a pipe. The handler writes one
 * byte to the write end. JUCE's Linux event loop calls readSignals when the read end becomes
 * readable, and readSignals drains the pipe and calls onInterrupt once however many bytes were
 * waiting. The destructor puts back the earlier handler before it closes the pipe.
 */
#include "InterruptWatcher.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Lexameter
{

#if JUCE_LINUX

struct InterruptWatcher::PreviousHandler
{
    struct sigaction action {};
};

namespace
{
    std::atomic<int> handlerFd { -1 }; // the write end of the watcher's pipe

    void handleInterrupt (int)
    {
        // Only what is safe in a signal handler: one write, errno kept.
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (handlerFd.load(), &byte, 1);
        errno = savedErrno;
    }
}

InterruptWatcher::InterruptWatcher (std::function<void()> callback)
    : onInterrupt (std::move (callback)), previous (std::make_unique<PreviousHandler>())
{
    int fds[2];
    // Both ends are non-blocking. When the pipe is full, the handler's write fails instead of
    // blocking inside the signal handler. The drain loop in readSignals ends when the pipe is
    // empty instead of waiting for more.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readFd = fds[0];
    writeFd = fds[1];
    handlerFd = writeFd;
    juce::LinuxEventLoop::registerFdCallback (readFd, [this] (int) { readSignals(); });

    struct sigaction action {};
    action.sa_handler = handleInterrupt;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, &previous->action);
}

InterruptWatcher::~InterruptWatcher()
{
    if (readFd < 0)
        return;

    ::sigaction (SIGINT, &previous->action, nullptr);
    handlerFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readFd);
    ::close (readFd);
    ::close (writeFd);
}

void InterruptWatcher::readSignals()
{
    char bytes[64];
    bool interrupted = false;
    while (::read (readFd, bytes, sizeof (bytes)) > 0)
        interrupted = true;

    if (interrupted && onInterrupt != nullptr)
        onInterrupt();
}

#else

struct InterruptWatcher::PreviousHandler {};

InterruptWatcher::InterruptWatcher (std::function<void()> callback) : onInterrupt (std::move (callback)) {}
InterruptWatcher::~InterruptWatcher() = default;
void InterruptWatcher::readSignals() {}

#endif

} // namespace Lexameter
