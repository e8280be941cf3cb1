// SPDX-License-Identifier: GPL-3.0-or-later
// Display backend for X11: reads the primary output's size and switches its mode through XRandR, on the
// toolkit's shared connection to the server Qt draws on. With RandR 1.3 the switch changes the primary output's
// CRTC (and the CRTCs cloning it) and the restore gives the whole configuration saved at the first request
// back, with a watcher process standing by should the lab die between the two; older servers get the RandR 1.1
// size switch, and the size found at the first request back. Every failure leaves the display as it was.
#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/x11_display_watcher.h"
#include "toolkit/platform/x11_session.h"

// After the toolkit's headers: Xlib's macros would break Qt's.
#include "toolkit/platform/x11_randr_pointers.h"

#include <memory>
#include <optional>

namespace toolkit {
namespace {

using x11::CrtcInfo;
using x11::OutputInfo;
using x11::ScreenConfig;
using x11::ScreenResources;

class X11DisplayBackend final : public DisplayBackend {
public:
    explicit X11DisplayBackend(Display* display) : display_(display), root_(DefaultRootWindow(display))
    {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (XRRQueryExtension(display_, &eventBase, &errorBase) != 0 &&
            XRRQueryVersion(display_, &major, &minor) != 0) {
            hasRandr_ = true;
            // XRRGetScreenResourcesCurrent and XRRGetOutputPrimary came with RandR 1.3.
            hasOutputs_ = major > 1 || (major == 1 && minor >= 3);
        }
    }

    X11DisplayBackend(const X11DisplayBackend&) = delete;
    X11DisplayBackend& operator=(const X11DisplayBackend&) = delete;

    DisplaySize PrimarySize() override
    {
        if (hasOutputs_) {
            if (const auto size = CrtcSize()) {
                return *size;
            }
        }
        if (hasRandr_) {
            if (const auto size = ScreenConfigSize()) {
                return *size;
            }
        }
        return RootSize();
    }

    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        if (!(hasOutputs_ && RequestThroughCrtcs(width, height)) && hasRandr_) {
            // The saved configuration, where the CRTCs took one, already holds the primary size to go back to.
            if (!saved_ && !sizeAtFirstRequest_) {
                sizeAtFirstRequest_ = PrimarySize();
            }
            SetScreenConfig(width, height);
        }
        XSync(display_, False);
    }

    // The saved configuration, outputs beside the primary one included; where the CRTCs cannot take it back,
    // the RandR 1.1 size switch to the primary size found at the first request, and the watcher stays on
    // guard until the lab ends.
    void Restore() override
    {
        if (saved_ && saved_->Apply(display_)) {
            watcher_->Dismiss();
            watcher_.reset();
            saved_.reset();
        } else if (const std::optional<DisplaySize> size = saved_ ? saved_->PrimarySize() : sizeAtFirstRequest_;
                   size && hasRandr_) {
            SetScreenConfig(size->Width, size->Height);
        }
        sizeAtFirstRequest_.reset();
        XSync(display_, False);
    }

private:
    // RandR 1.3: the first request saves the whole configuration and starts the watcher before it switches.
    // False when the CRTCs cannot do it.
    bool RequestThroughCrtcs(int width, int height)
    {
        const std::optional<x11::DisplayConfiguration> current = x11::DisplayConfiguration::Capture(display_);
        const std::optional<x11::DisplayConfiguration> target =
            current ? current->WithPrimaryMode(display_, width, height) : std::nullopt;
        if (!target) {
            return false;
        }
        if (!saved_) {
            saved_ = current;
            watcher_ = std::make_unique<x11::DisplayWatcher>(DisplayString(display_), *saved_, *target);
        }
        if (target->Apply(display_, *current)) {
            return true;
        }
        current->Apply(display_);
        return false;
    }

    // The root window follows every change of the screen size; DisplayWidth() keeps the size Xlib learnt when
    // the connection was opened.
    DisplaySize RootSize()
    {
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
        if (trap.Caught() || sizes == nullptr || current >= count) {
            return std::nullopt;
        }
        return DisplaySize{sizes[current].width, sizes[current].height};
    }

    // RandR 1.1, the last resort for servers without CRTCs or where the CRTCs could not do it: the screen's size
    // list, which turns every output but the primary one off. Nothing when the list holds no such size.
    void SetScreenConfig(int width, int height)
    {
        x11::ErrorTrap trap(display_);
        const ScreenConfig config(XRRGetScreenInfo(display_, root_));
        if (!config) {
            return;
        }
        int count = 0;
        const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
        for (int index = 0; index < count; ++index) {
            if (sizes[index].width == width && sizes[index].height == height) {
                Rotation rotation = 0;
                XRRConfigCurrentConfiguration(config.get(), &rotation);
                XRRSetScreenConfig(display_, config.get(), root_, index, rotation, CurrentTime);
                return;
            }
        }
    }

    Display* display_;
    Window root_;
    bool hasRandr_ = false;
    bool hasOutputs_ = false;
    // [px] the primary size found at the first request that went by RandR 1.1 alone; unset after a restore
    std::optional<DisplaySize> sizeAtFirstRequest_;
    std::optional<x11::DisplayConfiguration> saved_;
    std::unique_ptr<x11::DisplayWatcher> watcher_;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateX11DisplayBackend()
{
    // $DISPLAY, the server Qt's xcb platform connects to when it is given no -display.
    Display* display = x11::SharedConnection();
    if (display == nullptr) {
        return nullptr;
    }
    return std::make_unique<X11DisplayBackend>(display);
}

}  // namespace toolkit
