// Display backend for X11: reads the primary output's size and switches its mode through XRandR, on a
// connection of its own to the server Qt draws on. Every failure leaves the display as it was.
#include "toolkit/display_backend.h"
#include "toolkit/x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace toolkit {
namespace {

// Hands out one object that owns an X connection and answers two requests: how large the primary
// picture is, and switch to a given size. Reading goes from the most specific source to the most
// general: the primary output's CRTC, then the configured screen size, then the root window.
// Switching tries the screen's size list first and drives the CRTC directly only when that does
// not take the request. Two flags set at construction decide which of these routes may be used.
// Xrandr results are held in owning pointers, and the Xrandr queries and changes made after
// construction run under an error trap.
struct ScreenResourcesDeleter {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
// unique_ptr calls its deleter only for a non-null pointer, so the result of a failed query can be
// stored first and tested afterwards.
struct OutputInfoDeleter {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct CrtcInfoDeleter {
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
struct ScreenConfigDeleter {
    void operator()(XRRScreenConfiguration* config) const { XRRFreeScreenConfigInfo(config); }
};
using ScreenResources = std::unique_ptr<XRRScreenResources, ScreenResourcesDeleter>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputInfoDeleter>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcInfoDeleter>;
using ScreenConfig = std::unique_ptr<XRRScreenConfiguration, ScreenConfigDeleter>;

// A Rotation is a bit mask that may also carry reflection bits, so the quarter turns are tested by
// mask and not by equality.
bool SwapsAxes(Rotation rotation)
{
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

class X11DisplayBackend final : public DisplayBackend {
public:
    explicit X11DisplayBackend(Display* display) : display_(display), root_(DefaultRootWindow(display))
    {
        int event_base = 0;
        int error_base = 0;
        int major = 0;
        int minor = 0;
        // The extension must be known to exist before its version is asked. Version 1.2 sets only
        // has_randr_, while 1.3 or 2.0 sets both flags, so has_outputs_ implies has_randr_.
        if (XRRQueryExtension(display_, &event_base, &error_base) != 0 &&
            XRRQueryVersion(display_, &major, &minor) != 0) {
            has_randr_ = true;
            // XRRGetScreenResourcesCurrent and XRRGetOutputPrimary came with RandR 1.3.
            has_outputs_ = major > 1 || (major == 1 && minor >= 3);
        }
    }

    ~X11DisplayBackend() override { XCloseDisplay(display_); }

    // A copy would close the same connection a second time in its destructor.
    X11DisplayBackend(const X11DisplayBackend&) = delete;
    X11DisplayBackend& operator=(const X11DisplayBackend&) = delete;

    // The order matters with several monitors: two of 1920x1080 side by side give a root window of
    // 3840x1080, while the primary's CRTC still reports 1920x1080.
    DisplaySize PrimarySize() override
    {
        if (has_outputs_) {
            if (const auto size = CrtcSize()) {
                return *size;
            }
        }
        if (has_randr_) {
            if (const auto size = ScreenConfigSize()) {
                return *size;
            }
        }
        return RootSize();
    }

    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        // SetCrtcMode runs only after SetScreenConfig has returned false, so at most one of the
        // two routes changes the mode.
        if (has_randr_ && !SetScreenConfig(width, height) && has_outputs_) {
            SetCrtcMode(width, height);
        }
        // Waits until the server has processed the requests sent so far; False keeps queued events
        // instead of discarding them.
        XSync(display_, False);
    }

private:
    // The root window follows every change of the screen size; DisplayWidth() keeps the size Xlib learnt when
    // the connection was opened.
    DisplaySize RootSize()
    {
        // Xlib writes through every one of these pointers, so each needs a variable although only
        // width and height are used.
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth);
        return {static_cast<int>(width), static_cast<int>(height)};
    }

    // A null info means that no usable output was found; callers test it before they read output.
    struct PrimaryOutput {
        RROutput output = 0;
        OutputInfo info;
    };

    // The primary output, or the first connected output that drives a CRTC when none is marked primary.
    PrimaryOutput FindPrimaryOutput(XRRScreenResources& resources)
    {
        const RROutput primary = XRRGetOutputPrimary(display_, root_);
        if (primary != 0) {
            OutputInfo info(XRRGetOutputInfo(display_, &resources, primary));
            // A connected primary is accepted even without a CRTC. CrtcSize then gives up on it,
            // whereas SetCrtcMode can still choose a CRTC for it.
            if (info && info->connection == RR_Connected) {
                return {primary, std::move(info)};
            }
        }
        for (int i = 0; i < resources.noutput; ++i) {
            OutputInfo info(XRRGetOutputInfo(display_, &resources, resources.outputs[i]));
            if (info && info->connection == RR_Connected && info->crtc != 0) {
                return {resources.outputs[i], std::move(info)};
            }
        }
        return {};
    }

    std::optional<DisplaySize> CrtcSize()
    {
        // Declared first, the trap is destroyed last, after the Xrandr structures below have been
        // freed.
        x11::ErrorTrap trap(display_);
        const ScreenResources resources(XRRGetScreenResourcesCurrent(display_, root_));
        if (!resources) {
            return std::nullopt;
        }
        const PrimaryOutput primary = FindPrimaryOutput(*resources);
        if (!primary.info || primary.info->crtc == 0) {
            return std::nullopt;
        }
        const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), primary.info->crtc));
        // The CRTC's width and height already account for rotation, so they need no swapping here,
        // unlike the mode sizes in SetCrtcMode.
        if (trap.Caught() || !crtc || crtc->width == 0 || crtc->height == 0) {
            return std::nullopt;
        }
        return DisplaySize{static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
    }

    std::optional<DisplaySize> ScreenConfigSize()
    {
        x11::ErrorTrap trap(display_);
        const ScreenConfig config(XRRGetScreenInfo(display_, root_));
        if (!config) {
            return std::nullopt;
        }
        int count = 0;
        const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
        Rotation rotation = 0;
        const SizeID current = XRRConfigCurrentConfiguration(config.get(), &rotation);
        // The index comes from the server and is checked before use; a count of 0 rejects every
        // index.
        if (trap.Caught() || sizes == nullptr || current >= count) {
            return std::nullopt;
        }
        return DisplaySize{sizes[current].width, sizes[current].height};
    }

    // RandR 1.1: the screen's size list. False when the list holds no such size.
    bool SetScreenConfig(int width, int height)
    {
        x11::ErrorTrap trap(display_);
        const ScreenConfig config(XRRGetScreenInfo(display_, root_));
        if (!config) {
            return false;
        }
        int count = 0;
        const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
        for (int index = 0; index < count; ++index) {
            if (sizes[index].width == width && sizes[index].height == height) {
                Rotation rotation = 0;
                // Reads the rotation in force so that the size change passes it back and keeps it.
                XRRConfigCurrentConfiguration(config.get(), &rotation);
                XRRSetScreenConfig(display_, config.get(), root_, index, rotation, CurrentTime);
                return true;
            }
        }
        return false;
    }

    // RandR 1.2: a mode of the primary output, set on its CRTC, the screen resized around it.
    void SetCrtcMode(int width, int height)
    {
        x11::ErrorTrap trap(display_);
        const ScreenResources resources(XRRGetScreenResourcesCurrent(display_, root_));
        if (!resources) {
            return;
        }
        PrimaryOutput primary = FindPrimaryOutput(*resources);
        if (!primary.info) {
            return;
        }
        const XRROutputInfo& output = *primary.info;
        const RRMode mode = FindMode(*resources, output, width, height);
        // An output that is already lit keeps its CRTC; a dark one gets the first CRTC it can be
        // driven by, and 0 means there is none.
        const RRCrtc crtc_id = output.crtc != 0 ? output.crtc : (output.ncrtc > 0 ? output.crtcs[0] : 0);
        if (mode == 0 || crtc_id == 0) {
            return;
        }
        const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), crtc_id));
        if (!crtc) {
            return;
        }
        // A rotation of 0 names no orientation, so the unrotated one is used.
        const Rotation rotation = crtc->rotation != 0 ? crtc->rotation : RR_Rotate_0;
        // Mode sizes are given before rotation: a 1024x768 mode turned by 90 degrees covers
        // 768x1024 pixels of the screen.
        const int footprint_width = SwapsAxes(rotation) ? height : width;     // [px]
        const int footprint_height = SwapsAxes(rotation) ? width : height;    // [px]

        // The screen must hold every lit CRTC, this one with its new footprint.
        int screen_width = crtc->x + footprint_width;    // [px]
        int screen_height = crtc->y + footprint_height;  // [px]
        for (int i = 0; i < resources->ncrtc; ++i) {
            // This CRTC still reports its old footprint, which would keep the screen too large
            // after a switch to a smaller mode.
            if (resources->crtcs[i] == crtc_id) {
                continue;
            }
            const CrtcInfo other(XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[i]));
            // A CRTC without a mode is off and takes no room. With a lit 1920x1080 at 0,0 and this
            // one at 1920,0 switching to 1024x768, the screen needs 2944x1080.
            if (other && other->mode != 0) {
                screen_width = std::max(screen_width, other->x + static_cast<int>(other->width));
                screen_height = std::max(screen_height, other->y + static_cast<int>(other->height));
            }
        }

        const DisplaySize current = RootSize();
        // A CRTC may not reach beyond the screen, so growth has to come before the mode switch.
        // The old mode is still lit then, hence the larger of old and new on each axis: from
        // 1280x1024 to 1600x900 the screen is first 1600x1024, and 1600x900 only after the switch.
        const bool grows = screen_width > current.Width || screen_height > current.Height;
        if (grows) {
            ResizeScreen(std::max(screen_width, current.Width), std::max(screen_height, current.Height));
        }
        // The call replaces the CRTC's whole output list, so outputs already showing this picture
        // are passed again, and the primary is added if the CRTC was not driving it.
        std::vector<RROutput> outputs(crtc->outputs, crtc->outputs + crtc->noutput);
        if (std::find(outputs.begin(), outputs.end(), primary.output) == outputs.end()) {
            outputs.push_back(primary.output);
        }
        const Status status = XRRSetCrtcConfig(display_, resources.get(), crtc_id, CurrentTime, crtc->x, crtc->y,
                                               mode, rotation, outputs.data(), static_cast<int>(outputs.size()));
        // The exact size, which may be smaller, is set only once the new mode is in place. After a
        // failure only an earlier growth has to be undone.
        if (status == RRSetConfigSuccess && !trap.Caught()) {
            ResizeScreen(screen_width, screen_height);
        } else if (grows) {
            ResizeScreen(current.Width, current.Height);
        }
    }

    // Keeps the physical size in step with the pixel count, at the dots per inch the server started with.
    void ResizeScreen(int width, int height)
    {
        const int screen = DefaultScreen(display_);
        // Multiplying before dividing keeps the integer arithmetic from collapsing to 0: 508 mm
        // for 1920 pixels gives 508 * 1280 / 1920 = 338 mm at 1280. The lower bound of 1 prevents
        // a division by zero.
        const int width_mm = DisplayWidthMM(display_, screen) * width / std::max(DisplayWidth(display_, screen), 1);
        const int height_mm =
            DisplayHeightMM(display_, screen) * height / std::max(DisplayHeight(display_, screen), 1);
        XRRSetScreenSize(display_, root_, width, height, width_mm, height_mm);
    }

    // The outer loop follows the output's own list, so when several of its modes share the size,
    // the one it lists first wins. A mode known to the screen but not listed by this output is
    // never returned; 0 means no match.
    static RRMode FindMode(const XRRScreenResources& resources, const XRROutputInfo& output, int width, int height)
    {
        for (int i = 0; i < output.nmode; ++i) {
            for (int j = 0; j < resources.nmode; ++j) {
                const XRRModeInfo& mode = resources.modes[j];
                if (mode.id == output.modes[i] && static_cast<int>(mode.width) == width &&
                    static_cast<int>(mode.height) == height) {
                    return mode.id;
                }
            }
        }
        return 0;
    }

    // Owned by this object from construction until its destructor closes it.
    Display* display_;
    Window root_;
    bool has_randr_ = false;
    bool has_outputs_ = false;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateX11DisplayBackend()
{
    // A null name is $DISPLAY, the server Qt's xcb platform connects to when it is given no -display.
    Display* display = XOpenDisplay(nullptr);
    // Without a reachable server there is no backend, and the caller receives null.
    if (display == nullptr) {
        return nullptr;
    }
    // From here the backend owns the connection.
    return std::make_unique<X11DisplayBackend>(display);
}

}  // namespace toolkit
