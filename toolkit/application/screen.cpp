// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the display backend for the platform Qt runs on: XRandR on X11, user32 on Windows, Qt's own screen
// size (and no mode switching) anywhere else.
#include "toolkit/application/screen.h"

// Qt is asked only which platform it runs on, to tell X11 from the rest; on Windows the screen needs none of it.
#if !defined(_WIN32)
#include <QGuiApplication>
#endif

namespace toolkit {

TScreen Screen;

namespace {

std::unique_ptr<DisplayBackend> CreatePlatformBackend()
{
#if defined(_WIN32)
    return CreateUser32DisplayBackend();
#else
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto backend = CreateX11DisplayBackend())
            return backend;
    }
    return CreateQtDisplayBackend();
#endif
}

}  // namespace

DisplayBackend& TScreen::Backend()
{
    if (!backend_)
        backend_ = CreatePlatformBackend();
    return *backend_;
}

int TScreen::Width()
{
    return Backend().PrimarySize().Width;
}
int TScreen::Height()
{
    return Backend().PrimarySize().Height;
}
DisplaySize TScreen::Size()
{
    return Backend().PrimarySize();
}

void TScreen::RequestDisplayMode(std::uint16_t width, std::uint16_t height)
{
    Backend().RequestSize(width, height);
}

void TScreen::RestoreDisplayMode()
{
    Backend().Restore();
}

void TScreen::SetBackend(std::unique_ptr<DisplayBackend> backend)
{
    backend_ = std::move(backend);
}
void TScreen::ResetBackend()
{
    backend_.reset();
}

}  // namespace toolkit
