// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window-manager hints on X11: window type and Motif hints, written on the toolkit's shared
// connection.
#include "toolkit/platform/x11_window_hints.h"

#include "toolkit/platform/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace toolkit::x11 {
namespace {

// The Motif hints record: flags, functions, decorations, input mode, status; flag and bit values of Motif's
// MwmUtil.h.
constexpr long kMotifFunctionsFlag = 1L << 0;
constexpr long kMotifDecorationsFlag = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifFunctionClose = 1L << 5;
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationResizeHandles = 1L << 2;
constexpr long kMotifDecorationTitle = 1L << 3;
constexpr long kMotifDecorationMenu = 1L << 4;
constexpr long kMotifDecorationMinimize = 1L << 5;
constexpr long kMotifDecorationMaximize = 1L << 6;
constexpr int kMotifHintsLength = 5;

// The window's Motif hints as Qt wrote them, or those of a bordered window with a title bar and its menu.
std::array<long, kMotifHintsLength> ReadMotifHints(Display* display, Window window, Atom motifAtom)
{
    std::array<long, kMotifHintsLength> hints{kMotifDecorationsFlag, 0,
                                              kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu, 0,
                                              0};
    const std::vector<long> written = ReadProperty32(display, window, motifAtom, motifAtom, kMotifHintsLength);
    std::copy(written.begin(), written.end(), hints.begin());
    return hints;
}

}  // namespace

void MarkFixedToolWindow(unsigned long window)
{
    Display* display = SharedConnection();
    if (display == nullptr) {
        return;
    }
    ErrorTrap trap(display);

    // All four names in one round trip; Xlib's declaration lacks the const it keeps to.
    std::array<const char*, 4> names{"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_UTILITY",
                                     "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"};
    std::array<Atom, 4> atoms{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
    const Atom typeAtom = atoms[2];
    const Atom motifAtom = atoms[3];

    // The toolbar and utility types, in this order, head the atoms.
    XChangeProperty(display, window, typeAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), 2);

    std::array<long, kMotifHintsLength> hints = ReadMotifHints(display, window, motifAtom);
    if (trap.Caught()) {
        return;
    }
    hints[0] |= kMotifFunctionsFlag;
    hints[1] = kMotifFunctionMove | kMotifFunctionClose;
    hints[2] &= ~(kMotifDecorationResizeHandles | kMotifDecorationMinimize | kMotifDecorationMaximize);
    XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), kMotifHintsLength);
}

}  // namespace toolkit::x11
