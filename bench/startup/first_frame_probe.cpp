// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the X server for the first painted frame of a program's window, so that start-up can be timed the same
// way for any program: the window of the given WM_CLASS name is found as soon as it is created, and its first
// frame is the moment it is viewable and given rectangles of its client area hold exactly the pixels they hold
// once the program has settled. A capture run records those settled pixels; a match run then times against them.
//
//   first_frame_probe --class NAME --rect X,Y,W,H [--rect ...] --capture FILE [--settle S] [--timeout S]
//   first_frame_probe --class NAME --rect X,Y,W,H [--rect ...] --match FILE [--timeout S]
//
// Prints "ready" once it watches (start the program after that line), then "window 0x...", "mapped T" and
// "frame T" (match) or "captured" (capture), T being CLOCK_MONOTONIC in seconds, the clock of Python's
// time.monotonic(). Exit code 0 on success, 1 on bad arguments or no display, 2 on timeout.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kPollInterval{1};

struct Rect {
    int x, y;       // [px] in the client area
    unsigned w, h;  // [px]
};

struct Options {
    std::string className;
    std::vector<Rect> rects;
    std::string captureFile;
    std::string matchFile;
    double settle = 1.5;    // [s]
    double timeout = 30.0;  // [s]
};

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Windows come and go while the program starts (and XGetImage of an unviewable one fails): no error may end
// the probe, the caller learns of one from this flag.
bool xError = false;
int IgnoreError(Display*, XErrorEvent*)
{
    xError = true;
    return 0;
}

std::optional<Options> ParseOptions(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--class") {
            options.className = value;
        } else if (name == "--rect") {
            Rect rect{};
            if (std::sscanf(value, "%d,%d,%u,%u", &rect.x, &rect.y, &rect.w, &rect.h) != 4 || rect.w == 0 ||
                rect.h == 0)
                return std::nullopt;
            options.rects.push_back(rect);
        } else if (name == "--capture") {
            options.captureFile = value;
        } else if (name == "--match") {
            options.matchFile = value;
        } else if (name == "--settle") {
            options.settle = std::stod(value);
        } else if (name == "--timeout") {
            options.timeout = std::stod(value);
        } else {
            return std::nullopt;
        }
    }
    if (options.className.empty() || options.rects.empty() || options.captureFile.empty() == options.matchFile.empty())
        return std::nullopt;
    return options;
}

bool HasClass(Display* display, Window window, const std::string& name)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    const bool same = hint.res_name != nullptr && name == hint.res_name;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The pixels of every rectangle, one after the other, row by row; empty when the window cannot be read.
std::vector<std::uint32_t> ReadPixels(Display* display, Window window, const std::vector<Rect>& rects)
{
    std::vector<std::uint32_t> pixels;
    for (const Rect& rect : rects) {
        xError = false;
        XImage* image = XGetImage(display, window, rect.x, rect.y, rect.w, rect.h, AllPlanes, ZPixmap);
        XSync(display, False);
        if (image == nullptr || xError) {
            if (image != nullptr)
                XDestroyImage(image);
            return {};
        }
        for (unsigned y = 0; y < rect.h; ++y)
            for (unsigned x = 0; x < rect.w; ++x)
                pixels.push_back(
                    static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y))));
        XDestroyImage(image);
    }
    return pixels;
}

std::vector<std::uint32_t> ReadReference(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint32_t> pixels;
    std::uint32_t pixel = 0;
    while (in.read(reinterpret_cast<char*>(&pixel), sizeof pixel))
        pixels.push_back(pixel);
    return pixels;
}

bool WriteReference(const std::string& path, const std::vector<std::uint32_t>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size() * sizeof(std::uint32_t)));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs("usage: first_frame_probe --class NAME --rect X,Y,W,H [--rect ...] "
                   "(--capture FILE [--settle S] | --match FILE) [--timeout S]\n",
                   stderr);
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("first_frame_probe: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    std::vector<std::uint32_t> reference;
    if (!options->matchFile.empty()) {
        reference = ReadReference(options->matchFile);
        if (reference.empty()) {
            std::fprintf(stderr, "first_frame_probe: no reference pixels in %s\n", options->matchFile.c_str());
            return 1;
        }
    }

    // Only windows created from now on count: a window left over from an earlier run is never taken.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    const double deadline = MonotonicSeconds() + options->timeout;
    std::vector<Window> created;
    Window target = 0;
    while (MonotonicSeconds() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify)
                created.push_back(event.xcreatewindow.window);
        }
        if (target == 0) {
            for (Window window : created) {
                xError = false;
                if (HasClass(display, window, options->className) && Viewable(display, window) && !xError) {
                    target = window;
                    std::printf("window 0x%lx\nmapped %.6f\n", target, MonotonicSeconds());
                    std::fflush(stdout);
                    break;
                }
            }
        }
        if (target != 0) {
            if (!options->captureFile.empty()) {
                std::this_thread::sleep_for(std::chrono::duration<double>(options->settle));
                const std::vector<std::uint32_t> pixels = ReadPixels(display, target, options->rects);
                if (pixels.empty() || !WriteReference(options->captureFile, pixels)) {
                    std::fputs("first_frame_probe: the window could not be captured\n", stderr);
                    return 2;
                }
                std::printf("captured\n");
                std::fflush(stdout);
                return 0;
            }
            if (ReadPixels(display, target, options->rects) == reference) {
                std::printf("frame %.6f\n", MonotonicSeconds());
                std::fflush(stdout);
                return 0;
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    std::fputs("first_frame_probe: timed out\n", stderr);
    return 2;
}
