// The clipboard owner under a real X server: other X clients (xclip, or a reader of the test's
// own on a connection of its own) read what it copies while the test's message loop answers.
#include "ClipboardOwner.h"
#include "ClipboardTestSupport.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Lexameter::test;
using Lexameter::ClipboardOwner;

/** Numbered lines with two-byte and three-byte characters, so that a lost, repeated or
    reordered increment shows, and increments split characters. */
std::string numberedText (size_t bytes)
{
    std::string text;
    text.reserve (bytes + 64);
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + std::to_string (line) + " \xc2\xb7 level \xe2\x88\x92" "20.0 dB\n";
    text.resize (bytes);
    return text;
}

/** Errors that reach the process's X error handler, which the test sets. */
int& processHandlerErrors()
{
    static int count = 0;
    return count;
}

int countError (::Display*, XErrorEvent*)
{
    ++processHandlerErrors();
    return 0;
}

class ClipboardOwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! onPath ("xclip"))
            GTEST_SKIP() << "needs an X display and xclip";

        settleXServer();
        processHandlerErrors() = 0;
        previousHandler = ::XSetErrorHandler (countError);
    }

    void TearDown() override
    {
        if (previousHandler != nullptr)
            ::XSetErrorHandler (previousHandler);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XErrorHandler previousHandler = nullptr;
};

/** A clipboard reader of the test's own: asks for the text into a property of its window and
    then does, step by step, what the test tells it. */
class Reader
{
public:
    Reader()
    {
        settleXServer();
        display = ::XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        window = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        ::XSelectInput (display, window, PropertyChangeMask);
        clipboard = ::XInternAtom (display, "CLIPBOARD", False);
        utf8String = ::XInternAtom (display, "UTF8_STRING", False);
        incr = ::XInternAtom (display, "INCR", False);
        property = ::XInternAtom (display, "LEXAMETER_TEST_PASTE", False);
    }

    ~Reader()
    {
        if (display != nullptr)
            ::XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    /** Asks for the text and waits, dispatching, for the answer; returns the type of what was
        put in the property, or None when nothing came or the request was refused. */
    ::Atom request()
    {
        ::XConvertSelection (display, clipboard, utf8String, property, window, CurrentTime);
        ::XFlush (display);

        XEvent event;
        if (! dispatchUntil ([&] { return ::XCheckTypedWindowEvent (display, window, SelectionNotify, &event) != 0; }, 10000)
            || event.xselection.property == None)
            return None;

        // The answer's own write came before it: only later writes are increments.
        while (::XCheckTypedWindowEvent (display, window, PropertyNotify, &event)) {}

        return read (false).first;
    }

    /** Deletes the property, which asks the owner for the next increment. */
    void deleteProperty()
    {
        ::XDeleteProperty (display, window, property);
        ::XFlush (display);
    }

    /** Waits, dispatching, for the owner to write the next increment; returns its size in bytes,
        or -1 when none came. */
    long waitForIncrement()
    {
        XEvent event;
        const auto arrived = dispatchUntil ([&]
        {
            while (::XCheckTypedWindowEvent (display, window, PropertyNotify, &event))
                if (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue)
                    return true;
            return false;
        }, 10000);

        return arrived ? (long) read (false).second.size() : -1;
    }

    void destroyWindow()
    {
        ::XDestroyWindow (display, window);
        ::XFlush (display);
    }

    void disconnect()
    {
        ::XCloseDisplay (std::exchange (display, nullptr));
    }

private:
    std::pair<::Atom, std::string> read (bool deleteIt)
    {
        ::Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        ::XGetWindowProperty (display, window, property, 0, 1 << 24, deleteIt, AnyPropertyType,
                              &type, &format, &items, &remaining, &data);
        std::string bytes;
        if (data != nullptr)
        {
            if (format == 8)
                bytes.assign (reinterpret_cast<const char*> (data), items);
            ::XFree (data);
        }
        return { type, bytes };
    }

    ::Display* display = nullptr;
    ::Window window = 0;

public:
    ::Atom clipboard = 0, utf8String = 0, incr = 0, property = 0;
};

//==============================================================================
TEST_F (ClipboardOwnerTest, TextsOfEverySizeReachAnotherProgramWhole)
{
    constexpr size_t increment = 256 * 1024;

    const struct { const char* name; std::string text; } cases[] = {
        { "empty", "" },
        { "a time", "1:52" },
        { "UTF-8", "level \xe2\x88\x92" "20.0 dB \xc2\xb7 caf\xc3\xa9\n" },
        { "one increment", numberedText (increment) },
        { "one byte more", numberedText (increment + 1) },
        { "two increments exactly", numberedText (2 * increment) },
        { "3 MB, a large book's report", numberedText (3 * 1000 * 1000) },
    };

    ClipboardOwner owner;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (owner.copy (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())));
        EXPECT_TRUE (owner.ownsClipboard());

        const auto pasted = pasteWithXclip();
        ASSERT_TRUE (pasted.has_value()) << "xclip got no answer";
        EXPECT_EQ (pasted->size(), c.text.size());
        EXPECT_TRUE (*pasted == c.text);
        EXPECT_TRUE (dispatchUntil ([&] { return owner.getNumTransfers() == 0; }, 10000)) << "a transfer was never finished";
    }

    EXPECT_EQ (processHandlerErrors(), 0);
}

TEST_F (ClipboardOwnerTest, OffersTextTypesAndGivesStringAsLatin1)
{
    ClipboardOwner owner;
    ASSERT_TRUE (owner.copy (juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x88\x92" "3 dB")));

    const auto targets = pasteWithXclip ("TARGETS");
    ASSERT_TRUE (targets.has_value());
    const auto offered = juce::StringArray::fromLines (juce::String (*targets));
    for (const auto* type : { "TARGETS", "UTF8_STRING", "STRING", "TEXT" })
        EXPECT_TRUE (offered.contains (type)) << type << " not in " << *targets;

    EXPECT_EQ (pasteWithXclip ("STRING"), std::optional<std::string> ("caf\xe9 ?3 dB"));
    EXPECT_EQ (pasteWithXclip ("TEXT"), std::optional<std::string> ("caf\xc3\xa9 \xe2\x88\x92" "3 dB"));

    // A type it does not offer is refused, and xclip says so by failing.
    EXPECT_EQ (pasteWithXclip ("image/png"), std::nullopt);
}

TEST_F (ClipboardOwnerTest, SeveralReadersOfALargeTextAtOnceEachGetAllOfIt)
{
    const auto text = numberedText (3 * 1000 * 1000);
    ClipboardOwner owner;
    ASSERT_TRUE (owner.copy (juce::String::fromUTF8 (text.data(), (int) text.size())));

    std::vector<std::unique_ptr<BackgroundCommand>> readers;
    for (int i = 0; i < 3; ++i)
        readers.push_back (std::make_unique<BackgroundCommand> (juce::StringArray { "xclip", "-o", "-selection", "clipboard" }));

    ASSERT_TRUE (dispatchUntil ([&]
    {
        for (auto& reader : readers)
            if (reader->isRunning())
                return false;
        return true;
    }, 60000)) << "a reader had not finished after a minute";

    for (auto& reader : readers)
    {
        EXPECT_EQ (reader->getExitCode(), 0u);
        const auto pasted = reader->getOutput();
        EXPECT_EQ (pasted.size(), text.size());
        EXPECT_TRUE (pasted == text);
    }
}

TEST_F (ClipboardOwnerTest, AnotherProgramTakesTheClipboardAndACopyTakesItBack)
{
    ClipboardOwner owner;
    ASSERT_TRUE (owner.copy ("mine"));

    // JUCE's clipboard is another X connection; its read is a round trip, after which the
    // server has told the owner that it lost the clipboard.
    juce::SystemClipboard::copyTextToClipboard ("theirs");
    ASSERT_EQ (juce::SystemClipboard::getTextFromClipboard(), "theirs");
    EXPECT_TRUE (dispatchUntil ([&] { return ! owner.ownsClipboard(); }, 10000));
    EXPECT_EQ (pasteWithXclip(), std::optional<std::string> ("theirs"));

    ASSERT_TRUE (owner.copy ("mine again"));
    EXPECT_EQ (pasteWithXclip(), std::optional<std::string> ("mine again"));

    // Taken and taken back before the owner has read the news: the old notice changes nothing.
    juce::SystemClipboard::copyTextToClipboard ("theirs for a moment");
    ASSERT_EQ (juce::SystemClipboard::getTextFromClipboard(), "theirs for a moment");
    ASSERT_TRUE (owner.copy ("mine at last"));
    EXPECT_TRUE (owner.ownsClipboard());
    EXPECT_EQ (pasteWithXclip(), std::optional<std::string> ("mine at last"));
}

TEST_F (ClipboardOwnerTest, AReaderThatGoesAwayMidTransferIsForgotten)
{
    const auto text = numberedText (3 * 1000 * 1000);

    // The second reader's window may get the first one's id, while news of the first is still
    // on its way to the owner.
    const struct { const char* name; bool closesConnection; } cases[] = {
        { "destroys its window as it asks for more", false },
        { "closes its connection after the first increment", true },
    };

    ClipboardOwner owner;
    ASSERT_TRUE (owner.copy (juce::String::fromUTF8 (text.data(), (int) text.size())));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reader reader;
        ASSERT_TRUE (reader.isOpen());
        ASSERT_EQ (reader.request(), reader.incr);
        EXPECT_EQ (owner.getNumTransfers(), 1);

        if (c.closesConnection)
        {
            reader.deleteProperty();
            ASSERT_GT (reader.waitForIncrement(), 0);
            reader.disconnect();
        }
        else
        {
            // Both reach the server at once: the owner writes to a window that is gone.
            reader.deleteProperty();
            reader.destroyWindow();
        }

        EXPECT_TRUE (dispatchUntil ([&] { return owner.getNumTransfers() == 0; }, 10000));
    }

    // Its errors stayed with it, and it still serves the next reader.
    EXPECT_EQ (processHandlerErrors(), 0);
    const auto pasted = pasteWithXclip();
    ASSERT_TRUE (pasted.has_value());
    EXPECT_TRUE (*pasted == text);
}

TEST_F (ClipboardOwnerTest, AReaderThatStopsAskingIsGivenUpAfterTheTimeout)
{
    const auto text = numberedText (1000 * 1000);
    ClipboardOwner owner;
    owner.transferTimeoutMilliseconds = 200;
    ASSERT_TRUE (owner.copy (juce::String::fromUTF8 (text.data(), (int) text.size())));

    Reader reader;
    ASSERT_TRUE (reader.isOpen());
    ASSERT_EQ (reader.request(), reader.incr);
    reader.deleteProperty();
    ASSERT_GT (reader.waitForIncrement(), 0);
    ASSERT_EQ (owner.getNumTransfers(), 1);

    EXPECT_TRUE (dispatchUntil ([&] { return owner.getNumTransfers() == 0; }, 10000)) << "the stalled transfer was kept";
    EXPECT_EQ (processHandlerErrors(), 0);
}

TEST_F (ClipboardOwnerTest, OwnerOnADisplayThatCannotBeOpenedCopiesNothing)
{
    ClipboardOwner earlier;
    ASSERT_TRUE (earlier.copy ("earlier"));

    int number = 4242;
    while (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
        ++number;

    ClipboardOwner unreachable ("unix:" + juce::String (number));
    EXPECT_FALSE (unreachable.copy ("lost"));
    EXPECT_FALSE (unreachable.ownsClipboard());
    EXPECT_FALSE (unreachable.copy ("lost again"));

    EXPECT_TRUE (earlier.ownsClipboard());
    EXPECT_EQ (pasteWithXclip(), std::optional<std::string> ("earlier"));
}

} // namespace
