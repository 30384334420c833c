#include "InstanceHandOver.h"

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
    constexpr char acknowledgement = 'A';
    constexpr char commandLineMark = 'C'; // begins a message; a probe that sends nothing is no message
    constexpr int lockTimeoutMs = 5000;
    constexpr int pollIntervalMs = 50; // how soon the listener notices that it should stop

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
    : juce::Thread ("Lexameter instance hand-over"),
      folder (folderToUse),
      onMessage (std::move (callback))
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

InstanceHandOver::Outcome InstanceHandOver::handOverOrListen (const juce::String& text)
{
    if (isListening())
        return Outcome::listening;

    if (! prepareFolder())
        return Outcome::failed;

    const FolderLock lock (folder);
    if (! lock.isLocked())
        return Outcome::failed;

    int fd = -1;
    switch (connectToListener (fd))
    {
        case Attempt::connected: return sendOver (fd, text) ? Outcome::handedOver : Outcome::failed;
        case Attempt::nobody:    return bindAndListen() ? Outcome::listening : Outcome::failed;
        case Attempt::error:     break;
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

bool InstanceHandOver::send (const juce::String& text) const
{
    if (! prepareFolder())
        return false;

    int fd = -1;
    return connectToListener (fd) == Attempt::connected && sendOver (fd, text);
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
    setTimeout (fd, SO_SNDTIMEO, sendTimeoutMs);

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

bool InstanceHandOver::sendOver (int fd, const juce::String& text) const
{
    setTimeout (fd, SO_SNDTIMEO, sendTimeoutMs);
    setTimeout (fd, SO_RCVTIMEO, sendTimeoutMs);

    bool ok = ::send (fd, &commandLineMark, 1, MSG_NOSIGNAL) == 1;
    const auto* data = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();

    while (remaining > 0 && ok)
    {
        const auto sent = ::send (fd, data, remaining, MSG_NOSIGNAL);
        if (sent > 0)
        {
            data += sent;
            remaining -= (size_t) sent;
        }
        else
        {
            ok = sent < 0 && errno == EINTR;
        }
    }

    char reply = 0;
    ok = ok && ::shutdown (fd, SHUT_WR) == 0;
    ssize_t received = -1;
    while (ok && (received = ::recv (fd, &reply, 1, 0)) < 0 && errno == EINTR) {}

    ::close (fd);
    return ok && received == 1 && reply == acknowledgement;
}

bool InstanceHandOver::bindAndListen()
{
    sockaddr_un address;
    const auto socketFile = getSocketFile();
    if (! makeAddress (socketFile, address))
        return false;

    // Nobody answers on it: whatever is left there is a stale socket of an ended instance.
    ::unlink (address.sun_path);

    const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0
        || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return false;
    }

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

void InstanceHandOver::stop()
{
    if (! isListening())
        return;

    signalThreadShouldExit();
    stopThread (4 * receiveTimeoutMs);

    // Under the lock, so that a launch deciding between connecting and binding sees either
    // a listener or no socket at all.
    const FolderLock lock (folder);
    ::close (listenFd);
    listenFd = -1;
    ::unlink (getSocketFile().getFullPathName().toRawUTF8());
}

void InstanceHandOver::run()
{
    while (! threadShouldExit())
    {
        pollfd entry { listenFd, POLLIN, 0 };
        if (::poll (&entry, 1, pollIntervalMs) <= 0 || (entry.revents & POLLIN) == 0)
            continue;

        const auto connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            serve (connection);
    }
}

void InstanceHandOver::serve (int connection)
{
    if (! peerIsSameUser (connection))
    {
        ::close (connection);
        return;
    }

    juce::MemoryBlock message;
    char buffer[16384];
    bool complete = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) receiveTimeoutMs;

    while (! complete && ! threadShouldExit())
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            break;

        pollfd entry { connection, POLLIN, 0 };
        const auto ready = ::poll (&entry, 1, juce::jmin (pollIntervalMs, (int) (deadline - now)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;

        const auto received = ::recv (connection, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (received == 0)
            complete = true;
        else if (received > 0)
        {
            message.append (buffer, (size_t) received);
            if (message.getSize() > maxMessageBytes + 1)
                break;
        }
        else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
    }

    if (! complete || message.isEmpty() || message[0] != commandLineMark)
    {
        ::close (connection);
        return;
    }

    const auto* data = static_cast<const char*> (message.getData()) + 1;
    const auto size = message.getSize() - 1;

    // A command line holds no NUL, and the text would end there.
    const auto valid = size == 0 || (std::memchr (data, 0, size) == nullptr
                                     && juce::CharPointer_UTF8::isValidString (data, (int) size));

    if (valid)
    {
        if (onMessage != nullptr)
            onMessage (juce::String::fromUTF8 (data, (int) size));

        ::send (connection, &acknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    ::close (connection);
}

} // namespace Lexameter
