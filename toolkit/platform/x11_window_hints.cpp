// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window-manager hints and what is read of its window and the others, on Qt's own xcb connection.
#include "toolkit/platform/x11_window_hints.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::x11 {
namespace {

// The Motif hints record: flags, functions, decorations, input mode, status; flag and bit values of Motif's
// MwmUtil.h.
constexpr std::uint32_t kMotifFunctionsFlag = 1U << 0;
constexpr std::uint32_t kMotifDecorationsFlag = 1U << 1;
constexpr std::uint32_t kMotifFunctionMove = 1U << 2;
constexpr std::uint32_t kMotifFunctionClose = 1U << 5;
constexpr std::uint32_t kMotifDecorationBorder = 1U << 1;
constexpr std::uint32_t kMotifDecorationResizeHandles = 1U << 2;
constexpr std::uint32_t kMotifDecorationTitle = 1U << 3;
constexpr std::uint32_t kMotifDecorationMenu = 1U << 4;
constexpr std::uint32_t kMotifDecorationMinimize = 1U << 5;
constexpr std::uint32_t kMotifDecorationMaximize = 1U << 6;
constexpr std::size_t kMotifHintsLength = 5;

constexpr std::uint32_t kAddState = 1;    // _NET_WM_STATE_ADD
constexpr std::uint32_t kUserSource = 2;  // a request on behalf of the user, which managers honour

template<class Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;
// The reply to `asked`; an error (the window may be gone) is dropped here rather than reaching Qt's queue.
template<class Reply, class Cookie>
ReplyPointer<Reply> Answer(Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                           xcb_connection_t* connection, Cookie asked)
{
    xcb_generic_error_t* error = nullptr;
    Reply* answer = reply(connection, asked, &error);
    std::free(error);
    return ReplyPointer<Reply>(answer, &std::free);
}

// Every atom the hints need, interned in one round trip.
struct AllAtoms {
    WindowAtoms Watched;
    xcb_atom_t Toolbar = 0;          // _NET_WM_WINDOW_TYPE_TOOLBAR
    xcb_atom_t Utility = 0;          // _NET_WM_WINDOW_TYPE_UTILITY
    xcb_atom_t Dock = 0;             // _NET_WM_WINDOW_TYPE_DOCK
    xcb_atom_t Notification = 0;     // _NET_WM_WINDOW_TYPE_NOTIFICATION
    xcb_atom_t Above = 0;            // _NET_WM_STATE_ABOVE
    xcb_atom_t Supported = 0;        // _NET_SUPPORTED
    xcb_atom_t SupportingCheck = 0;  // _NET_SUPPORTING_WM_CHECK
    xcb_atom_t Name = 0;             // _NET_WM_NAME
    xcb_atom_t Utf8 = 0;             // UTF8_STRING
};

xcb_connection_t* QtConnection()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_window_t Root(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

const AllAtoms* Interned(xcb_connection_t* connection)
{
    static std::optional<AllAtoms> atoms;
    if (atoms)
        return &*atoms;
    constexpr std::array<std::string_view, 15> kNames{"_NET_WM_WINDOW_TYPE",
                                                      "_MOTIF_WM_HINTS",
                                                      "_NET_FRAME_EXTENTS",
                                                      "_NET_WM_STATE",
                                                      "_NET_WM_ALLOWED_ACTIONS",
                                                      "_NET_CLIENT_LIST_STACKING",
                                                      "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                                      "_NET_WM_WINDOW_TYPE_UTILITY",
                                                      "_NET_WM_WINDOW_TYPE_DOCK",
                                                      "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                                                      "_NET_WM_STATE_ABOVE",
                                                      "_NET_SUPPORTED",
                                                      "_NET_SUPPORTING_WM_CHECK",
                                                      "_NET_WM_NAME",
                                                      "UTF8_STRING"};
    std::array<xcb_intern_atom_cookie_t, kNames.size()> asked{};
    for (std::size_t index = 0; index < kNames.size(); ++index)
        asked[index] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(kNames[index].size()), kNames[index].data());
    std::array<xcb_atom_t, kNames.size()> values{};
    for (std::size_t index = 0; index < kNames.size(); ++index) {
        const auto reply = Answer(&xcb_intern_atom_reply, connection, asked[index]);
        if (!reply)
            return nullptr;
        values[index] = reply->atom;
    }
    atoms = AllAtoms{{values[0], values[1], values[2], values[3], values[4], values[5]},
                     values[6],
                     values[7],
                     values[8],
                     values[9],
                     values[10],
                     values[11],
                     values[12],
                     values[13],
                     values[14]};
    return &*atoms;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t length)
{
    return xcb_get_property(connection, 0, window, property, type, 0, length);
}

// The values of a format-32 property as asked for by AskProperty; none where the window lacks it or it has
// another type or format, or the window does not exist.
std::vector<std::uint32_t> Values32(xcb_connection_t* connection, xcb_get_property_cookie_t asked, xcb_atom_t type)
{
    const auto reply = Answer(&xcb_get_property_reply, connection, asked);
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

std::string Text8(xcb_connection_t* connection, xcb_get_property_cookie_t asked, xcb_atom_t type)
{
    const auto reply = Answer(&xcb_get_property_reply, connection, asked);
    if (!reply || reply->type != type || reply->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool Holds(const std::vector<std::uint32_t>& values, xcb_atom_t atom)
{
    return std::find(values.begin(), values.end(), atom) != values.end();
}

// The window types to give a tool window under the running manager. A utility window gets a frame with a
// close box and neither minimise, maximise nor full screen from KWin, mutter, marco, icewm, fluxbox and i3; a
// toolbar gets no frame from mutter and marco and no close from KWin. openbox offers to minimise a utility window
// and keeps its minimise button whatever the Motif hints say, and xfwm4 first frames a utility window with
// borders it later shows and moves it on its resize key: there the window is a toolbar first. Neither tells it
// in anything it announces (both list the same actions for either type, and the frame comes only after the
// map), so this one choice goes by the name the manager gives itself.
std::vector<xcb_atom_t> ToolWindowTypes(xcb_connection_t* connection, const AllAtoms& atoms)
{
    const xcb_window_t root = Root(connection);
    const std::vector<std::uint32_t> check =
        Values32(connection, AskProperty(connection, root, atoms.SupportingCheck, XCB_ATOM_WINDOW, 1), XCB_ATOM_WINDOW);
    std::string manager;
    if (!check.empty()) {
        constexpr std::uint32_t kNameLength = 16;  // [32-bit units]
        manager =
            Text8(connection, AskProperty(connection, check.front(), atoms.Name, atoms.Utf8, kNameLength), atoms.Utf8);
    }
    if (manager == "Openbox" || manager == "Xfwm4")
        return {atoms.Toolbar, atoms.Utility};
    return {atoms.Utility};
}

}  // namespace

std::optional<WindowAtoms> Atoms()
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return std::nullopt;
    return atoms->Watched;
}

void MarkFixedToolWindow(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return;
    const auto xcbWindow = static_cast<xcb_window_t>(window);
    // What the window carries now, in one round trip.
    const xcb_get_property_cookie_t typeAsked =
        AskProperty(connection, xcbWindow, atoms->Watched.WindowType, XCB_ATOM_ATOM, 8);
    const xcb_get_property_cookie_t motifAsked =
        AskProperty(connection, xcbWindow, atoms->Watched.MotifHints, atoms->Watched.MotifHints, kMotifHintsLength);
    const std::vector<std::uint32_t> types = Values32(connection, typeAsked, XCB_ATOM_ATOM);
    const std::vector<std::uint32_t> written = Values32(connection, motifAsked, atoms->Watched.MotifHints);

    // openbox works out the frame from the window type: the type goes first.
    const std::vector<xcb_atom_t> wanted = ToolWindowTypes(connection, *atoms);
    if (types != wanted)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcbWindow, atoms->Watched.WindowType, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(wanted.size()), wanted.data());

    // Qt's own Motif hints, or those of a bordered window with a title bar and its menu.
    std::array<std::uint32_t, kMotifHintsLength> hints{kMotifDecorationsFlag, 0,
                                                       kMotifDecorationBorder | kMotifDecorationTitle |
                                                           kMotifDecorationMenu,
                                                       0, 0};
    std::copy_n(written.begin(), std::min(written.size(), hints.size()), hints.begin());
    hints[0] |= kMotifFunctionsFlag;
    hints[1] = kMotifFunctionMove | kMotifFunctionClose;
    hints[2] &= ~(kMotifDecorationResizeHandles | kMotifDecorationMinimize | kMotifDecorationMaximize);
    if (!std::equal(hints.begin(), hints.end(), written.begin(), written.end()))
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcbWindow, atoms->Watched.MotifHints,
                            atoms->Watched.MotifHints, 32, kMotifHintsLength, hints.data());
    xcb_flush(connection);
}

void SelectWatchedEvents(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    if (connection == nullptr)
        return;
    // Event masks are per connection: Qt's own gains these and keeps what Qt selected.
    const auto xcbWindow = static_cast<xcb_window_t>(window);
    const xcb_window_t root = Root(connection);
    const auto windowAsked = xcb_get_window_attributes(connection, xcbWindow);
    const auto rootAsked = xcb_get_window_attributes(connection, root);
    const auto windowAttributes = Answer(&xcb_get_window_attributes_reply, connection, windowAsked);
    const auto rootAttributes = Answer(&xcb_get_window_attributes_reply, connection, rootAsked);
    if (windowAttributes) {
        const std::uint32_t mask = windowAttributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE |
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, xcbWindow, XCB_CW_EVENT_MASK, &mask);
    }
    if (rootAttributes) {
        const std::uint32_t mask = rootAttributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection);
}

bool ManagerKeepsWindowsAbove()
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return false;
    constexpr std::uint32_t kSupportedLength = 1024;
    const std::vector<std::uint32_t> supported =
        Values32(connection,
                 AskProperty(connection, Root(connection), atoms->Supported, XCB_ATOM_ATOM, kSupportedLength),
                 XCB_ATOM_ATOM);
    return Holds(supported, atoms->Above);
}

bool HasAboveState(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return false;
    constexpr std::uint32_t kStatesLength = 32;
    return Holds(Values32(connection,
                          AskProperty(connection, static_cast<xcb_window_t>(window), atoms->Watched.State,
                                      XCB_ATOM_ATOM, kStatesLength),
                          XCB_ATOM_ATOM),
                 atoms->Above);
}

void RequestAboveState(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window);
    request.type = atoms->Watched.State;
    request.data.data32[0] = kAddState;
    request.data.data32[1] = atoms->Above;
    request.data.data32[3] = kUserSource;
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

bool CoveredByOrdinaryWindow(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    const AllAtoms* atoms = connection == nullptr ? nullptr : Interned(connection);
    if (atoms == nullptr)
        return true;
    constexpr std::uint32_t kClientsLength = 4096;
    const std::vector<std::uint32_t> stacking =
        Values32(connection,
                 AskProperty(connection, Root(connection), atoms->Watched.ClientListStacking, XCB_ATOM_WINDOW,
                             kClientsLength),
                 XCB_ATOM_WINDOW);
    // Bottom to top. A window the manager does not list yet is not yet managed: the list's next change tells.
    if (stacking.empty())
        return true;
    const auto own = std::find(stacking.begin(), stacking.end(), static_cast<std::uint32_t>(window));
    if (own == stacking.end())
        return false;
    // The states and types of every window above, in one round trip.
    constexpr std::uint32_t kListLength = 32;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (auto above = own + 1; above != stacking.end(); ++above)
        asked.emplace_back(AskProperty(connection, *above, atoms->Watched.State, XCB_ATOM_ATOM, kListLength),
                           AskProperty(connection, *above, atoms->Watched.WindowType, XCB_ATOM_ATOM, kListLength));
    bool ordinaryAbove = false;
    for (const auto& [stateAsked, typeAsked] : asked) {
        const std::vector<std::uint32_t> states = Values32(connection, stateAsked, XCB_ATOM_ATOM);
        const std::vector<std::uint32_t> types = Values32(connection, typeAsked, XCB_ATOM_ATOM);
        const bool keepsAbove =
            Holds(states, atoms->Above) || Holds(types, atoms->Dock) || Holds(types, atoms->Notification);
        ordinaryAbove = ordinaryAbove || !keepsAbove;
    }
    return ordinaryAbove;
}

std::optional<QRect> WindowOnScreen(unsigned long window)
{
    xcb_connection_t* connection = QtConnection();
    if (connection == nullptr)
        return std::nullopt;
    const auto xcbWindow = static_cast<xcb_window_t>(window);
    const auto geometryAsked = xcb_get_geometry(connection, xcbWindow);
    const auto placeAsked = xcb_translate_coordinates(connection, xcbWindow, Root(connection), 0, 0);
    const auto geometry = Answer(&xcb_get_geometry_reply, connection, geometryAsked);
    const auto place = Answer(&xcb_translate_coordinates_reply, connection, placeAsked);
    if (!geometry || !place)
        return std::nullopt;
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

}  // namespace toolkit::x11
