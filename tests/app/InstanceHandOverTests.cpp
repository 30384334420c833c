#include "InstanceHandOver.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Lexameter;

namespace
{
    using Arguments = juce::StringArray;

    // Every wait in these tests; far beyond what any takes on a loaded machine.
    constexpr int waitLimitMs = 30000;

    /** What a listener was handed; filled on the listener's thread. The listener passes the
        arguments on after the sender has returned, so a test waits for the count it expects. */
    struct Inbox
    {
        std::vector<Arguments> get() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return received;
        }

        /** Blocks until at least this many hand-overs have arrived, then returns them all; fails
            the test when they have not after waitLimitMs. */
        std::vector<Arguments> waitFor (size_t count) const
        {
            std::unique_lock<std::mutex> guard (lock);
            if (! arrived.wait_for (guard, std::chrono::milliseconds (waitLimitMs), [&] { return received.size() >= count; }))
                ADD_FAILURE() << "waited " << waitLimitMs / 1000 << " s for " << count << " hand-overs; "
                              << received.size() << " arrived";
            return received;
        }

        InstanceHandOver::Callback callback()
        {
            return [this] (const Arguments& arguments)
            {
                const std::lock_guard<std::mutex> guard (lock);
                received.push_back (arguments);
                arrived.notify_all();
            };
        }

        mutable std::mutex lock;
        mutable std::condition_variable arrived;
        std::vector<Arguments> received;
    };

    /** Arguments from single texts, for short tables. */
    std::vector<Arguments> each (std::initializer_list<const char*> texts)
    {
        std::vector<Arguments> result;
        for (auto* text : texts)
            result.push_back ({ text });
        return result;
    }

    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        EXPECT_EQ (::lstat (f.getFullPathName().toRawUTF8(), &info), 0);
        return info.st_mode & 0777;
    }

    /** A socket connected to the folder's listener, driven by hand. */
    int connectRaw (const InstanceHandOver& handOver)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, handOver.getSocketFile().getFullPathName().toRawUTF8(),
                      sizeof (address.sun_path) - 1);
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        EXPECT_GE (fd, 0);
        EXPECT_EQ (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        return fd;
    }

    /** 0 when a connection to the folder's listener is taken, else why not (an errno value). */
    int connectionError (const InstanceHandOver& handOver)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, handOver.getSocketFile().getFullPathName().toRawUTF8(),
                      sizeof (address.sun_path) - 1);
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const auto error = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 ? 0 : errno;
        ::close (fd);
        return error;
    }

    /** A message of exactly totalBytes holding one argument. */
    juce::MemoryBlock messageOfSize (size_t totalBytes, char letter)
    {
        const auto message = HandOverMessage::encode ({ juce::String::repeatedString (juce::String::charToString (letter),
                                                                                      (int) (totalBytes - HandOverMessage::headerBytes - 1)) });
        EXPECT_EQ (message.getSize(), totalBytes);
        return message;
    }

    constexpr int endOfStream = -1, noReply = -2;

    /** The next byte the listener sends: the byte, endOfStream once it closed, or noReply after
        waitLimitMs, which fails the test. */
    int nextByte (int fd)
    {
        pollfd entry { fd, POLLIN, 0 };
        if (::poll (&entry, 1, waitLimitMs) <= 0)
        {
            ADD_FAILURE() << "no reply from the listener within " << waitLimitMs / 1000 << " s";
            return noReply;
        }

        unsigned char byte = 0;
        return ::recv (fd, &byte, 1, MSG_DONTWAIT) == 1 ? byte : endOfStream;
    }

    /** Sends the whole message on a raw connection; true when the listener acknowledged it. */
    bool sendAndAwaitAcknowledgement (int fd, const juce::MemoryBlock& message)
    {
        if (::send (fd, message.getData(), message.getSize(), MSG_NOSIGNAL) != (ssize_t) message.getSize())
            return false;
        return nextByte (fd) == 'A';
    }

    /** Holds a thread at a known point until the test lets it go on; every wait is bounded. */
    class Gate
    {
    public:
        /** Called by the thread to hold: says it is here, then waits to be let go. */
        void pass()
        {
            std::unique_lock<std::mutex> guard (lock);
            reached = true;
            changed.notify_all();
            if (! changed.wait_for (guard, std::chrono::milliseconds (waitLimitMs), [&] { return opened; }))
                ADD_FAILURE() << "a thread was held at the gate for " << waitLimitMs / 1000 << " s";
        }

        /** True once a thread is held here; fails the test when none is after waitLimitMs. */
        bool waitUntilReached()
        {
            std::unique_lock<std::mutex> guard (lock);
            const auto ok = changed.wait_for (guard, std::chrono::milliseconds (waitLimitMs), [&] { return reached; });
            if (! ok)
                ADD_FAILURE() << "no thread reached the gate within " << waitLimitMs / 1000 << " s";
            return ok;
        }

        void open()
        {
            const std::lock_guard<std::mutex> guard (lock);
            opened = true;
            changed.notify_all();
        }

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool reached = false, opened = false;
    };

    /** Opens the gate when it goes, so that a test that ends early never leaves a thread held. */
    struct OpenOnExit
    {
        Gate& gate;
        ~OpenOnExit() { gate.open(); }
    };

    /** True once the listener has closed the connection, within timeoutMs. */
    bool closedByListener (int fd, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            char reply = 0;
            const auto received = ::recv (fd, &reply, 1, MSG_DONTWAIT);
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            juce::Thread::sleep (10);
        }
        return false;
    }
}

TEST (InstanceHandOver, ListenerReceivesExactlyTheArgumentsSent)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("hand-over");
    Inbox inbox;
    InstanceHandOver first (folder, inbox.callback());
    ASSERT_EQ (first.handOverOrListen ({ "ignored" }), InstanceHandOver::Outcome::listening);
    EXPECT_EQ (modeOf (folder), 0700u);
    EXPECT_EQ (modeOf (first.getSocketFile()), 0600u);

    const std::vector<Arguments> sent {
        { "/home/n/Chapter 1.wav" },
        { "\"/home/n/Chapter 1.wav\" /home/n/ch2.mp3\t/home/n/Book\n" },
        { "/home/n/tab\there.wav", "/home/n/line\nbreak.wav", "/home/n/quo\"te.wav", "/home/n/it's.wav",
          "  blanks  ", "", "back\\slash", "/last" },
        { juce::String (juce::CharPointer_UTF8 ("/home/n/Kapitel \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x80\x93 1.flac")),
          juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac.wav")) },
        {},
        { "" },
        { juce::String::repeatedString ("x", 100000), juce::String::repeatedString ("y", 1000) },
    };

    for (const auto& arguments : sent)
    {
        InstanceHandOver second (folder, nullptr);
        EXPECT_EQ (second.handOverOrListen (arguments), InstanceHandOver::Outcome::handedOver);
        EXPECT_FALSE (second.isListening());
    }

    EXPECT_EQ (inbox.waitFor (sent.size()), sent);
}

TEST (InstanceHandOver, SecondListenerRefusesAndReachesTheFirst)
{
    test::TemporaryFolder temp;
    Inbox firstInbox, secondInbox;
    InstanceHandOver first (temp.getFile ("h"), firstInbox.callback());
    InstanceHandOver second (temp.getFile ("h"), secondInbox.callback());

    ASSERT_TRUE (first.listen());
    EXPECT_FALSE (second.listen());
    EXPECT_FALSE (second.isListening());
    EXPECT_TRUE (second.send ({ "one" }));
    EXPECT_EQ (second.handOverOrListen ({ "two" }), InstanceHandOver::Outcome::handedOver);
    EXPECT_EQ (firstInbox.waitFor (2), each ({ "one", "two" }));

    first.stop();
    EXPECT_FALSE (first.getSocketFile().exists());
    EXPECT_FALSE (second.send ({ "nobody listens" }));
    EXPECT_TRUE (second.listen());
    EXPECT_TRUE (first.send ({ "three" }));
    EXPECT_EQ (secondInbox.waitFor (1), each ({ "three" }));
    EXPECT_EQ (firstInbox.get().size(), 2u);
}

TEST (InstanceHandOver, SimultaneousLaunchesMakeExactlyOneListener)
{
    test::TemporaryFolder temp;
    constexpr int launches = 8;
    Inbox inbox;
    std::vector<std::unique_ptr<InstanceHandOver>> instances;
    for (int i = 0; i < launches; ++i)
        instances.push_back (std::make_unique<InstanceHandOver> (temp.getFile ("h"), inbox.callback()));

    std::vector<InstanceHandOver::Outcome> outcomes (launches, InstanceHandOver::Outcome::failed);
    std::vector<std::thread> threads;
    for (int i = 0; i < launches; ++i)
        threads.emplace_back ([&, i] { outcomes[(size_t) i] = instances[(size_t) i]->handOverOrListen ({ juce::String (i) }); });
    for (auto& t : threads)
        t.join();

    int listening = 0, handedOver = 0, listener = -1;
    for (int i = 0; i < launches; ++i)
    {
        if (outcomes[(size_t) i] == InstanceHandOver::Outcome::listening) { ++listening; listener = i; }
        if (outcomes[(size_t) i] == InstanceHandOver::Outcome::handedOver) ++handedOver;
    }
    EXPECT_EQ (listening, 1);
    EXPECT_EQ (handedOver, launches - 1);

    juce::StringArray received;
    for (const auto& arguments : inbox.waitFor ((size_t) handedOver))
        received.addArray (arguments);
    received.sortNatural();
    juce::StringArray expected;
    for (int i = 0; i < launches; ++i)
        if (i != listener)
            expected.add (juce::String (i));
    EXPECT_EQ (received, expected);
}

TEST (InstanceHandOver, StaleSocketFileIsReplaced)
{
    test::TemporaryFolder temp;
    ASSERT_EQ (::chmod (temp.get().getFullPathName().toRawUTF8(), 0700), 0);
    Inbox inbox;
    InstanceHandOver handOver (temp.get(), inbox.callback());

    // A socket bound and closed without removing its file, as after a crash.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, handOver.getSocketFile().getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const auto stale = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (stale, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (stale);
    ASSERT_TRUE (handOver.getSocketFile().exists());

    InstanceHandOver sender (temp.get(), nullptr);
    EXPECT_FALSE (sender.send ({ "lost" }));
    ASSERT_EQ (handOver.handOverOrListen ({}), InstanceHandOver::Outcome::listening);
    EXPECT_EQ (sender.handOverOrListen ({ "/a.wav" }), InstanceHandOver::Outcome::handedOver);
    EXPECT_EQ (inbox.waitFor (1), each ({ "/a.wav" }));
}

TEST (InstanceHandOver, UnsafeFoldersAreRefused)
{
    test::TemporaryFolder temp;
    const auto safe = temp.getFile ("safe");
    ASSERT_TRUE (safe.createDirectory());
    ASSERT_EQ (::chmod (safe.getFullPathName().toRawUTF8(), 0700), 0);

    const auto link = temp.getFile ("link");
    ASSERT_EQ (::symlink (safe.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto plainFile = temp.getFile ("file");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    struct Row { const char* name; mode_t mode; };
    const Row modes[] = { { "0755", 0755 }, { "0750", 0750 }, { "0701", 0701 }, { "0710", 0710 }, { "0707", 0707 } };

    std::vector<juce::File> unsafe { link, plainFile, temp.getFile ("missing-parent/folder") };
    for (const auto& row : modes)
    {
        const auto f = temp.getFile (juce::String ("mode-") + row.name);
        ASSERT_TRUE (f.createDirectory());
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), row.mode), 0);
        unsafe.push_back (f);
    }

    if (::geteuid() == 0)
    {
        const auto foreign = temp.getFile ("foreign");
        ASSERT_TRUE (foreign.createDirectory());
        ASSERT_EQ (::chmod (foreign.getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 1, 1), 0);
        unsafe.push_back (foreign);
    }

    for (const auto& f : unsafe)
    {
        SCOPED_TRACE (f.getFullPathName().toStdString());
        InstanceHandOver handOver (f, nullptr);
        EXPECT_EQ (handOver.handOverOrListen ({ "x" }), InstanceHandOver::Outcome::failed);
        EXPECT_FALSE (handOver.listen());
        EXPECT_FALSE (handOver.send ({ "x" }));
        EXPECT_FALSE (handOver.isListening());
    }

    // Nothing was created behind the link, nor in the folders that were refused.
    EXPECT_FALSE (safe.getChildFile ("instance.socket").exists());
    EXPECT_FALSE (safe.getChildFile ("instance.lock").exists());
    EXPECT_FALSE (temp.getFile ("mode-0755").getChildFile ("instance.lock").exists());

    InstanceHandOver relative (juce::File(), nullptr);
    EXPECT_EQ (relative.handOverOrListen ({ "x" }), InstanceHandOver::Outcome::failed);

    InstanceHandOver real (safe, nullptr);
    EXPECT_EQ (real.handOverOrListen ({ "x" }), InstanceHandOver::Outcome::listening);
}

TEST (InstanceHandOver, BadMessagesAreDroppedAndTheListenerGoesOn)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    InstanceHandOver listener (folder, inbox.callback());
    ASSERT_TRUE (listener.listen());
    InstanceHandOver sender (folder, nullptr);

    // Over the bound: refused whole, never cut to a partial argument list.
    juce::StringArray tooMany;
    const auto longest = "/" + juce::String::repeatedString ("a", 128 * 1024 - 2);   // as long as the system allows
    for (size_t i = 0; i <= InstanceHandOver::maxMessageBytes / (128 * 1024); ++i)
        tooMany.add (longest);
    EXPECT_FALSE (sender.send (tooMany));

    // Not UTF-8, not ended by a NUL, shorter or longer than its length says, without the mark
    // that begins a message, a length over the bound, the old text form, or nothing at all:
    // no acknowledgement, nothing handed on.
    static_assert (InstanceHandOver::maxMessageBytes + 1 == 0x04000001, "the row below announces one byte over the bound");
    const std::vector<std::vector<unsigned char>> invalid {
        { 'V', 0, 0, 0, 5, '/', 0xff, 0xfe, 'a', 0 },
        { 'V', 0, 0, 0, 3, '/', 0xc3, 0 },
        { 'V', 0, 0, 0, 4, '/', 0xc0, 0x80, 0 },
        { 'V', 0, 0, 0, 4, '/', 'a', 0, 'b' },
        { 'V', 0, 0, 0, 4, '/', 'a', 0 },
        { 'V', 0, 0, 0, 3, '/', 'a', 0, 'K' },
        { 'V', 0x04, 0, 0, 1, 0 },
        { 'V', 0, 0, 0 },
        { 'C', '/', 'a', '.', 'w', 'a', 'v' },
        { '/', 'a', '.', 'w', 'a', 'v' },
        {},
    };
    for (const auto& bytes : invalid)
    {
        SCOPED_TRACE (bytes.size());
        const auto fd = connectRaw (listener);
        EXPECT_EQ (::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t) bytes.size());
        ::shutdown (fd, SHUT_WR);
        EXPECT_EQ (nextByte (fd), endOfStream);
        ::close (fd);
    }

    // A peer that never finishes does not hold the others up.
    const auto stalled = connectRaw (listener);
    EXPECT_EQ (::send (stalled, "V\0\0\0\x09/half", 10, MSG_NOSIGNAL), 10);
    EXPECT_TRUE (sender.send ({ "/after.wav" }));
    ::close (stalled);

    EXPECT_EQ (inbox.waitFor (1), each ({ "/after.wav" }));
}

TEST (InstanceHandOver, StalledClientsDelayNoHandOver)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    InstanceHandOver listener (folder, inbox.callback());
    ASSERT_TRUE (listener.listen());

    // Three connections that never send, and one that stops half-way through a message; each
    // alone would take the listener's whole receive time were they served in turn.
    std::vector<int> stalled;
    for (int i = 0; i < 3; ++i)
        stalled.push_back (connectRaw (listener));
    stalled.push_back (connectRaw (listener));
    EXPECT_EQ (::send (stalled.back(), "V\0\0\0\x20/pa", 8, MSG_NOSIGNAL), 8);

    for (int round = 0; round < 3; ++round)
    {
        InstanceHandOver launch (folder, nullptr);
        EXPECT_EQ (launch.handOverOrListen ({ "/real " + juce::String (round) + ".wav" }),
                   InstanceHandOver::Outcome::handedOver);
    }

    EXPECT_EQ (inbox.waitFor (3), each ({ "/real 0.wav", "/real 1.wav", "/real 2.wav" }));

    for (const auto fd : stalled)
        ::close (fd);
}

TEST (InstanceHandOver, AHandOverWhoseSenderGaveUpIsNeverDelivered)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    InstanceHandOver listener (folder, inbox.callback());
    ASSERT_TRUE (listener.listen());

    const auto message = HandOverMessage::encode ({ "/abandoned.wav" });
    ASSERT_FALSE (message.isEmpty());

    const auto sendWhole = [&] (int fd)
    {
        EXPECT_EQ (::send (fd, message.getData(), message.getSize(), MSG_NOSIGNAL), (ssize_t) message.getSize());
        EXPECT_EQ (nextByte (fd), 'A');
    };

    // The sender had its acknowledgement but gave up before confirming: the listener ends the
    // connection without passing anything on.
    {
        const auto fd = connectRaw (listener);
        sendWhole (fd);
        ::shutdown (fd, SHUT_WR);
        EXPECT_EQ (nextByte (fd), endOfStream);
        ::close (fd);
    }

    // The sender stalls past the listener's wait for the confirmation: once the listener has
    // let go of the connection, the late confirmation fails at the sender, which therefore
    // knows that nothing was delivered.
    {
        const auto fd = connectRaw (listener);
        sendWhole (fd);
        EXPECT_EQ (nextByte (fd), endOfStream);
        const char confirmation = 'K';
        EXPECT_EQ (::send (fd, &confirmation, 1, MSG_NOSIGNAL), -1);
        ::close (fd);
    }

    // A confirmation sent in time is delivered, once.
    {
        const auto fd = connectRaw (listener);
        sendWhole (fd);
        const char confirmation = 'K';
        EXPECT_EQ (::send (fd, &confirmation, 1, MSG_NOSIGNAL), 1);
        EXPECT_EQ (nextByte (fd), endOfStream);
        ::close (fd);
    }

    EXPECT_EQ (inbox.waitFor (1), each ({ "/abandoned.wav" }));
    EXPECT_EQ (inbox.get().size(), 1u);
}

TEST (InstanceHandOver, LongArgumentListsArriveWhole)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    InstanceHandOver listener (folder, inbox.callback());
    ASSERT_TRUE (listener.listen());

    // A book of 11,000 chapters in folders with long names (1.9 MB), then arguments that fill
    // the message to its bound, each as long as the system allows one.
    std::vector<Arguments> sent (2);
    for (int i = 0; i < 11000; ++i)
        sent[0].add ("/home/narrator/Books/Folder " + juce::String (i / 100) + " with a rather long name so that the paths add up"
                     + "/Chapter " + juce::String (i) + " of the audiobook as it was recorded, take two.wav");
    for (size_t left = InstanceHandOver::maxMessageBytes; left > 0; left -= std::min (left, (size_t) 128 * 1024))
        sent[1].add ("/" + juce::String::repeatedString (juce::String (sent[1].size() % 10), (int) std::min (left, (size_t) 128 * 1024) - 2));
    ASSERT_EQ (HandOverMessage::encode (sent[1]).getSize(), HandOverMessage::headerBytes + InstanceHandOver::maxMessageBytes);

    for (const auto& arguments : sent)
    {
        InstanceHandOver launch (folder, nullptr);
        EXPECT_EQ (launch.handOverOrListen (arguments), InstanceHandOver::Outcome::handedOver);
    }

    const auto received = inbox.waitFor (sent.size());
    ASSERT_EQ (received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE (received[i] == sent[i]) << "hand-over " << i << ": " << received[i].size() << " arguments";
}

TEST (InstanceHandOver, TheListenerHoldsNoMoreThanItsLimit)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    InstanceHandOver::Limits limits;
    limits.maxHeldBytes = 1000;
    limits.receiveTimeoutMs = 60000;   // nothing here ends by a timeout
    limits.messageTimeoutMs = 120000;
    InstanceHandOver listener (folder, inbox.callback(), limits);
    ASSERT_TRUE (listener.listen());

    // Two messages read whole and held, waiting for their confirmations: 900 bytes.
    const auto first = connectRaw (listener), second = connectRaw (listener);
    ASSERT_TRUE (sendAndAwaitAcknowledgement (first, messageOfSize (600, 'a')));
    ASSERT_TRUE (sendAndAwaitAcknowledgement (second, messageOfSize (300, 'b')));

    // 200 more would pass the limit: dropped unacknowledged, as is a sender that would.
    const auto third = connectRaw (listener);
    EXPECT_FALSE (sendAndAwaitAcknowledgement (third, messageOfSize (200, 'c')));
    ::close (third);
    InstanceHandOver sender (folder, nullptr);
    EXPECT_FALSE (sender.send ({ juce::String::repeatedString ("d", 194) }));

    // Once the first is delivered, its bytes are free again.
    const char confirmation = 'K';
    ASSERT_EQ (::send (first, &confirmation, 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ (inbox.waitFor (1).front()[0].length(), 600 - 6);
    EXPECT_TRUE (sender.send ({ juce::String::repeatedString ("e", 194) }));
    EXPECT_EQ (inbox.waitFor (2)[1][0], juce::String::repeatedString ("e", 194));

    ::close (first);
    ::close (second);
    EXPECT_EQ (inbox.get().size(), 2u);
}

TEST (InstanceHandOver, AMessageIsCutOffOnlyWhenItStallsOrTakesTooLongAsAWhole)
{
    test::TemporaryFolder temp;
    Inbox inbox;

    // Bytes that keep coming, each well within the wait for the next, for longer in all than
    // that wait: the message is taken.
    {
        InstanceHandOver::Limits limits;
        limits.receiveTimeoutMs = 4000;
        limits.messageTimeoutMs = 120000;
        InstanceHandOver listener (temp.getFile ("slow"), inbox.callback(), limits);
        ASSERT_TRUE (listener.listen());

        const auto message = messageOfSize (50, 's');
        const auto fd = connectRaw (listener);
        const auto start = juce::Time::getMillisecondCounter();
        for (size_t i = 0; i + 1 < message.getSize(); ++i)
        {
            ASSERT_EQ (::send (fd, static_cast<const char*> (message.getData()) + i, 1, MSG_NOSIGNAL), 1) << i;
            juce::Thread::sleep (100);
        }
        ASSERT_GT (juce::Time::getMillisecondCounter() - start, (juce::uint32) limits.receiveTimeoutMs);

        juce::MemoryBlock last (static_cast<const char*> (message.getData()) + message.getSize() - 1, 1);
        ASSERT_TRUE (sendAndAwaitAcknowledgement (fd, last));
        const char confirmation = 'K';
        ASSERT_EQ (::send (fd, &confirmation, 1, MSG_NOSIGNAL), 1);
        EXPECT_EQ (inbox.waitFor (1).front()[0], juce::String::repeatedString ("s", 44));
        ::close (fd);
    }

    // A message whose bytes trickle on past the whole exchange's limit is dropped.
    {
        InstanceHandOver::Limits limits;
        limits.receiveTimeoutMs = 60000;
        limits.messageTimeoutMs = 1000;
        InstanceHandOver listener (temp.getFile ("trickle"), inbox.callback(), limits);
        ASSERT_TRUE (listener.listen());

        const auto fd = connectRaw (listener);
        const auto header = messageOfSize (1000, 't');
        const auto start = juce::Time::getMillisecondCounter();
        bool closed = false;
        for (size_t i = 0; i < header.getSize() && ! closed; ++i)
        {
            ::send (fd, static_cast<const char*> (header.getData()) + i, 1, MSG_NOSIGNAL);
            closed = closedByListener (fd, 50);
        }
        EXPECT_TRUE (closed);
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) limits.messageTimeoutMs);
        ::close (fd);
    }

    EXPECT_EQ (inbox.get().size(), 1u);
}

TEST (InstanceHandOver, StopsPromptlyOnDestruction)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    juce::File socketFile;
    int stalled = -1;

    const auto start = juce::Time::getMillisecondCounter();
    {
        InstanceHandOver listener (folder, nullptr);
        ASSERT_TRUE (listener.listen());
        socketFile = listener.getSocketFile();
        stalled = connectRaw (listener); // in the middle of a message when the listener goes
        EXPECT_EQ (::send (stalled, "/x", 2, MSG_NOSIGNAL), 2);
        juce::Thread::sleep (20);
    }
    const auto elapsedMs = juce::Time::getMillisecondCounter() - start;
    ::close (stalled);

    EXPECT_LT (elapsedMs, (juce::uint32) InstanceHandOver::Limits().receiveTimeoutMs / 2);
    EXPECT_FALSE (socketFile.exists());

    InstanceHandOver next (folder, nullptr);
    EXPECT_EQ (next.handOverOrListen (Arguments()), InstanceHandOver::Outcome::listening);
}

TEST (InstanceHandOver, OnceStoppingBeganALaunchListensItselfAndNothingIsDropped)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Gate gate;
    Inbox inbox, laterInbox;
    std::mutex settledLock;
    std::condition_variable settledChanged;
    int deliveredWhenSettled = -1;

    const auto record = inbox.callback();
    InstanceHandOver first (folder, [&] (const Arguments& arguments) { record (arguments); gate.pass(); });
    const OpenOnExit openOnExit { gate };
    ASSERT_TRUE (first.listen());

    // The listener is held while it hands on a launch's files...
    InstanceHandOver::Outcome before = InstanceHandOver::Outcome::failed;
    std::thread launch ([&] { before = InstanceHandOver (folder, nullptr).handOverOrListen ({ "/before.wav" }); });
    ASSERT_TRUE (gate.waitUntilReached());
    launch.join();
    EXPECT_EQ (before, InstanceHandOver::Outcome::handedOver);

    // ...when its program starts quitting.
    ASSERT_TRUE (first.stopAccepting ([&]
    {
        const std::lock_guard<std::mutex> guard (settledLock);
        deliveredWhenSettled = (int) inbox.get().size();
        settledChanged.notify_all();
    }));
    EXPECT_FALSE (first.stopAccepting ([] { ADD_FAILURE() << "a second call was answered"; }));

    // A launch from now on is not taken by the instance on its way out: it listens itself.
    InstanceHandOver later (folder, laterInbox.callback());
    EXPECT_EQ (later.handOverOrListen ({ "/after.wav" }), InstanceHandOver::Outcome::listening);

    gate.open();
    {
        std::unique_lock<std::mutex> guard (settledLock);
        ASSERT_TRUE (settledChanged.wait_for (guard, std::chrono::milliseconds (waitLimitMs), [&] { return deliveredWhenSettled >= 0; }))
            << "the stopping listener never said it had settled";
    }
    EXPECT_EQ (deliveredWhenSettled, 1);
    EXPECT_EQ (inbox.get(), each ({ "/before.wav" }));

    // The old instance ends without taking the new one's socket with it.
    first.stop();
    EXPECT_TRUE (later.getSocketFile().exists());
    EXPECT_EQ (InstanceHandOver (folder, nullptr).handOverOrListen ({ "/next.wav" }), InstanceHandOver::Outcome::handedOver);
    EXPECT_EQ (laterInbox.waitFor (1), each ({ "/next.wav" }));
    EXPECT_EQ (inbox.get().size(), 1u);
}

TEST (InstanceHandOver, AStoppingListenerTellsEverySenderItHasNotDeliveredTo)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    Inbox inbox;
    std::atomic<bool> settled { false };
    InstanceHandOver::Limits limits;
    limits.receiveTimeoutMs = 600000;   // nothing here ends by a timeout
    limits.messageTimeoutMs = 600000;
    InstanceHandOver listener (folder, inbox.callback(), limits);
    ASSERT_TRUE (listener.listen());

    const auto message = HandOverMessage::encode ({ "/x.wav" });
    const auto confirmed = HandOverMessage::encode ({ "/confirmed.wav" });
    const char confirmation = 'K';

    // Connections caught in each state by the stop, and the bytes each then reads to its end.
    // A whole message not yet answered may be acknowledged before the stop or not.
    struct Row { const char* name; int fd; std::vector<int> expected; bool mayBeAcknowledged = false; };
    std::vector<Row> rows;
    rows.push_back ({ "connected, nothing sent", connectRaw (listener), { 'Q' } });
    rows.push_back ({ "half a message", connectRaw (listener), { 'Q' } });
    ASSERT_EQ (::send (rows.back().fd, message.getData(), message.getSize() / 2, MSG_NOSIGNAL), (ssize_t) message.getSize() / 2);
    rows.push_back ({ "whole, not answered yet", connectRaw (listener), { 'Q' }, true });
    ASSERT_EQ (::send (rows.back().fd, message.getData(), message.getSize(), MSG_NOSIGNAL), (ssize_t) message.getSize());
    rows.push_back ({ "acknowledged, not confirmed", connectRaw (listener), { 'Q' } });
    ASSERT_TRUE (sendAndAwaitAcknowledgement (rows.back().fd, message));
    rows.push_back ({ "confirmed", connectRaw (listener), {} });
    ASSERT_TRUE (sendAndAwaitAcknowledgement (rows.back().fd, confirmed));
    ASSERT_EQ (::send (rows.back().fd, &confirmation, 1, MSG_NOSIGNAL), 1);

    ASSERT_TRUE (listener.stopAccepting ([&] { settled = true; }));
    EXPECT_EQ (connectionError (listener), ECONNREFUSED);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::vector<int> bytes;
        for (int b; (b = nextByte (row.fd)) >= 0;)
            bytes.push_back (b);
        if (row.mayBeAcknowledged && ! bytes.empty() && bytes.front() == 'A')
            bytes.erase (bytes.begin());
        EXPECT_EQ (bytes, row.expected);

        // A sender told so knows that its confirmation cannot reach the listener.
        if (! row.expected.empty())
        {
            EXPECT_EQ (::send (row.fd, &confirmation, 1, MSG_NOSIGNAL), -1);
        }
    }

    EXPECT_EQ (inbox.waitFor (1), each ({ "/confirmed.wav" }));
    listener.stop();
    EXPECT_TRUE (settled);
    EXPECT_EQ (inbox.get().size(), 1u);

    for (const auto& row : rows)
        ::close (row.fd);
}

TEST (InstanceHandOver, ALaunchTurnedAwayTriesAgainAndListensItself)
{
    test::TemporaryFolder temp;
    const auto folder = temp.getFile ("h");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);

    // A listener that stops while the launch talks to it: it refuses new connections, then
    // tells the launch, before or after acknowledging its message.
    for (const bool acknowledgeFirst : { false, true })
    {
        SCOPED_TRACE (acknowledgeFirst ? "after the acknowledgement" : "before the acknowledgement");
        InstanceHandOver probe (folder, nullptr);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, probe.getSocketFile().getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        ::unlink (address.sun_path);
        const auto stopping = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::bind (stopping, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ASSERT_EQ (::listen (stopping, 8), 0);
        const timeval bound { waitLimitMs / 1000, 0 };
        ::setsockopt (stopping, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof (bound));

        const auto message = HandOverMessage::encode ({ "/turned away.wav" });
        std::thread listener ([&]
        {
            const auto fd = ::accept (stopping, nullptr, nullptr);
            ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof (bound));
            std::vector<char> received (message.getSize());
            for (size_t taken = 0; fd >= 0 && taken < received.size();)
            {
                const auto n = ::recv (fd, received.data() + taken, received.size() - taken, 0);
                if (n <= 0)
                    break;
                taken += (size_t) n;
            }

            // The confirmation is refused before the acknowledgement leaves.
            ::shutdown (fd, SHUT_RD);
            ::close (stopping);
            if (acknowledgeFirst)
                ::send (fd, "A", 1, MSG_NOSIGNAL);
            ::send (fd, "Q", 1, MSG_NOSIGNAL);
            ::close (fd);
        });

        Inbox inbox;
        InstanceHandOver launch (folder, inbox.callback());
        EXPECT_EQ (launch.handOverOrListen ({ "/turned away.wav" }), InstanceHandOver::Outcome::listening);
        listener.join();

        EXPECT_EQ (InstanceHandOver (folder, nullptr).handOverOrListen ({ "/next.wav" }), InstanceHandOver::Outcome::handedOver);
        EXPECT_EQ (inbox.waitFor (1), each ({ "/next.wav" }));
    }
}

TEST (InstanceHandOver, DefaultFolderIsPerUser)
{
    const auto* saved = std::getenv ("XDG_RUNTIME_DIR");
    const juce::String previous (saved != nullptr ? saved : "");
    test::TemporaryFolder temp;
    const juce::File fallback ("/tmp/lexameter-" + juce::String ((juce::uint64) ::geteuid()));

    struct Row { juce::String value; juce::File expected; };
    const Row rows[] = {
        { temp.get().getFullPathName(), temp.getFile ("lexameter") },
        { "relative/run", fallback },
        { temp.getFile ("missing").getFullPathName(), fallback },
        { "", fallback },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value.toStdString());
        ::setenv ("XDG_RUNTIME_DIR", row.value.toRawUTF8(), 1);
        EXPECT_EQ (InstanceHandOver::getDefaultFolder(), row.expected);
    }

    if (saved != nullptr)
        ::setenv ("XDG_RUNTIME_DIR", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_RUNTIME_DIR");
}
