// Plays a file manager's side of an XDND drag onto a window: enters it offering text/uri-list,
// moves over it, answers the selection request with the URIs given (sent as they are, so they may
// hold percent-encoded bytes), drops and waits for XdndFinished.
// Usage: XdndSource [--leave | --vanish] <window id> <x> <y> <uri>...
//   x, y in the window's coordinates; --leave leaves the window instead of dropping, --vanish
//   ends without a word as a source that crashes mid-drag does.
// Prints one line per step ("aware 5", "status 1", "request", "finished", "timeout ...") and exits
// 0 when the drop was finished (or the drag left or vanished), 1 otherwise.
//
// JUCE reads its X connection only when the socket turns readable: messages that one of its own
// round trips (a repaint's check for completed images) pulled into Xlib's queue wait there for the
// next event. On a desktop the pointer's motion brings one soon; while it waits for an answer this
// source sends a message the target ignores every 200 ms instead.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace
{
    struct Session
    {
        Display* display = nullptr;
        Window source = None, target = None;
        Atom aware, enter, position, status, drop, leave, finished, selection, actionCopy, uriList, nudge;
        std::string uris;
        long version = 5;

        void send (Atom type, long l1, long l2, long l3, long l4)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = type;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) source;
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &event);
            XFlush (display);
        }

        void answer (const XSelectionRequestEvent& request)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;

            if (request.target == uriList && request.property != None)
            {
                XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (uris.data()), (int) uris.size());
                reply.xselection.property = request.property;
            }

            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
            std::printf ("request\n");
        }

        /** Handles events until a client message of the given type arrives or timeoutMs passes;
            selection requests are answered meanwhile. */
        bool waitFor (Atom type, int timeoutMs, XClientMessageEvent& message)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
            auto nextNudge = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
            const int fd = ConnectionNumber (display);

            for (;;)
            {
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);

                    if (event.type == SelectionRequest)
                        answer (event.xselectionrequest);
                    else if (event.type == ClientMessage && event.xclient.message_type == type)
                    {
                        message = event.xclient;
                        return true;
                    }
                }

                const auto now = std::chrono::steady_clock::now();
                if (now >= deadline)
                    return false;

                if (type != None && now >= nextNudge)
                {
                    send (nudge, 0, 0, 0, 0);
                    nextNudge = now + std::chrono::milliseconds (200);
                }

                const auto wakeAt = type != None ? std::min (deadline, nextNudge) : deadline;
                const auto left = std::chrono::duration_cast<std::chrono::microseconds> (wakeAt - now).count();

                fd_set fds;
                FD_ZERO (&fds);
                FD_SET (fd, &fds);
                timeval tv { (time_t) (left / 1000000), (suseconds_t) (left % 1000000) };
                select (fd + 1, &fds, nullptr, nullptr, &tv);
            }
        }

        /** Keeps answering selection requests for a while. */
        void serve (int ms)
        {
            XClientMessageEvent ignored;
            waitFor (None, ms, ignored);
        }

        long rootPosition (int x, int y)
        {
            int rootX = 0, rootY = 0;
            Window child;
            XTranslateCoordinates (display, target, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            return ((long) rootX << 16) | (long) rootY;
        }

        bool sendPositionAndWaitForStatus (int x, int y)
        {
            send (position, 0, rootPosition (x, y), CurrentTime, (long) actionCopy);

            XClientMessageEvent reply;
            if (! waitFor (status, 5000, reply))
            {
                std::printf ("timeout status\n");
                return false;
            }
            std::printf ("status %ld\n", reply.data.l[1] & 1);
            return true;
        }
    };
}

int main (int argc, char* argv[])
{
    int first = 1;
    const bool leaveInstead = argc > 1 && std::strcmp (argv[1], "--leave") == 0;
    const bool vanish = argc > 1 && std::strcmp (argv[1], "--vanish") == 0;
    if (leaveInstead || vanish)
        ++first;

    if (argc - first < 4)
    {
        std::fprintf (stderr, "usage: XdndSource [--leave | --vanish] <window id> <x> <y> <uri>...\n");
        return 2;
    }

    Session s;
    s.display = XOpenDisplay (nullptr);
    if (s.display == nullptr)
        return 1;

    s.target = (Window) std::strtoul (argv[first], nullptr, 0);
    const int x = std::atoi (argv[first + 1]), y = std::atoi (argv[first + 2]);
    for (int i = first + 3; i < argc; ++i)
        s.uris += std::string (argv[i]) + "\r\n";

    s.aware      = XInternAtom (s.display, "XdndAware", False);
    s.enter      = XInternAtom (s.display, "XdndEnter", False);
    s.position   = XInternAtom (s.display, "XdndPosition", False);
    s.status     = XInternAtom (s.display, "XdndStatus", False);
    s.drop       = XInternAtom (s.display, "XdndDrop", False);
    s.leave      = XInternAtom (s.display, "XdndLeave", False);
    s.finished   = XInternAtom (s.display, "XdndFinished", False);
    s.selection  = XInternAtom (s.display, "XdndSelection", False);
    s.actionCopy = XInternAtom (s.display, "XdndActionCopy", False);
    s.uriList    = XInternAtom (s.display, "text/uri-list", False);
    s.nudge      = XInternAtom (s.display, "XdndSourceNudge", False);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (s.display, s.target, s.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) != Success
         || type != XA_ATOM || format != 32 || count != 1)
    {
        std::printf ("not aware\n");
        return 1;
    }
    s.version = std::min (5L, (long) *reinterpret_cast<unsigned long*> (data));
    XFree (data);
    std::printf ("aware %ld\n", s.version);

    s.source = XCreateSimpleWindow (s.display, DefaultRootWindow (s.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (s.display, s.selection, s.source, CurrentTime);

    s.send (s.enter, s.version << 24, (long) s.uriList, None, None);

    // A file manager sends positions as the pointer moves: two of them, the second after the
    // target had time to fetch the list.
    if (! s.sendPositionAndWaitForStatus (x, y))
        return 1;
    s.serve (300);
    if (! s.sendPositionAndWaitForStatus (x + 1, y + 1))
        return 1;
    s.serve (300);

    if (vanish)
    {
        std::printf ("vanished\n");
        return 0;
    }

    if (leaveInstead)
    {
        s.send (s.leave, 0, 0, 0, 0);
        XSync (s.display, False);
        std::printf ("left\n");
        return 0;
    }

    s.send (s.drop, 0, CurrentTime, 0, 0);

    XClientMessageEvent reply;
    if (! s.waitFor (s.finished, 5000, reply))
    {
        std::printf ("timeout finished\n");
        return 1;
    }
    std::printf ("finished\n");
    std::fflush (stdout);

    XDestroyWindow (s.display, s.source);
    XCloseDisplay (s.display);
    return 0;
}
