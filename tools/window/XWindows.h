#pragma once

// Small helpers for the tools that look at windows on an X display through
// Xlib (vorsan-first-paint, vorsan-window-wait).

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

    // The first mapped window with this title below `parent`, depth first;
    // 0 if there is none. Look it up every time: the framework may replace
    // or resize its window soon after showing it.
    inline Window findMappedWindow (Display* display, Window parent, const std::string& title)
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
                && attributes.map_state == IsViewable)
                found = children[i];
            else
                found = findMappedWindow (display, children[i], title);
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
