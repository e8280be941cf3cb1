// SPDX-License-Identifier: GPL-3.0-or-later
// Capture and application of a whole RandR configuration, and the lab's switch of the primary output computed
// from it. Applying goes the way xrandr goes, under a server grab: CRTCs that fit the screen as it is take their
// new state first, those that would not fit the new screen or change their outputs are switched off, then the
// screen gets its size, then the remaining CRTCs their modes.
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/x11_session.h"

// After the toolkit's headers: Xlib's macros would break Qt's.
#include "toolkit/platform/x11_randr_pointers.h"

#include <algorithm>
#include <memory>

namespace toolkit::x11 {
namespace {

using x11::CrtcInfo;
using x11::OutputInfo;
using x11::ScreenResources;

bool HasRandr13(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) != 0 && XRRQueryVersion(display, &major, &minor) != 0 &&
        (major > 1 || (major == 1 && minor >= 3));
}

bool SwapsAxes(unsigned short rotation)
{
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// A mode of this size in the output's own list; 0 when it has none.
RRMode FindMode(const XRRScreenResources& resources, const XRROutputInfo& output, int width, int height)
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

bool Lit(const DisplayConfiguration::Crtc& crtc)
{
    return crtc.Mode != 0 && !crtc.Outputs.empty();
}

bool Fits(const DisplayConfiguration::Crtc& crtc, int width, int height)
{
    return !Lit(crtc) ||
        (crtc.X + static_cast<int>(crtc.Width) <= width && crtc.Y + static_cast<int>(crtc.Height) <= height);
}

}  // namespace

std::optional<DisplayConfiguration> DisplayConfiguration::Capture(_XDisplay* display)
{
    if (!HasRandr13(display)) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(display);
    x11::ErrorTrap trap(display);
    const ScreenResources resources(XRRGetScreenResourcesCurrent(display, root));
    if (!resources) {
        return std::nullopt;
    }
    DisplayConfiguration configuration;
    Window rootReturn = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, root, &rootReturn, &x, &y, &width, &height, &border, &depth);
    configuration.width_ = static_cast<int>(width);
    configuration.height_ = static_cast<int>(height);
    // Any other connection than the shared one, the watcher's among them, has the screen's millimetres of its
    // opening: a connection opened now has today's.
    if (x11::UpdateScreenRecord(display)) {
        configuration.widthMm_ = DisplayWidthMM(display, DefaultScreen(display));
        configuration.heightMm_ = DisplayHeightMM(display, DefaultScreen(display));
    } else {
        const x11::Connection fresh(XOpenDisplay(DisplayString(display)));
        if (!fresh) {
            return std::nullopt;
        }
        configuration.widthMm_ = DisplayWidthMM(fresh.get(), DefaultScreen(fresh.get()));
        configuration.heightMm_ = DisplayHeightMM(fresh.get(), DefaultScreen(fresh.get()));
    }

    for (int i = 0; i < resources->ncrtc; ++i) {
        const CrtcInfo info(XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]));
        if (!info) {
            return std::nullopt;
        }
        configuration.crtcs_.push_back({resources->crtcs[i], info->mode, info->x, info->y, info->width, info->height,
                                        info->rotation,
                                        std::vector<unsigned long>(info->outputs, info->outputs + info->noutput)});
    }
    configuration.primaryOutput_ = XRRGetOutputPrimary(display, root);
    const auto shows = [&](RROutput output) {
        return std::any_of(configuration.crtcs_.begin(), configuration.crtcs_.end(), [&](const Crtc& crtc) {
            return Lit(crtc) && std::find(crtc.Outputs.begin(), crtc.Outputs.end(), output) != crtc.Outputs.end();
        });
    };
    if (configuration.primaryOutput_ != 0 && shows(configuration.primaryOutput_)) {
        configuration.shownPrimary_ = configuration.primaryOutput_;
    } else {
        for (int i = 0; i < resources->noutput && configuration.shownPrimary_ == 0; ++i) {
            if (shows(resources->outputs[i])) {
                configuration.shownPrimary_ = resources->outputs[i];
            }
        }
    }
    if (trap.Caught()) {
        return std::nullopt;
    }
    return configuration;
}

const DisplayConfiguration::Crtc* DisplayConfiguration::PrimaryCrtc() const
{
    for (const Crtc& crtc : crtcs_) {
        if (Lit(crtc) && std::find(crtc.Outputs.begin(), crtc.Outputs.end(), shownPrimary_) != crtc.Outputs.end()) {
            return &crtc;
        }
    }
    return nullptr;
}

DisplaySize DisplayConfiguration::PrimarySize() const
{
    const Crtc* primary = PrimaryCrtc();
    return primary == nullptr ? DisplaySize{}
                              : DisplaySize{static_cast<int>(primary->Width), static_cast<int>(primary->Height)};
}

std::optional<DisplayConfiguration> DisplayConfiguration::WithPrimaryMode(_XDisplay* display, int width,
                                                                          int height) const
{
    const Crtc* primary = PrimaryCrtc();
    if (primary == nullptr) {
        return std::nullopt;
    }
    x11::ErrorTrap trap(display);
    const ScreenResources resources(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
    if (!resources) {
        return std::nullopt;
    }
    // The mode every output of the CRTC has at this size, with the size the CRTC then covers; the outputs
    // that lack one.
    const auto commonMode = [&](const Crtc& crtc, std::vector<unsigned long>& lacking) {
        RRMode common = 0;
        for (const unsigned long output : crtc.Outputs) {
            const OutputInfo info(XRRGetOutputInfo(display, resources.get(), output));
            const RRMode mode = info ? FindMode(*resources, *info, width, height) : 0;
            if (mode == 0 || (common != 0 && mode != common)) {
                lacking.push_back(output);
            } else {
                common = mode;
            }
        }
        return common;
    };
    const auto switched = [&](Crtc crtc, RRMode mode) {
        crtc.Mode = mode;
        crtc.Width = static_cast<unsigned>(SwapsAxes(crtc.Rotation) ? height : width);
        crtc.Height = static_cast<unsigned>(SwapsAxes(crtc.Rotation) ? width : height);
        return crtc;
    };

    DisplayConfiguration target = *this;
    for (Crtc& crtc : target.crtcs_) {
        const bool isPrimary = crtc.Id == primary->Id;
        if (!isPrimary && !(Lit(crtc) && crtc.X == primary->X && crtc.Y == primary->Y)) {
            continue;
        }
        std::vector<unsigned long> lacking;
        const RRMode mode = commonMode(crtc, lacking);
        if (isPrimary) {
            // Outputs sharing the primary's CRTC that cannot show the new mode are dark until the end.
            if (mode == 0 || std::find(lacking.begin(), lacking.end(), shownPrimary_) != lacking.end()) {
                return std::nullopt;
            }
            std::erase_if(crtc.Outputs, [&](unsigned long output) {
                return std::find(lacking.begin(), lacking.end(), output) != lacking.end();
            });
            crtc = switched(crtc, mode);
        } else if (mode != 0 && lacking.empty()) {
            crtc = switched(crtc, mode);
        }
    }
    if (trap.Caught()) {
        return std::nullopt;
    }

    target.width_ = 0;
    target.height_ = 0;
    for (const Crtc& crtc : target.crtcs_) {
        if (Lit(crtc)) {
            target.width_ = std::max(target.width_, crtc.X + static_cast<int>(crtc.Width));
            target.height_ = std::max(target.height_, crtc.Y + static_cast<int>(crtc.Height));
        }
    }
    target.widthMm_ = widthMm_ * target.width_ / std::max(width_, 1);
    target.heightMm_ = heightMm_ * target.height_ / std::max(height_, 1);
    return target;
}

bool DisplayConfiguration::Apply(_XDisplay* display) const
{
    const std::optional<DisplayConfiguration> current = Capture(display);
    return current && Apply(display, *current);
}

bool DisplayConfiguration::Apply(_XDisplay* display, const DisplayConfiguration& current) const
{
    if (current == *this) {
        return true;
    }
    const Window root = DefaultRootWindow(display);
    x11::ErrorTrap trap(display);
    const ScreenResources resources(XRRGetScreenResourcesCurrent(display, root));
    if (!resources) {
        return false;
    }
    const auto wanted = [&](const Crtc& crtc) -> const Crtc* {
        const auto it = std::find_if(crtcs_.begin(), crtcs_.end(), [&](const Crtc& c) { return c.Id == crtc.Id; });
        return it == crtcs_.end() ? nullptr : &*it;
    };
    bool accepted = true;
    const auto set = [&](const Crtc& crtc) {
        std::vector<RROutput> outputs(crtc.Outputs.begin(), crtc.Outputs.end());
        const bool lit = Lit(crtc);
        accepted = XRRSetCrtcConfig(display, resources.get(), crtc.Id, CurrentTime, crtc.X, crtc.Y, lit ? crtc.Mode : 0,
                                    crtc.Rotation, lit ? outputs.data() : nullptr,
                                    lit ? static_cast<int>(outputs.size()) : 0) == RRSetConfigSuccess &&
            accepted;
    };

    // A CRTC that keeps its outputs and can take its new state within the screen as it is now changes at once;
    // one that would no longer fit the new screen, or changes its outputs, goes dark, and it and every CRTC that
    // lights up take their new state once the screen has its new size and no output is on two CRTCs.
    std::vector<const Crtc*> afterResize;
    XGrabServer(display);
    for (const Crtc& crtc : current.crtcs_) {
        const Crtc* target = wanted(crtc);
        if (target == nullptr || *target == crtc) {
            continue;
        }
        const bool sameOutputs = Lit(crtc) && target->Outputs == crtc.Outputs;
        if (Lit(*target) && sameOutputs && Fits(*target, current.width_, current.height_)) {
            set(*target);
            continue;
        }
        if (Lit(crtc) && (!Lit(*target) || !sameOutputs || !Fits(crtc, width_, height_))) {
            Crtc off = crtc;
            off.Mode = 0;
            set(off);
        }
        if (Lit(*target)) {
            afterResize.push_back(target);
        }
    }
    if (current.width_ != width_ || current.height_ != height_ || current.widthMm_ != widthMm_ ||
        current.heightMm_ != heightMm_) {
        XRRSetScreenSize(display, root, width_, height_, widthMm_, heightMm_);
    }
    for (const Crtc* crtc : afterResize) {
        set(*crtc);
    }
    if (primaryOutput_ != current.primaryOutput_) {
        XRRSetOutputPrimary(display, root, primaryOutput_);
    }
    XUngrabServer(display);
    return !trap.Caught() && accepted;
}

}  // namespace toolkit::x11
