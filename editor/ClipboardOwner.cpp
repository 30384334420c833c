#include "ClipboardOwner.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
#endif

namespace Lexameter
{

namespace
{

struct SharedClipboardOwner  : public juce::DeletedAtShutdown
{
    ~SharedClipboardOwner() override    { clearSingletonInstance(); }

    ClipboardOwner owner;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedClipboardOwner)
};

JUCE_IMPLEMENT_SINGLETON (SharedClipboardOwner)

} // namespace

ClipboardOwner& ClipboardOwner::getShared()
{
    return SharedClipboardOwner::getInstance()->owner;
}

#if JUCE_LINUX

namespace
{

/** While it lives, the X errors of one connection go to a list, and every other connection's to
    the handler that was set before, which may be JUCE's or a host's. Xlib reports an error when
    it reads from the connection, so every call on the connection is made under a trap. */
class ErrorTrap
{
public:
    ErrorTrap (::Display* display, std::vector<XErrorEvent>& list)
    {
        // Traps are never nested: each is set for one pass over the connection.
        jassert (trappedDisplay.load() == nullptr);
        errors = &list;
        trappedDisplay = display;
        previousHandler = ::XSetErrorHandler (handleError);
    }

    ~ErrorTrap()
    {
        // Another part of the process may have set a handler of its own meanwhile: it stays.
        const auto replaced = ::XSetErrorHandler (previousHandler.load());
        if (replaced != handleError)
            ::XSetErrorHandler (replaced);

        trappedDisplay = nullptr;
    }

private:
    static int handleError (::Display* display, XErrorEvent* event)
    {
        if (display == trappedDisplay.load())
        {
            errors->push_back (*event);
            return 0;
        }

        const auto previous = previousHandler.load();
        return previous != nullptr && previous != handleError ? previous (display, event) : 0;
    }

    static inline std::atomic<::Display*> trappedDisplay { nullptr };
    static inline std::atomic<XErrorHandler> previousHandler { nullptr };
    static inline std::vector<XErrorEvent>* errors = nullptr;    // touched on the trapped connection's thread only

    JUCE_DECLARE_NON_COPYABLE (ErrorTrap)
};

/** The text as ISO 8859-1, the encoding of the STRING target; other characters become '?'. */
std::string toLatin1 (const juce::String& text)
{
    std::string result;
    result.reserve ((size_t) text.length());

    for (auto c : text)
        result.push_back (c <= 0xff ? (char) (unsigned char) c : '?');

    return result;
}

} // namespace

struct ClipboardOwner::Connection
{
    /** A large text on its way to one reader, an increment each time the reader deletes the
        property that held the one before. */
    struct Transfer
    {
        ::Window requestor;
        ::Atom property, type;
        std::shared_ptr<const std::string> data;
        size_t sent = 0;                    // bytes
        juce::uint32 lastActivity = 0;      // ms counter when the reader last moved
        unsigned long firstRequest = 0;     // serial of this connection's first request about it
    };

    ::Display* display = nullptr;
    ::Window window = 0;
    ::Atom clipboard = 0, targets = 0, utf8String = 0, text = 0, incr = 0;
    size_t chunkBytes = 0;      // the most bytes written to a property at once

    std::shared_ptr<const std::string> utf8, latin1;    // null while the clipboard is not ours
    std::vector<Transfer> transfers;
    std::vector<XErrorEvent> errors;

    void handleEvent (const XEvent& event)
    {
        switch (event.type)
        {
            case SelectionRequest:
                answer (event.xselectionrequest);
                break;

            case SelectionClear:
                // A clear may be from before this owner took the clipboard again.
                if (event.xselectionclear.selection == clipboard && ::XGetSelectionOwner (display, clipboard) != window)
                    utf8 = latin1 = nullptr;
                break;

            case PropertyNotify:
                if (event.xproperty.state == PropertyDelete)
                    if (auto* transfer = findTransfer (event.xproperty.window, event.xproperty.atom))
                        sendNextIncrement (*transfer);
                break;

            case DestroyNotify:
                dropTransfersTo (event.xdestroywindow.window, event.xany.serial);
                break;

            default:
                break;
        }
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = None;
        reply.xselection.time = request.time;

        // Readers older than ICCCM 2 name no property: the target then serves as one.
        const auto property = request.property != None ? request.property : request.target;

        if (request.selection == clipboard && request.owner == window && utf8 != nullptr)
        {
            if (request.target == targets)
            {
                const ::Atom offered[] = { targets, utf8String, XA_STRING, text };
                ::XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                   reinterpret_cast<const unsigned char*> (offered), (int) std::size (offered));
                reply.xselection.property = property;
            }
            else if (request.target == utf8String || request.target == text)
            {
                send (request.requestor, property, utf8String, utf8);
                reply.xselection.property = property;
            }
            else if (request.target == XA_STRING)
            {
                send (request.requestor, property, XA_STRING, latin1);
                reply.xselection.property = property;
            }
        }

        ::XSendEvent (display, request.requestor, False, NoEventMask, &reply);
    }

    void send (::Window requestor, ::Atom property, ::Atom type, std::shared_ptr<const std::string> data)
    {
        dropTransfer (requestor, property);

        if (data->size() <= chunkBytes)
        {
            ::XChangeProperty (display, requestor, property, type, 8, PropModeReplace,
                               reinterpret_cast<const unsigned char*> (data->data()), (int) data->size());
            return;
        }

        const auto firstRequest = NextRequest (display);

        // Selected before the INCR property is written, so that the reader's first delete is seen.
        ::XSelectInput (display, requestor, PropertyChangeMask | StructureNotifyMask);

        const long size = (long) std::min<size_t> (data->size(), (size_t) LONG_MAX);
        ::XChangeProperty (display, requestor, property, incr, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (&size), 1);

        transfers.push_back ({ requestor, property, type, std::move (data), 0, juce::Time::getMillisecondCounter(), firstRequest });
    }

    void sendNextIncrement (Transfer& transfer)
    {
        const auto length = std::min (chunkBytes, transfer.data->size() - transfer.sent);
        ::XChangeProperty (display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (transfer.data->data() + transfer.sent), (int) length);
        transfer.sent += length;
        transfer.lastActivity = juce::Time::getMillisecondCounter();

        // The empty increment ends the transfer.
        if (length == 0)
            dropTransfer (transfer.requestor, transfer.property);
    }

    Transfer* findTransfer (::Window requestor, ::Atom property)
    {
        for (auto& transfer : transfers)
            if (transfer.requestor == requestor && transfer.property == property)
                return &transfer;

        return nullptr;
    }

    /** Ends one transfer, and the watch on its reader's window when no other transfer needs it. */
    void dropTransfer (::Window requestor, ::Atom property)
    {
        const auto removed = std::remove_if (transfers.begin(), transfers.end(), [&] (const Transfer& t)
                                             { return t.requestor == requestor && t.property == property; });
        if (removed == transfers.end())
            return;

        transfers.erase (removed, transfers.end());

        if (std::none_of (transfers.begin(), transfers.end(), [&] (const Transfer& t) { return t.requestor == requestor; }))
            ::XSelectInput (display, requestor, NoEventMask);
    }

    /** Ends every transfer to a window that has gone, told by an event or error about the
        request with that serial. A window made later may have the same id: news from before
        its transfer began is about the one before. */
    void dropTransfersTo (::Window requestor, unsigned long serial)
    {
        transfers.erase (std::remove_if (transfers.begin(), transfers.end(), [&] (const Transfer& t)
                                         { return t.requestor == requestor && serial >= t.firstRequest; }),
                         transfers.end());
    }

    /** Transfers whose reader's window an error named are to a reader that has gone. */
    void dropTransfersNamedByErrors()
    {
        for (const auto& error : errors)
            dropTransfersTo ((::Window) error.resourceid, error.serial);

        errors.clear();
    }
};

ClipboardOwner::ClipboardOwner (const juce::String& name)
    : displayName (name) {}

ClipboardOwner::~ClipboardOwner()
{
    if (connection == nullptr)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (connection->display));

    const ErrorTrap trap (connection->display, connection->errors);
    ::XCloseDisplay (connection->display);
}

bool ClipboardOwner::connect()
{
    if (connection != nullptr)
        return true;

    auto* display = ::XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8());
    if (display == nullptr)
        return false;

    auto c = std::make_unique<Connection>();
    c->display = display;

    {
        const ErrorTrap trap (display, c->errors);

        c->window = ::XCreateWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, 0, nullptr);

        char clipboardName[] = "CLIPBOARD", targetsName[] = "TARGETS", utf8Name[] = "UTF8_STRING",
             textName[] = "TEXT", incrName[] = "INCR";
        char* names[] = { clipboardName, targetsName, utf8Name, textName, incrName };
        ::Atom atoms[std::size (names)] = {};

        // A round trip: an error in creating the window has arrived once this returns.
        if (::XInternAtoms (display, names, (int) std::size (names), False, atoms) == 0 || ! c->errors.empty())
        {
            ::XCloseDisplay (display);
            return false;
        }

        c->clipboard = atoms[0];
        c->targets = atoms[1];
        c->utf8String = atoms[2];
        c->text = atoms[3];
        c->incr = atoms[4];

        // The largest request the server takes, in 4-byte units, less room for the request's header.
        const auto extended = (size_t) ::XExtendedMaxRequestSize (display);
        const auto maxRequestBytes = (extended > 0 ? extended : (size_t) ::XMaxRequestSize (display)) * 4;
        c->chunkBytes = std::min<size_t> (256 * 1024, maxRequestBytes - 256);
    }

    connection = std::move (c);
    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
    return true;
}

bool ClipboardOwner::copy (const juce::String& text)
{
    if (! connect())
        return false;

    auto& c = *connection;
    bool owned = false;

    {
        const ErrorTrap trap (c.display, c.errors);
        ::XSetSelectionOwner (c.display, c.clipboard, c.window, CurrentTime);
        owned = ::XGetSelectionOwner (c.display, c.clipboard) == c.window;
    }

    if (owned)
    {
        c.utf8 = std::make_shared<const std::string> (text.toStdString());
        c.latin1 = std::make_shared<const std::string> (toLatin1 (text));
    }

    // The round trip may have queued events that no later read would wake.
    readEvents();
    return owned;
}

bool ClipboardOwner::ownsClipboard() const
{
    return connection != nullptr && connection->utf8 != nullptr;
}

int ClipboardOwner::getNumTransfers() const
{
    return connection != nullptr ? (int) connection->transfers.size() : 0;
}

void ClipboardOwner::readEvents()
{
    auto& c = *connection;

    {
        const ErrorTrap trap (c.display, c.errors);

        // A write that has to wait for the server reads what comes meanwhile into Xlib's queue,
        // where no later wake-up of the connection would find it.
        do
        {
            while (::XPending (c.display) > 0)
            {
                XEvent event;
                ::XNextEvent (c.display, &event);
                c.handleEvent (event);
            }

            c.dropTransfersNamedByErrors();
            ::XFlush (c.display);
        }
        while (XQLength (c.display) > 0);
    }

    if (c.transfers.empty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (juce::jlimit (10, 1000, transferTimeoutMilliseconds / 2));
}

void ClipboardOwner::timerCallback()
{
    auto& c = *connection;
    const auto now = juce::Time::getMillisecondCounter();

    std::vector<std::pair<::Window, ::Atom>> stale;
    for (const auto& transfer : c.transfers)
        if (now - transfer.lastActivity > (juce::uint32) std::max (0, transferTimeoutMilliseconds))
            stale.emplace_back (transfer.requestor, transfer.property);

    {
        const ErrorTrap trap (c.display, c.errors);

        for (const auto& [requestor, property] : stale)
            c.dropTransfer (requestor, property);

        ::XFlush (c.display);
    }

    readEvents();
}

#else

struct ClipboardOwner::Connection {};

ClipboardOwner::ClipboardOwner (const juce::String& name) : displayName (name) {}
ClipboardOwner::~ClipboardOwner() = default;

bool ClipboardOwner::connect()      { return true; }

bool ClipboardOwner::copy (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
    return true;
}

bool ClipboardOwner::ownsClipboard() const  { return false; }
int ClipboardOwner::getNumTransfers() const { return 0; }
void ClipboardOwner::readEvents() {}
void ClipboardOwner::timerCallback() {}

#endif

} // namespace Lexameter
