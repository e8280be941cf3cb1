// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop integration on Qt's Wayland platform. A Wayland compositor takes no window type, places every
// window itself, tells a client nothing of other windows and lets no program bring another's window to the
// front: the window keeps Qt's flags, is not moved, is never reported covered, and undoes the states and sizes
// Qt reports as the plain integration does; the claim is a lock file, and a second start just ends.
#include "toolkit/platform/plain_desktop_integration.h"
#include "toolkit/platform/wayland_session.h"

namespace toolkit {
namespace {

class WaylandDesktopIntegration final : public PlainDesktopIntegration {
public:
    Claim ClaimSession(const char* name) override
    {
        if (!wayland::DisplayReachable())
            return Claim::NoDisplay;
        return wayland::ClaimDisplay(name) ? Claim::Taken : Claim::HeldByAnother;
    }

    const char* NoDisplayReason() const override
    {
        return "no Wayland display to show the window on (is the compositor running?)";
    }

    // Qt keeps a position asked for on Wayland without the compositor taking it: asking again would change
    // nothing.
    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& /*frame*/) override
    {
        if (!window.isVisible())
            window.move(frameTopLeft);
    }
};

}  // namespace

std::unique_ptr<DesktopIntegration> CreateWaylandDesktopIntegration()
{
    return std::make_unique<WaylandDesktopIntegration>();
}

}  // namespace toolkit
