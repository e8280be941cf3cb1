// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop integration on Qt's Wayland platform. A Wayland compositor takes no window type, places every
// window itself, tells a client nothing of other windows and lets no program bring another's window to the
// front: the window keeps Qt's flags, is not moved, is never reported covered, and undoes the states and sizes
// Qt reports as the plain integration does; the claim is a lock file, and a second start just ends.
#include "toolkit/platform/plain_desktop_integration.h"
#include "toolkit/platform/wayland_session.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace toolkit {
namespace {

// Whether this Qt has its Wayland platform: linked in (the portable build's static Qt has its X11 platform alone)
// or in Qt's plugin folder (Debian's qt6-wayland). Qt aborts with a core dump when the platform it is told to
// use is not there.
bool QtHasWaylandPlatform()
{
    const QLatin1String platformInterface("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface");
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        const QJsonObject metaData = plugin.metaData();
        if (!metaData.value(QLatin1String("IID")).toString().startsWith(platformInterface))
            continue;
        const QJsonObject pluginData = metaData.value(QLatin1String("MetaData")).toObject();
        for (const QJsonValue& key : pluginData.value(QLatin1String("Keys")).toArray()) {
            if (key.toString().startsWith(QLatin1String("wayland")))
                return true;
        }
    }
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
}

class WaylandDesktopIntegration final : public PlainDesktopIntegration {
public:
    Claim ClaimSession(const char* name) override
    {
        if (!QtHasWaylandPlatform()) {
            noDisplayReason_ = "this build shows its window on X11 only (is DISPLAY set? Wayland desktops give one "
                               "through Xwayland)";
            return Claim::NoDisplay;
        }
        if (!wayland::DisplayReachable()) {
            noDisplayReason_ = "no Wayland display to show the window on (is the compositor running?)";
            return Claim::NoDisplay;
        }
        return wayland::ClaimDisplay(name) ? Claim::Taken : Claim::HeldByAnother;
    }

    const char* NoDisplayReason() const override { return noDisplayReason_; }

    // Qt keeps a position asked for on Wayland without the compositor taking it: asking again would change
    // nothing.
    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& /*frame*/) override
    {
        if (!window.isVisible())
            window.move(frameTopLeft);
    }

    // Qt 6.4's Wayland client can deadlock while it destroys its display connection: the main thread waits for
    // the event thread, which waits in wl_display_read_events for a read the main thread had prepared (about one
    // end in six on a busy machine, the window gone and the process left running). Nothing needs that teardown:
    // the process's end closes the connection and frees the claim.
    bool ApplicationLeftToTheEnd() const override { return true; }

private:
    const char* noDisplayReason_ = "";
};

}  // namespace

std::unique_ptr<DesktopIntegration> CreateWaylandDesktopIntegration()
{
    return std::make_unique<WaylandDesktopIntegration>();
}

}  // namespace toolkit
