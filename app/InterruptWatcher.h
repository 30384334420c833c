#pragma once

#include <functional>
#include <memory>

namespace Lexameter
{

/** Tells of Ctrl+C in the terminal that started the program (SIGINT) on the message thread, in
    place of JUCE's own handler, which ends the message loop without the application hearing of
    it. One at a time; on other systems it watches nothing. Message thread only. */
class InterruptWatcher
{
public:
    /** Takes over SIGINT; onInterrupt is called later on the message thread, once for the signals
        that arrived since it was last called. */
    explicit InterruptWatcher (std::function<void()> onInterrupt);

    /** Puts back the handler there was before. */
    ~InterruptWatcher();

private:
    struct PreviousHandler;

    void readSignals();

    std::function<void()> onInterrupt;
    int readFd = -1, writeFd = -1;      // a pipe the handler writes to, read on the message thread
    std::unique_ptr<PreviousHandler> previous;

    InterruptWatcher (const InterruptWatcher&) = delete;
    InterruptWatcher& operator= (const InterruptWatcher&) = delete;
};

} // namespace Lexameter
