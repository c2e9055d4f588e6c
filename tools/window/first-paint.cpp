// vorsan-first-paint: starts a program and reports how long it took until its
// window showed given pixels, by reading them back from the X server.
//
//   vorsan-first-paint [--title NAME] [--content WxH] [--timeout MS] [--log FILE]
//                      --point X,Y,RRGGBB [--point ...] -- PROGRAM [ARGS...]
//
// The points are in the window's content area (its size given by --content,
// default 1340x700); the window's frame is taken to be an equal border on the
// left, right and bottom with the rest on top, as the framework draws it. On
// success it prints the milliseconds from just before the program started and
// the program's process id ("812 4242") and exits with 0, leaving the program
// running, its output going to the log file (default /dev/null). It exits with 1 (and stops the program) when the program ends or
// the pixels do not show within the time-out.

#include "XWindows.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    struct Point
    {
        int x, y;
        unsigned long rgb;
    };

    bool showsPoints (Display* display, Window window, int contentWidth, int contentHeight,
                      const std::vector<Point>& points)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;

        int left = 0, top = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &left, &top, &child);
        const int border = (attributes.width - contentWidth) / 2;
        const int contentLeft = left + border;
        const int contentTop = top + attributes.height - contentHeight - border;

        for (const auto& point : points)
        {
            XImage* image = XGetImage (display, DefaultRootWindow (display), contentLeft + point.x,
                                       contentTop + point.y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            const unsigned long pixel = XGetPixel (image, 0, 0) & 0xffffff;
            XDestroyImage (image);
            if (! xwindows::nearlyEqual (pixel, point.rgb, 8))
                return false;
        }
        return true;
    }

    int usage()
    {
        std::fprintf (stderr, "usage: vorsan-first-paint [--title NAME] [--content WxH] [--timeout MS] [--log FILE]\n"
                              "       --point X,Y,RRGGBB [--point ...] -- PROGRAM [ARGS...]\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    std::string title = "VorsanTembrolin";
    std::string logPath = "/dev/null";
    int contentWidth = 1340, contentHeight = 700, timeoutMs = 20000;
    std::vector<Point> points;
    int first = 1;

    for (; first < argc; ++first)
    {
        const std::string option = argv[first];
        if (option == "--")
        {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            return usage();

        const char* value = argv[++first];
        if (option == "--title")
            title = value;
        else if (option == "--log")
            logPath = value;
        else if (option == "--timeout")
            timeoutMs = std::atoi (value);
        else if (option == "--content")
        {
            if (std::sscanf (value, "%dx%d", &contentWidth, &contentHeight) != 2)
                return usage();
        }
        else if (option == "--point")
        {
            Point point {};
            if (std::sscanf (value, "%d,%d,%lx", &point.x, &point.y, &point.rgb) != 3)
                return usage();
            points.push_back (point);
        }
        else
            return usage();
    }

    if (first >= argc || points.empty())
        return usage();

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        // The program's output must not hold the caller's pipe open.
        const int log = open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0)
        {
            dup2 (log, 1);
            dup2 (log, 2);
        }
        execvp (argv[first], argv + first);
        std::perror ("vorsan-first-paint: exec");
        _exit (127);
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "vorsan-first-paint: no display\n");
        kill (child, SIGKILL);
        return 2;
    }
    XSetErrorHandler (xwindows::ignoreError);

    const auto deadline = start + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        if (waitpid (child, &status, WNOHANG) == child)
        {
            std::fprintf (stderr, "vorsan-first-paint: the program ended before its window showed\n");
            return 1;
        }

        const Window window = xwindows::findMappedWindow (display, DefaultRootWindow (display), title, child);

        if (window != 0 && showsPoints (display, window, contentWidth, contentHeight, points))
        {
            const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start);
            std::printf ("%.0f %d\n", elapsed.count(), (int) child);
            return 0;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::fprintf (stderr, "vorsan-first-paint: the pixels did not show within %d ms\n", timeoutMs);
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return 1;
}
