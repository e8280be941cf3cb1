// SPDX-License-Identifier: GPL-3.0-or-later
// Display backend for platforms that offer no mode switching (offscreen, Wayland without X): the size is the
// one Qt reports for its primary screen, and a request changes nothing.
#include "toolkit/platform/display_backend.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace toolkit {
namespace {

class QtDisplayBackend final : public DisplayBackend {
public:
    DisplaySize PrimarySize() override
    {
        // Qt learns of a new screen geometry only while it processes events, so right after a change made by
        // someone else this lags until the next pass of the message pump.
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return {};
        }
        const QRect geometry = screen->geometry();
        return {geometry.width(), geometry.height()};
    }

    void RequestSize(std::uint16_t, std::uint16_t) override {}
    void Restore() override {}
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateQtDisplayBackend()
{
    return std::make_unique<QtDisplayBackend>();
}

}  // namespace toolkit
