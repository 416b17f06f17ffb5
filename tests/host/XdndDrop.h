/*
 * Plays the source side of an XDND drag so a test can drop one file on whatever window lies under
 * a screen point. drop opens its own X connection, makes a tiny source window that owns
 * XdndSelection, finds the target with deepestAwareWindow, then sends Enter, Position and Drop
 * while answering the target's selection requests with a file URI. Between polls it calls the
 * caller's pump, so the target's event loop gets to reply. The display member is shared by both
 * methods and is only valid during one drop call.
 */
#pragma once

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

// A file dropped on a window through the X server, as a file manager drops
// one: the XDND protocol from the source's side. The test is the source; the
// window under the point (the deepest that takes drops) is the target.
namespace mur::test
{

class XdndDrop
{
public:
    // `pump` runs the message loop of whatever owns the target window.
    bool drop (juce::Point<int> screen, const juce::File& file, const std::function<void (int)>& pump)
    {
        // A fresh connection per drop, closed again before returning; deepestAwareWindow reads
        // this member, so it must be set before the search.
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        auto atom = [this] (const char* name) { return XInternAtom (display, name, False); };
        const auto root = DefaultRootWindow (display);
        // A 1x1 window that is never mapped stands for the source: its ID goes in data.l[0] of
        // every message, and it owns the selection the target will ask for.
        const auto source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
        const auto selection = atom ("XdndSelection"), uriList = atom ("text/uri-list");
        XSetSelectionOwner (display, selection, source, CurrentTime);

        // None when no window under the point carries XdndAware; then nothing is sent and drop
        // returns false.
        const auto target = deepestAwareWindow (root, screen, atom ("XdndAware"));
        auto send = [&] (const char* type, long l1, long l2, long l3, long l4)
        {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.display = display;
            e.xclient.window = target;
            e.xclient.message_type = atom (type);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long> (source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &e);
            XFlush (display);
        };

        const auto uri = ("file://" + file.getFullPathName() + "\r\n").toStdString();
        bool finished = false, statusSeen = false;
        auto serve = [&] (int milliseconds)
        {
            // Polls in 20 ms slices until the time is spent or XdndFinished arrives; serve (1000)
            // makes at most 50 rounds.
            for (int waited = 0; waited < milliseconds && ! finished; waited += 20)
            {
                pump (20);
                while (XPending (display) > 0)
                {
                    XEvent e;
                    XNextEvent (display, &e);
                    if (e.type == SelectionRequest)
                    {
                        const auto& request = e.xselectionrequest;
                        // Every selection request gets the URI list as 8-bit data on the
                        // requestor's property, whatever target it named, followed by a
                        // SelectionNotify so the requestor reads it.
                        XChangeProperty (display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                         reinterpret_cast<const unsigned char*> (uri.data()), static_cast<int> (uri.size()));
                        XEvent reply {};
                        reply.xselection.type = SelectionNotify;
                        reply.xselection.display = display;
                        reply.xselection.requestor = request.requestor;
                        reply.xselection.selection = request.selection;
                        reply.xselection.target = request.target;
                        reply.xselection.property = request.property;
                        reply.xselection.time = request.time;
                        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
                        XFlush (display);
                    }
                    else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndStatus"))
                        statusSeen = true;
                    else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndFinished"))
                        finished = true;
                }
            }
        };

        if (target != None)
        {
            // The protocol version (3) sits in the top byte of l1; with bit 0 clear the target
            // takes the offered types from l2..l4, here only text/uri-list.
            send ("XdndEnter", 3L << 24, static_cast<long> (uriList), None, None);
            // x goes in the high 16 bits and y in the low 16: (300, 200) becomes 0x012C00C8. The
            // last field asks for the copy action.
            send ("XdndPosition", 0, (screen.x << 16) | screen.y, CurrentTime, static_cast<long> (atom ("XdndActionCopy")));
            // Gives the target up to a second to answer the position before dropping.
            serve (1000);
            send ("XdndDrop", 0, CurrentTime, 0, 0);
            serve (3000);
        }

        XDestroyWindow (display, source);
        XCloseDisplay (display);
        display = nullptr;
        // The accept bit inside XdndStatus is not read: one status of any kind plus XdndFinished
        // counts as a drop.
        return target != None && statusSeen && finished;
    }

private:
    ::Window deepestAwareWindow (::Window from, juce::Point<int> screen, Atom aware)
    {
        ::Window found = None, window = from;
        // Walks down from the root, following the child under the point at each level; the deepest
        // window seen with XdndAware wins over an aware ancestor, and the walk ends when no child
        // contains the point.
        for (;;)
        {
            Atom type;
            int format;
            unsigned long items, left;
            unsigned char* data = nullptr;
            // Reads one long at most: only the property's presence matters, not the version it
            // holds.
            if (XGetWindowProperty (display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &left, &data) == Success
                && type != None)
                found = window;
            if (data != nullptr)
                XFree (data);

            int x, y;
            ::Window child = None;
            if (! XTranslateCoordinates (display, DefaultRootWindow (display), window, screen.x, screen.y, &x, &y, &child) || child == None)
                return found;
            window = child;
        }
    }

    Display* display = nullptr;
};

} // namespace mur::test
