#pragma once

#include "HandOverMessage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Lexameter
{

/** Keeps the program to one instance per user: the first instance listens on a Unix-domain
    socket in a private folder, a later one hands its arguments over through it and ends.

    The folder must be a real folder (no symbolic link) owned by the user with no access for
    group or others; it is created with mode 0700 when missing, and refused otherwise. Only
    peers of the same user are heard, all of them at once, so that a slow one delays no other.

    A hand-over is settled in three steps, so that exactly one of two things happens: the
    arguments reach the listener, or the sender is told they did not (and runs on its own).
    The sender sends a HandOverMessage; the listener, having read it whole, acknowledges it; the
    sender, if the acknowledgement came in time, confirms; only then does the listener pass the
    arguments on. A sender that gave up closes without confirming, and a listener that stops
    waiting for the confirmation first shuts the connection for reading, so that a late
    confirmation fails at the sender.

    Either side waits a limited time for the next bytes, so that a message of any size gets
    through on a loaded machine, and a limited time for a whole exchange. The listener holds a
    limited number of message bytes at once; a connection that would take it over is dropped.

    A listener that stops (its program quits) first refuses new connections, then tells every
    sender it has not delivered to that it is stopping; such a sender tries again, finds nobody
    listening, and listens itself. */
class InstanceHandOver : private juce::Thread
{
public:
    /** Called on the listener's own thread with the arguments of each hand-over. */
    using Callback = std::function<void (const juce::StringArray&)>;

    enum class Outcome
    {
        handedOver, // another instance runs and took the arguments
        listening,  // this object is now the one instance and listens
        failed      // the folder is unsafe, the socket unusable or the listener did not take them
    };

    static constexpr size_t maxMessageBytes = HandOverMessage::maxBytes;
    static constexpr int maxConnections = 64;       // served at once; later ones are refused

    /** How long each side waits, and how much the listener holds. */
    struct Limits
    {
        size_t maxHeldBytes = 2 * maxMessageBytes;  // of messages, by all connections at once
        int receiveTimeoutMs = 2000;    // listener: for the next bytes of a message, then for its confirmation
        int sendTimeoutMs = 5000;       // sender: for room to send, then for the acknowledgement
        int messageTimeoutMs = 30000;   // either side: a whole exchange, however its bytes trickle
    };

    InstanceHandOver (const juce::File& folder, Callback onMessage);
    InstanceHandOver (const juce::File& folder, Callback onMessage, const Limits& limits);
    ~InstanceHandOver() override;

    /** Sends the arguments to the instance that listens on the folder, or, when none does, starts
        listening; the two are serialised across processes by a lock file in the folder. */
    Outcome handOverOrListen (const juce::StringArray& arguments);

    /** Starts listening unless another instance already does; true when this object listens. */
    bool listen();

    /** Sends the arguments to the instance that listens on the folder; true once it took them. */
    bool send (const juce::StringArray& arguments) const;

    /** Stops taking hand-overs at once, without waiting: later connections are refused, and
        senders not yet delivered to are told, so that they try again and listen themselves.
        Hand-overs whose senders already confirmed are still delivered; whenSettled is then
        called once on the listener's thread, after the last call of onMessage. Returns false,
        and never calls whenSettled, when nothing listens or stopping had already begun.
        Call it from the thread that calls listen and stop. */
    bool stopAccepting (std::function<void()> whenSettled);

    /** Stops taking hand-overs as stopAccepting does, then stops listening and removes the socket
        file unless a later instance has put its own there; returns once the thread has ended. */
    void stop();

    bool isListening() const noexcept { return listenFd >= 0; }

    /** The socket file used in the folder. */
    juce::File getSocketFile() const { return folder.getChildFile ("instance.socket"); }

    /** The per-user folder: $XDG_RUNTIME_DIR/lexameter when that names an absolute existing
        folder, else /tmp/lexameter-<uid>. */
    static juce::File getDefaultFolder();

private:
    enum class Attempt { connected, nobody, error };
    enum class Delivery { delivered, turnedAway, failed };

    struct Connection;

    void run() override;
    void acceptConnections (std::vector<Connection>& connections);
    void readFrom (Connection& connection, size_t& bytesAllowed);
    bool settle (Connection& connection);
    void deliver (Connection& connection);
    void turnAwayAll (std::vector<Connection>& connections);
    bool prepareFolder() const;
    Attempt connectToListener (int& fd) const;
    Delivery sendOver (int fd, const juce::MemoryBlock& message) const;
    bool bindAndListen();
    bool socketFileIsOurs() const;

    class FolderLock;

    const juce::File folder;
    const Callback onMessage;
    const Limits limits;
    int listenFd = -1;
    juce::uint64 socketDevice = 0, socketInode = 0;    // of the socket file this object bound
    std::atomic<bool> accepting { false };
    std::function<void()> whenSettled;      // set before accepting turns false, read after

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceHandOver)
};

} // namespace Lexameter
