#pragma once

// Small helpers for the tools that look at windows on an X display through
// Xlib (vorsan-first-paint, vorsan-window-wait).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace xwindows
{
    // For XSetErrorHandler: a window may go away while it is looked at.
    inline int ignoreError (Display*, XErrorEvent*) { return 0; }

    // The title's bytes, whatever encoding the window gives for it (an ASCII
    // title reads the same in all of them).
    inline bool hasTitle (Display* display, Window window, const std::string& title)
    {
        XTextProperty name {};
        if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
            return false;
        const bool same = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        return same;
    }

    // The process that says it owns the window (_NET_WM_PID, which the
    // framework sets); 0 if it does not say.
    inline long ownerOf (Display* display, Window window)
    {
        const Atom property = XInternAtom (display, "_NET_WM_PID", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = 0;

        if (property != None
            && XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data) == Success
            && data != nullptr && format == 32 && count == 1)
            pid = (long) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);
        return pid;
    }

    // The first mapped window with this title below `parent`, depth first,
    // of the process `pid` if that is not 0; 0 if there is none. Look it up
    // every time: the framework may replace or resize its window soon after
    // showing it, and the window of a program that has just ended may still
    // be there for a moment.
    inline Window findMappedWindow (Display* display, Window parent, const std::string& title, long pid = 0)
    {
        Window root, parentOfParent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            if (hasTitle (display, children[i], title) && XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && (pid == 0 || ownerOf (display, children[i]) == pid))
                found = children[i];
            else
                found = findMappedWindow (display, children[i], title, pid);
        }

        if (children != nullptr)
            XFree (children);
        return found;
    }

    // Two 0xRRGGBB colours within `tolerance` of each other in every channel.
    inline bool nearlyEqual (unsigned long a, unsigned long b, int tolerance)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) > tolerance)
                return false;
        return true;
    }
}
