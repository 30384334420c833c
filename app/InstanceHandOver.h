#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Lexameter
{

/** Keeps the program to one instance per user: the first instance listens on a Unix-domain
    socket in a private folder, a later one hands its command line over through it and ends.

    The folder must be a real folder (no symbolic link) owned by the user with no access for
    group or others; it is created with mode 0700 when missing, and refused otherwise. Only
    peers of the same user are heard; a message is UTF-8 text of at most maxMessageBytes,
    read up to the end of the stream within receiveTimeoutMs. */
class InstanceHandOver : private juce::Thread
{
public:
    /** Called on the listener's own thread with the text of each complete message. */
    using Callback = std::function<void (const juce::String&)>;

    enum class Outcome
    {
        handedOver, // another instance runs and acknowledged the text
        listening,  // this object is now the one instance and listens
        failed      // the folder is unsafe or the socket unusable: nothing handed over
    };

    static constexpr size_t maxMessageBytes = 1u << 20;
    static constexpr int receiveTimeoutMs = 2000;
    static constexpr int sendTimeoutMs = 5000;

    InstanceHandOver (const juce::File& folder, Callback onMessage);
    ~InstanceHandOver() override;

    /** Sends text to the instance that listens on the folder, or, when none does, starts
        listening; the two are serialised across processes by a lock file in the folder. */
    Outcome handOverOrListen (const juce::String& text);

    /** Starts listening unless another instance already does; true when this object listens. */
    bool listen();

    /** Sends text to the instance that listens on the folder; true once it acknowledged it. */
    bool send (const juce::String& text) const;

    /** Stops listening and removes the socket file; returns once the thread has ended. */
    void stop();

    bool isListening() const noexcept { return listenFd >= 0; }

    /** The socket file used in the folder. */
    juce::File getSocketFile() const { return folder.getChildFile ("instance.socket"); }

    /** The per-user folder: $XDG_RUNTIME_DIR/lexameter when that names an absolute existing
        folder, else /tmp/lexameter-<uid>. */
    static juce::File getDefaultFolder();

private:
    enum class Attempt { connected, nobody, error };

    void run() override;
    void serve (int connection);
    bool prepareFolder() const;
    Attempt connectToListener (int& fd) const;
    bool sendOver (int fd, const juce::String& text) const;
    bool bindAndListen();

    class FolderLock;

    const juce::File folder;
    const Callback onMessage;
    int listenFd = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceHandOver)
};

} // namespace Lexameter
