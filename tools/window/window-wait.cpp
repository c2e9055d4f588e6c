// vorsan-window-wait: waits until the X display shows something, reading its
// pixels back from the server, and says what it saw last when the time runs
// out. For scripts that drive a window (tools/window/session): they wait for
// what they need to see instead of for a fixed time.
//
//   vorsan-window-wait [--timeout MS] [--tolerance N] [--ignore X Y W H]...
//                      [--last FILE] CONDITION
//
// Conditions; X Y W H is an area of the screen (the root window), of which
// only what lies on the screen counts:
//   window TITLE W H [PID]    a mapped window with this title, at least W x H
//                             pixels (and of the process PID); prints its id,
//                             position and size ("0x400006 29 36 1348 734")
//   points X,Y,RRGGBB...      every point shows its colour
//   shows X Y W H FILE        the area shows the picture in FILE
//   changed X Y W H FILE [MS] the area no longer shows the picture in FILE,
//                             and has stayed as it is for MS ms (default 0;
//                             a fade or a pressed button has then ended)
//   still X Y W H MS          the area holds more than one colour (something
//                             is drawn) and has not changed for MS ms
//   capture X Y W H FILE      writes what the area shows now into FILE, at
//                             once
// Pictures are binary PPM files (P6, 8 bits), as ImageMagick's
// `convert picture.png ppm:FILE` writes them.
//
// Options:
//   --timeout MS    how long to wait (default 20000)
//   --tolerance N   colours within N of each other in every channel count as
//                   the same (default 8)
//   --ignore X Y W H  pixels of this area do not count (a blinking lamp)
//   --last FILE     when the time runs out, write the whole screen as it
//                   was at the last look into FILE (PPM)
//
// Exits with 0 when the condition holds, 1 when the time ran out (with a
// line on standard error that says what was seen last), 2 on bad arguments
// or without a display.

#include "XWindows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;

        bool contains (int px, int py) const
        {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };

    // Pixels as 0xRRGGBB, row by row, and where they were on the screen.
    struct Picture
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<unsigned long> pixels;

        bool empty() const { return pixels.empty(); }
        unsigned long at (int x, int y) const { return pixels[(size_t) (y * width + x)]; }
    };

    std::string hex (unsigned long rgb)
    {
        char text[8];
        std::snprintf (text, sizeof text, "#%06lx", rgb & 0xffffff);
        return text;
    }

    // What the area shows, as far as it lies on the screen.
    Picture grab (Display* display, Area area)
    {
        const int screenWidth = DisplayWidth (display, DefaultScreen (display));
        const int screenHeight = DisplayHeight (display, DefaultScreen (display));
        area.width = std::min (area.x + area.width, screenWidth) - std::max (area.x, 0);
        area.height = std::min (area.y + area.height, screenHeight) - std::max (area.y, 0);
        area.x = std::max (area.x, 0);
        area.y = std::max (area.y, 0);

        Picture picture;
        if (area.width <= 0 || area.height <= 0)
            return picture;
        XImage* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, (unsigned) area.width,
                                   (unsigned) area.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return picture;

        picture.x = area.x;
        picture.y = area.y;
        picture.width = area.width;
        picture.height = area.height;
        picture.pixels.reserve ((size_t) (area.width * area.height));
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                picture.pixels.push_back (XGetPixel (image, x, y) & 0xffffff);
        XDestroyImage (image);
        return picture;
    }

    Picture readPpm (const std::string& path)
    {
        Picture picture;
        std::ifstream in (path, std::ios::binary);
        std::string magic;
        int maximum = 0;
        in >> magic >> picture.width >> picture.height >> maximum;
        in.get();
        if (! in || magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0)
            return {};

        std::vector<unsigned char> bytes ((size_t) (picture.width * picture.height * 3));
        in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) bytes.size());
        if (! in)
            return {};
        for (size_t i = 0; i < bytes.size(); i += 3)
            picture.pixels.push_back (((unsigned long) bytes[i] << 16) | ((unsigned long) bytes[i + 1] << 8) | bytes[i + 2]);
        return picture;
    }

    bool writePpm (const std::string& path, const Picture& picture)
    {
        std::ofstream out (path, std::ios::binary);
        out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        for (auto rgb : picture.pixels)
        {
            const char bytes[3] = { (char) ((rgb >> 16) & 0xff), (char) ((rgb >> 8) & 0xff), (char) (rgb & 0xff) };
            out.write (bytes, 3);
        }
        return (bool) out;
    }

    // How two pictures of an area differ, leaving out the ignored pixels:
    // the number of differing pixels and the first of them.
    struct Difference
    {
        long count = 0;
        int x = 0, y = 0;
        unsigned long expected = 0, seen = 0;
    };

    Difference compare (const Picture& expected, const Picture& seen, const std::vector<Area>& ignored, int tolerance)
    {
        Difference difference;
        if (expected.width != seen.width || expected.height != seen.height)
        {
            difference.count = (long) seen.width * seen.height;
            return difference;
        }
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x)
            {
                if (std::any_of (ignored.begin(), ignored.end(),
                                 [&] (const Area& a) { return a.contains (seen.x + x, seen.y + y); }))
                    continue;
                if (! xwindows::nearlyEqual (expected.at (x, y), seen.at (x, y), tolerance) && difference.count++ == 0)
                {
                    difference.x = x;
                    difference.y = y;
                    difference.expected = expected.at (x, y);
                    difference.seen = seen.at (x, y);
                }
            }
        return difference;
    }

    std::string describe (const Difference& d, long total)
    {
        std::ostringstream text;
        text << d.count << " of " << total << " pixels differ, the first at +" << d.x << "+" << d.y << ": "
             << hex (d.seen) << " instead of " << hex (d.expected);
        return text.str();
    }

    int usage()
    {
        std::fprintf (stderr,
                      "usage: vorsan-window-wait [--timeout MS] [--tolerance N] [--ignore X Y W H]... [--last FILE]\n"
                      "         window TITLE W H [PID] | points X,Y,RRGGBB... | shows X Y W H FILE\n"
                      "         | changed X Y W H FILE [MS] | still X Y W H MS | capture X Y W H FILE\n");
        return 2;
    }

    bool readArea (char** argv, int at, int argc, Area& area)
    {
        if (at + 4 > argc)
            return false;
        area = { std::atoi (argv[at]), std::atoi (argv[at + 1]), std::atoi (argv[at + 2]), std::atoi (argv[at + 3]) };
        return area.width > 0 && area.height > 0;
    }
}

int main (int argc, char** argv)
{
    int timeoutMs = 20000, tolerance = 8;
    std::vector<Area> ignored;
    std::string lastPath;
    int at = 1;

    for (; at < argc && std::strncmp (argv[at], "--", 2) == 0; ++at)
    {
        const std::string option = argv[at];
        if (option == "--timeout" && at + 1 < argc)
            timeoutMs = std::atoi (argv[++at]);
        else if (option == "--tolerance" && at + 1 < argc)
            tolerance = std::atoi (argv[++at]);
        else if (option == "--last" && at + 1 < argc)
            lastPath = argv[++at];
        else if (option == "--ignore")
        {
            Area area;
            if (! readArea (argv, at + 1, argc, area))
                return usage();
            ignored.push_back (area);
            at += 4;
        }
        else
            return usage();
    }

    if (at >= argc)
        return usage();
    const std::string condition = argv[at++];

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "vorsan-window-wait: no display\n");
        return 2;
    }
    XSetErrorHandler (xwindows::ignoreError);
    const Area screen { 0, 0, DisplayWidth (display, DefaultScreen (display)),
                        DisplayHeight (display, DefaultScreen (display)) };

    // One look at the display: whether the condition holds, and if not, what
    // was seen, in words and as a picture.
    std::string seen;
    std::function<bool()> holds;

    Area area;
    Picture reference;
    std::string title;
    int minimumWidth = 0, minimumHeight = 0, stillMs = 0;
    long owner = 0;
    struct Point { int x, y; unsigned long rgb; };
    std::vector<Point> points;

    if (condition == "window" && (at + 3 == argc || at + 4 == argc))
    {
        title = argv[at];
        minimumWidth = std::atoi (argv[at + 1]);
        minimumHeight = std::atoi (argv[at + 2]);
        if (at + 4 == argc)
            owner = std::atol (argv[at + 3]);
    }
    else if (condition == "points" && at < argc)
    {
        for (; at < argc; ++at)
        {
            Point point {};
            if (std::sscanf (argv[at], "%d,%d,%lx", &point.x, &point.y, &point.rgb) != 3)
                return usage();
            points.push_back (point);
        }
    }
    else if ((condition == "shows" || condition == "changed" || condition == "capture")
             && (at + 5 == argc || (condition == "changed" && at + 6 == argc)) && readArea (argv, at, argc, area))
    {
        if (at + 6 == argc)
            stillMs = std::atoi (argv[at + 5]);
        if (condition != "capture")
        {
            reference = readPpm (argv[at + 4]);
            if (reference.empty())
            {
                std::fprintf (stderr, "vorsan-window-wait: %s is not a PPM picture\n", argv[at + 4]);
                return 2;
            }
        }
    }
    else if (condition == "still" && at + 5 == argc && readArea (argv, at, argc, area))
    {
        stillMs = std::atoi (argv[at + 4]);
    }
    else
        return usage();

    if (condition == "capture")
    {
        const auto picture = grab (display, area);
        return ! picture.empty() && writePpm (argv[at + 4], picture) ? 0 : 1;
    }

    std::string printed;
    Picture previous;
    auto sameSince = Clock::now();

    if (condition == "window")
    {
        holds = [&]
        {
            const Window window = xwindows::findMappedWindow (display, DefaultRootWindow (display), title, owner);
            XWindowAttributes attributes;
            if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
            {
                seen = "no mapped window titled \"" + title + "\""
                     + (owner != 0 ? " of the process " + std::to_string (owner) : std::string());
                return false;
            }
            int left = 0, top = 0;
            Window child;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &left, &top, &child);
            std::ostringstream line;
            line << "0x" << std::hex << window << std::dec << " " << left << " " << top << " " << attributes.width
                 << " " << attributes.height;
            printed = line.str();
            seen = "the window is " + std::to_string (attributes.width) + " x " + std::to_string (attributes.height);
            return attributes.width >= minimumWidth && attributes.height >= minimumHeight;
        };
    }
    else if (condition == "points")
    {
        holds = [&]
        {
            for (const auto& point : points)
            {
                const auto picture = grab (display, { point.x, point.y, 1, 1 });
                if (picture.empty())
                {
                    seen = "the point " + std::to_string (point.x) + "," + std::to_string (point.y) + " cannot be read";
                    return false;
                }
                if (! xwindows::nearlyEqual (picture.at (0, 0), point.rgb, tolerance))
                {
                    seen = "the point " + std::to_string (point.x) + "," + std::to_string (point.y) + " shows "
                         + hex (picture.at (0, 0)) + " instead of " + hex (point.rgb);
                    return false;
                }
            }
            return true;
        };
    }
    else
    {
        holds = [&]
        {
            const auto picture = grab (display, area);
            if (picture.empty())
            {
                seen = "the area cannot be read";
                return false;
            }

            if (condition == "shows")
            {
                if (reference.width != picture.width || reference.height != picture.height)
                {
                    seen = "the picture is " + std::to_string (reference.width) + " x " + std::to_string (reference.height)
                         + " pixels, the area on the screen " + std::to_string (picture.width) + " x "
                         + std::to_string (picture.height);
                    return false;
                }
                const auto difference = compare (reference, picture, ignored, tolerance);
                seen = describe (difference, (long) picture.width * picture.height);
                return difference.count == 0;
            }

            const auto now = Clock::now();
            if (previous.empty() || compare (previous, picture, ignored, 0).count > 0)
                sameSince = now;
            previous = picture;
            const auto stillFor = std::chrono::duration_cast<std::chrono::milliseconds> (now - sameSince).count();

            if (condition == "changed")
            {
                if (compare (reference, picture, ignored, tolerance).count == 0)
                {
                    seen = "the area looks as before";
                    return false;
                }
                seen = "the area has changed, last " + std::to_string (stillFor) + " ms ago";
                return stillFor >= stillMs;
            }

            // still
            const bool drawn = std::any_of (picture.pixels.begin(), picture.pixels.end(),
                                            [&] (unsigned long rgb) { return rgb != picture.pixels.front(); });
            if (! drawn)
            {
                seen = "the area is all " + hex (picture.pixels.front());
                return false;
            }
            seen = "the area changed " + std::to_string (stillFor) + " ms ago";
            return stillFor >= stillMs;
        };
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (holds())
        {
            if (! printed.empty())
                std::printf ("%s\n", printed.c_str());
            return 0;
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    std::fprintf (stderr, "not within %d ms: %s\n", timeoutMs, seen.c_str());
    if (! lastPath.empty())
        writePpm (lastPath, grab (display, screen));
    return 1;
}
