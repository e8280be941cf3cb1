// SPDX-License-Identifier: GPL-3.0-or-later
// Display backend for X11: reads the primary output's size and switches its mode through XRandR, on the
// toolkit's shared connection to the server Qt draws on. With RandR 1.3 the switch changes the primary output's
// CRTC (and the CRTCs cloning it) and the restore gives the whole configuration saved at the first request
// back; older servers get the RandR 1.1 size switch, and the size found at the first request back. A watcher
// process stands by from the first request until the restore, should the lab die between the two; it guards
// the display as the switch left it, read back from the server. A switch that fails leaves the display as it
// was; a restore that fails is reported, and leaves the watcher on guard.
#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/x11_display_plan.h"
#include "toolkit/platform/x11_display_watcher.h"
#include "toolkit/platform/x11_session.h"

// After the toolkit's headers: Xlib's macros would break Qt's.
#include "toolkit/platform/x11_randr_pointers.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace toolkit {
namespace {

using x11::CrtcInfo;
using x11::OutputInfo;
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
        const std::optional<x11::DisplayConfiguration> current = x11::DisplayConfiguration::Capture(display_);
        if (!current) {
            return;
        }
        if (!saved_) {
            saved_ = current;
            watcher_ = std::make_unique<x11::DisplayWatcher>(*saved_);
        }
        x11::CarryOut(display_, x11::PlanSwitch(*current, width, height), *current, true);
        ArmWatcher();
    }

    // The saved configuration, outputs beside the primary one included (those unplugged since aside); where
    // the CRTCs cannot take it back, the RandR 1.1 size switch to the primary size found at the first request.
    void Restore() override
    {
        const std::optional<x11::DisplayConfiguration> current =
            saved_ ? x11::DisplayConfiguration::Capture(display_) : std::nullopt;
        if (!current) {
            return;
        }
        x11::CarryOut(display_, x11::PlanGiveBack(*saved_, *current), *current, false);
        const std::optional<x11::DisplayConfiguration> after = x11::DisplayConfiguration::Capture(display_);
        if (after && x11::StillAsLeft(*after, *saved_)) {
            watcher_->Dismiss();
            watcher_.reset();
            saved_.reset();
            return;
        }
        std::fprintf(stderr, "%s: the display could not be given back as it was; its watcher stays on guard\n",
                     program_invocation_short_name);
        ArmWatcher();
    }

private:
    // The watcher guards the display as it is now, whatever way the last change went.
    void ArmWatcher()
    {
        if (const std::optional<x11::DisplayConfiguration> now = x11::DisplayConfiguration::Capture(display_)) {
            watcher_->Arm(*now);
        }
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
        const std::optional<x11::DisplayConfiguration> screen = x11::DisplayConfiguration::CaptureScreenSize(display_);
        return screen ? std::optional<DisplaySize>(DisplaySize{screen->Width, screen->Height}) : std::nullopt;
    }

    Display* display_;
    Window root_;
    bool hasRandr_ = false;
    bool hasOutputs_ = false;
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
