// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop integration says of the form's top-level window on X11 beyond what Qt says for it, and what
// it reads of the window and the others around it, all on Qt's own connection (so that what Qt writes and what
// is written here reach the server in the order they were made): that it is a tool window of fixed size, which
// can be moved and closed and nothing else; its above state; where it lies; and whether a window over it is an
// ordinary one.
#pragma once

#include <QRect>

#include <cstdint>
#include <optional>

namespace toolkit::x11 {

// The atoms the hints and the watch use, interned once on Qt's connection.
struct WindowAtoms {
    std::uint32_t WindowType = 0;          // _NET_WM_WINDOW_TYPE
    std::uint32_t MotifHints = 0;          // _MOTIF_WM_HINTS
    std::uint32_t FrameExtents = 0;        // _NET_FRAME_EXTENTS
    std::uint32_t State = 0;               // _NET_WM_STATE
    std::uint32_t AllowedActions = 0;      // _NET_WM_ALLOWED_ACTIONS
    std::uint32_t ClientListStacking = 0;  // _NET_CLIENT_LIST_STACKING
};
// Nothing where Qt is not on X11.
std::optional<WindowAtoms> Atoms();

// Marks `window`, created and not yet mapped, or rewritten by Qt since, as a tool window: window type utility
// (toolbar first under openbox and xfwm4), and Motif functions without resize, minimise and maximise (icewm and
// xfwm4 take those from the Motif hints; Qt always allows resizing there). Decorations stay as Qt set them, less
// the resize handles and the minimise and maximise buttons. Writes only what the window does not carry already, so
// that the property change it causes asks for nothing more. Does nothing where Qt is not on X11 or the window
// does not exist.
void MarkFixedToolWindow(unsigned long window);

// Adds to what Qt's connection hears: `window`'s visibility changes, and the root window's property changes.
void SelectWatchedEvents(unsigned long window);

// Whether a window manager runs that keeps windows above others on request (_NET_WM_STATE_ABOVE in
// _NET_SUPPORTED).
bool ManagerKeepsWindowsAbove();

// Whether `window`'s _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
bool HasAboveState(unsigned long window);
// Asks the window manager to add _NET_WM_STATE_ABOVE to `window`'s states.
void RequestAboveState(unsigned long window);

// Whether a window that does not keep itself above others (by _NET_WM_STATE_ABOVE, or as a dock or a
// notification) lies over `window` in the manager's stacking order (_NET_CLIENT_LIST_STACKING); true where the
// manager keeps no such list, since a window has come over it all the same; false while the manager does not list
// `window` yet.
bool CoveredByOrdinaryWindow(unsigned long window);

// Where `window`'s own area lies on the screen [px] as the X server has it now; nothing where Qt is not on X11
// or the window does not exist.
std::optional<QRect> WindowOnScreen(unsigned long window);

}  // namespace toolkit::x11
