#include "InstanceHandOver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Lexameter
{

namespace
{
    constexpr char acknowledgement = 'A';   // listener: the message is whole and valid
    constexpr char confirmation = 'K';      // sender: still waiting, so the listener takes it
    constexpr char turnedAway = 'Q';        // listener: stopping, nothing delivered; try again
    constexpr int lockTimeoutMs = 5000;
    constexpr int maxAttempts = 3;          // of a launch that stopping instances turn away
    constexpr int pollIntervalMs = 50; // how soon the listener notices that it should stop

    /** Milliseconds from now until the given counter value; negative once it has passed. */
    int millisecondsUntil (juce::uint32 deadline)
    {
        return (int) (deadline - juce::Time::getMillisecondCounter());
    }

    /** The counter value timeoutMs from now, or the limit if that comes first. */
    juce::uint32 deadlineWithin (int timeoutMs, juce::uint32 limit)
    {
        return millisecondsUntil (limit) < timeoutMs ? limit
                                                     : juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    }

    /** Waits for the socket to be ready for the given events until the deadline; false when
        it passed or the socket failed. */
    bool waitFor (int fd, short events, juce::uint32 deadline)
    {
        for (;;)
        {
            const auto remaining = millisecondsUntil (deadline);
            if (remaining <= 0)
                return false;

            pollfd entry { fd, events, 0 };
            const auto ready = ::poll (&entry, 1, remaining);
            if (ready > 0)
                return (entry.revents & events) != 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    /** Receives one byte, waiting for it until the deadline (not at all once it has passed);
        false at the end of the stream, on an error, or when the deadline passed. */
    bool receiveByte (int fd, juce::uint32 deadline, char& byte)
    {
        for (;;)
        {
            const auto received = ::recv (fd, &byte, 1, MSG_DONTWAIT);
            if (received == 1)
                return true;
            if (received == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
            if (errno != EINTR && ! waitFor (fd, POLLIN, deadline))
                return false;
        }
    }

    bool makeAddress (const juce::File& socketFile, sockaddr_un& address)
    {
        const auto path = socketFile.getFullPathName().toStdString();
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;

        if (path.size() >= sizeof (address.sun_path))
            return false;

        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    void setTimeout (int fd, int option, int milliseconds)
    {
        timeval tv {};
        tv.tv_sec = milliseconds / 1000;
        tv.tv_usec = (milliseconds % 1000) * 1000;
        ::setsockopt (fd, SOL_SOCKET, option, &tv, sizeof (tv));
    }

    bool peerIsSameUser (int fd)
    {
        ucred credentials {};
        socklen_t length = sizeof (credentials);
        return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
            && length == sizeof (credentials)
            && credentials.uid == ::geteuid();
    }
}

//==============================================================================
/** An exclusive flock on the folder's lock file, held for the object's lifetime. */
class InstanceHandOver::FolderLock
{
public:
    explicit FolderLock (const juce::File& folder)
    {
        const auto path = folder.getChildFile ("instance.lock").getFullPathName();
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;

        // Non-blocking tries, so that a holder that hangs cannot hang this process too.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lockTimeoutMs;
        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() > deadline)
            {
                ::close (fd);
                fd = -1;
                return;
            }
            juce::Thread::sleep (5);
        }
        locked = true;
    }

    ~FolderLock()
    {
        if (fd >= 0)
            ::close (fd); // releases the flock
    }

    bool isLocked() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};

//==============================================================================
InstanceHandOver::InstanceHandOver (const juce::File& folderToUse, Callback callback)
    : InstanceHandOver (folderToUse, std::move (callback), Limits())
{
}

InstanceHandOver::InstanceHandOver (const juce::File& folderToUse, Callback callback, const Limits& limitsToUse)
    : juce::Thread ("Lexameter instance hand-over"),
      folder (folderToUse),
      onMessage (std::move (callback)),
      limits (limitsToUse)
{
}

InstanceHandOver::~InstanceHandOver()
{
    stop();
}

juce::File InstanceHandOver::getDefaultFolder()
{
    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"))
    {
        const auto path = juce::String::fromUTF8 (runtime);
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path).getChildFile ("lexameter");
    }
    return juce::File ("/tmp/lexameter-" + juce::String ((juce::uint64) ::geteuid()));
}

bool InstanceHandOver::prepareFolder() const
{
    if (! juce::File::isAbsolutePath (folder.getFullPathName()))
        return false;

    const auto* path = folder.getFullPathName().toRawUTF8();
    struct stat info {};

    if (::lstat (path, &info) != 0)
    {
        if (errno != ENOENT || (::mkdir (path, 0700) != 0 && errno != EEXIST) || ::lstat (path, &info) != 0)
            return false;
    }

    // lstat: a symbolic link is no folder here, whatever it points to.
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

InstanceHandOver::Outcome InstanceHandOver::handOverOrListen (const juce::StringArray& arguments)
{
    if (isListening())
        return Outcome::listening;

    if (! prepareFolder())
        return Outcome::failed;

    // Encoded before connecting, so that the listener's wait for the bytes does not include it.
    const auto message = HandOverMessage::encode (arguments);

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        int fd = -1;
        {
            const FolderLock lock (folder);
            if (! lock.isLocked())
                return Outcome::failed;

            switch (connectToListener (fd))
            {
                case Attempt::connected: break;
                case Attempt::nobody:    return bindAndListen() ? Outcome::listening : Outcome::failed;
                case Attempt::error:     return Outcome::failed;
            }
        }

        // Sent without the lock: a long message need not hold up the launches after this one.
        const auto delivery = sendOver (fd, message);
        if (delivery != Delivery::turnedAway)
            return delivery == Delivery::delivered ? Outcome::handedOver : Outcome::failed;

        // The instance is stopping and its socket already refuses: the next attempt listens.
    }
    return Outcome::failed;
}

bool InstanceHandOver::listen()
{
    if (isListening())
        return true;

    if (! prepareFolder())
        return false;

    const FolderLock lock (folder);
    if (! lock.isLocked())
        return false;

    int fd = -1;
    switch (connectToListener (fd))
    {
        case Attempt::connected: ::close (fd); return false;
        case Attempt::nobody:    return bindAndListen();
        case Attempt::error:     break;
    }
    return false;
}

bool InstanceHandOver::send (const juce::StringArray& arguments) const
{
    if (! prepareFolder())
        return false;

    const auto message = HandOverMessage::encode (arguments);
    int fd = -1;
    return connectToListener (fd) == Attempt::connected && sendOver (fd, message) == Delivery::delivered;
}

InstanceHandOver::Attempt InstanceHandOver::connectToListener (int& fd) const
{
    sockaddr_un address;
    if (! makeAddress (getSocketFile(), address))
        return Attempt::error;

    fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Attempt::error;

    // Bounds the wait in connect too, should the listener's queue be full.
    setTimeout (fd, SO_SNDTIMEO, limits.sendTimeoutMs);

    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
    {
        if (peerIsSameUser (fd))
            return Attempt::connected;
    }
    else
    {
        const auto error = errno;
        ::close (fd);
        fd = -1;
        return (error == ECONNREFUSED || error == ENOENT) ? Attempt::nobody : Attempt::error;
    }

    ::close (fd);
    fd = -1;
    return Attempt::error;
}

InstanceHandOver::Delivery InstanceHandOver::sendOver (int fd, const juce::MemoryBlock& message) const
{
    const auto exchangeDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.messageTimeoutMs;
    const auto* data = static_cast<const char*> (message.getData());
    auto remaining = message.getSize();
    bool ok = remaining > 0;

    while (remaining > 0 && ok)
    {
        ok = waitFor (fd, POLLOUT, deadlineWithin (limits.sendTimeoutMs, exchangeDeadline));
        const auto sent = ok ? ::send (fd, data, remaining, MSG_NOSIGNAL | MSG_DONTWAIT) : -1;

        if (sent > 0)
        {
            data += sent;
            remaining -= (size_t) sent;
        }
        else
        {
            ok = ok && sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // Past the deadline the sender gives up by closing without confirming, and the listener
    // then drops the message even if it was read whole. The listener checks the whole message
    // before it acknowledges, so a long one is given longer (0.1 s per MB). A listener that
    // stops says so before it closes, so that reply is already here when sending failed.
    char reply = 0;
    const auto deadline = ok ? deadlineWithin (limits.sendTimeoutMs + (int) (message.getSize() / 10000), exchangeDeadline)
                             : juce::Time::getMillisecondCounter();
    auto delivery = Delivery::failed;

    if (receiveByte (fd, deadline, reply) && reply == turnedAway)
    {
        delivery = Delivery::turnedAway;
    }
    else if (ok && reply == acknowledgement)
    {
        // The confirmation fails if the listener has stopped waiting for it; one that stopped
        // because it is stopping altogether says so next.
        if (::send (fd, &confirmation, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
            delivery = Delivery::delivered;
        else if (receiveByte (fd, deadlineWithin (limits.sendTimeoutMs, exchangeDeadline), reply) && reply == turnedAway)
            delivery = Delivery::turnedAway;
    }

    ::close (fd);
    return delivery;
}

bool InstanceHandOver::bindAndListen()
{
    sockaddr_un address;
    const auto socketFile = getSocketFile();
    if (! makeAddress (socketFile, address))
        return false;

    // Nobody answers on it: whatever is left there is a stale socket of an ended instance.
    ::unlink (address.sun_path);

    const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;

    struct stat info {};
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0
        || ::lstat (address.sun_path, &info) != 0
        || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return false;
    }

    socketDevice = (juce::uint64) info.st_dev;
    socketInode = (juce::uint64) info.st_ino;
    whenSettled = nullptr;
    accepting = true;
    listenFd = fd;
    if (! startThread())
    {
        ::close (listenFd);
        listenFd = -1;
        ::unlink (address.sun_path);
        return false;
    }
    return true;
}

bool InstanceHandOver::stopAccepting (std::function<void()> callback)
{
    if (! isListening() || ! accepting)
        return false;

    whenSettled = std::move (callback);
    accepting = false;

    // Before anything else, so that a launch from now on listens itself instead of handing its
    // files to an instance on its way out. Also wakes the listener's thread.
    ::shutdown (listenFd, SHUT_RD);
    return true;
}

void InstanceHandOver::stop()
{
    if (! isListening())
        return;

    stopAccepting (nullptr);
    signalThreadShouldExit();
    stopThread (4 * limits.receiveTimeoutMs);

    // Under the lock, so that a launch deciding between connecting and binding sees either
    // a listener or no socket at all.
    const FolderLock lock (folder);
    ::close (listenFd);
    listenFd = -1;

    if (socketFileIsOurs())
        ::unlink (getSocketFile().getFullPathName().toRawUTF8());
}

bool InstanceHandOver::socketFileIsOurs() const
{
    // A launch turned away while this instance stopped has since bound a socket of its own there.
    struct stat info {};
    return ::lstat (getSocketFile().getFullPathName().toRawUTF8(), &info) == 0
        && (juce::uint64) info.st_dev == socketDevice && (juce::uint64) info.st_ino == socketInode;
}

//==============================================================================
struct InstanceHandOver::Connection
{
    int fd = -1;
    juce::uint32 deadline = 0;          // millisecond counter at which the current wait ends
    juce::uint32 messageDeadline = 0;   // and at which the message must be whole
    HandOverMessage::Reader reader;
    bool acknowledged = false;      // the message was whole: waiting for the confirmation
    bool finished = false;
};

void InstanceHandOver::run()
{
    std::vector<Connection> connections;
    std::vector<pollfd> entries;

    while (! threadShouldExit() && accepting)
    {
        entries.assign (1, pollfd { listenFd, POLLIN, 0 });
        auto wait = pollIntervalMs;

        for (const auto& c : connections)
        {
            entries.push_back (pollfd { c.fd, POLLIN, 0 });
            wait = juce::jlimit (0, wait, millisecondsUntil (c.deadline));
        }

        if (::poll (entries.data(), (nfds_t) entries.size(), wait) < 0 && errno != EINTR)
            juce::Thread::sleep (pollIntervalMs);

        size_t bytesHeld = 0;
        for (const auto& c : connections)
            bytesHeld += c.reader.getBytesTaken();

        auto bytesAllowed = limits.maxHeldBytes - std::min (bytesHeld, limits.maxHeldBytes);

        for (size_t i = 0; i < connections.size(); ++i)
        {
            auto& c = connections[i];

            if (entries[i + 1].revents != 0)
                readFrom (c, bytesAllowed);

            if (! c.finished && millisecondsUntil (c.deadline) <= 0)
                settle (c);
        }

        for (auto& c : connections)
            if (c.finished)
                ::close (c.fd);

        connections.erase (std::remove_if (connections.begin(), connections.end(),
                                           [] (const Connection& c) { return c.finished; }),
                           connections.end());

        if ((entries[0].revents & POLLIN) != 0)
            acceptConnections (connections);
    }

    turnAwayAll (connections);

    if (whenSettled != nullptr)
        whenSettled();
}

void InstanceHandOver::turnAwayAll (std::vector<Connection>& connections)
{
    // Those still queued are accepted only to be told.
    for (int fd; (fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
    {
        Connection c;
        c.fd = fd;
        connections.push_back (std::move (c));
    }

    // A confirmation already sent is delivered; everyone else is told before the connection
    // closes, so that the sender knows nothing was delivered and tries again.
    for (auto& c : connections)
    {
        if (! (c.acknowledged && settle (c)))
            ::send (c.fd, &turnedAway, 1, MSG_NOSIGNAL | MSG_DONTWAIT);

        ::close (c.fd);
    }
    connections.clear();
}

void InstanceHandOver::acceptConnections (std::vector<Connection>& connections)
{
    for (;;)
    {
        const auto fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;

        if (! peerIsSameUser (fd) || (int) connections.size() >= maxConnections)
        {
            ::close (fd);
            continue;
        }

        Connection c;
        c.fd = fd;
        c.deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.receiveTimeoutMs;
        c.messageDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.messageTimeoutMs;
        connections.push_back (std::move (c));
    }
}

void InstanceHandOver::readFrom (Connection& c, size_t& bytesAllowed)
{
    char buffer[16384];

    while (! c.finished)
    {
        const auto received = ::recv (c.fd, buffer, sizeof (buffer), MSG_DONTWAIT);

        if (received < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                c.finished = true;
            return;
        }

        // The end of the stream before a confirmation: the sender gave up or sent too little.
        if (received == 0)
        {
            c.finished = true;
            return;
        }

        if (c.acknowledged)
        {
            if (received == 1 && buffer[0] == confirmation)
                deliver (c);

            c.finished = true;
            return;
        }

        // Over what the listener may hold: the message is dropped, and its sender runs on its own.
        if ((size_t) received > bytesAllowed)
        {
            c.finished = true;
            return;
        }

        const auto taken = c.reader.getBytesTaken();
        const auto state = c.reader.append (buffer, (size_t) received);
        bytesAllowed -= c.reader.getBytesTaken() - taken;

        if (state == HandOverMessage::Reader::State::invalid)
        {
            c.finished = true;
        }
        else if (state == HandOverMessage::Reader::State::incomplete)
        {
            c.deadline = deadlineWithin (limits.receiveTimeoutMs, c.messageDeadline);
        }
        else if (state == HandOverMessage::Reader::State::complete)
        {
            // Stopping: acknowledged no more, the sender is turned away instead.
            if (! accepting)
                return;

            c.finished = ::send (c.fd, &acknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
            c.acknowledged = true;
            c.deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.receiveTimeoutMs;
        }
    }
}

bool InstanceHandOver::settle (Connection& c)
{
    c.finished = true;

    if (! c.acknowledged)
        return false;

    // After this shutdown a confirmation can no longer be sent: one already sent is read now,
    // and the sender of a later one learns that it failed.
    ::shutdown (c.fd, SHUT_RD);

    char reply = 0;
    ssize_t received;
    while ((received = ::recv (c.fd, &reply, 1, MSG_DONTWAIT)) < 0 && errno == EINTR) {}

    if (received != 1 || reply != confirmation)
        return false;

    deliver (c);
    return true;
}

void InstanceHandOver::deliver (Connection& c)
{
    if (onMessage != nullptr)
        onMessage (c.reader.getArguments());
}

} // namespace Lexameter
